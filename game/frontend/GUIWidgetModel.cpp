/*
 * Gives a widget its picture, its hit test and its movement by working on engine nodes that it
 * holds counts on. A state change goes through ShowState, which finds or reads the state's
 * texture, and PutTexture, which sets it in the shader and recompiles. DrawText instead rewrites
 * the pixels of the state-0 texture, so new text needs no texture swap. Clips start through the
 * controller, which exists only with an animation manager, and stop on the manager itself. The
 * shader is shared with the scene, so the destructor restores its texture before the counts are
 * given back.
 */
#include "game/frontend/GUIWidgetModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Intersect.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Shader.h"
#include "framework/GFontManager.h"
#include "framework/GImage.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUINames.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Texture.h"
#include "platform/debug.h"

namespace {

// One radian per 75 pixels; the sign makes the angle fall as the cursor coordinate grows, so 75
// pixels give -1 radian.
constexpr float kRadiansPerPixel = -0.013333334f;
constexpr float kPi = 3.14159265f;
constexpr float kClipScale = 4.0f;

void Hold(j4Base* node)
{
    if (node) {
        node->AddRef();
    }
}

void Drop(j4Base* node)
{
    if (node) {
        node->Release();
    }
}

const char* NameOf(const j4Base* node)
{
    const char* text = node ? node->NodeName.Text() : nullptr;
    return text ? text : "";
}

}  // namespace

GUIWidgetModel::GUIWidgetModel(GUIContext* context, j4Transform* transform, j4Transform* controlA,
                               j4Transform* controlB, j4Shader* shader, j4Texture* texture,
                               j4AnimationManager* manager, std::int32_t stateCount)
    : context_(context),
      stateCount_(stateCount),
      shader_(shader),
      transform_(transform),
      controlA_(controlA),
      controlB_(controlB),
      manager_(manager)
{
    // The destructor walks the same five nodes to release them. A node added to one list has to be
    // added to the other, or its count goes wrong.
    for (j4Base* node : {static_cast<j4Base*>(transform_), static_cast<j4Base*>(controlA_),
                         static_cast<j4Base*>(controlB_), static_cast<j4Base*>(shader_),
                         static_cast<j4Base*>(manager_)}) {
        Hold(node);
    }
    if (manager_) {
        controller_ = std::make_unique<GJ4AnimController>(manager_, nullptr);
        // Every clip is halted first, so that the clip started below plays alone.
        manager_->DeactivateAllClips();
        clipCount_ = std::max(manager_->NumberClips, 0);
        // A model without a shader, such as that of an animation effect, starts nothing here; its
        // owner calls StartClip.
        if (clipCount_ > 0 && shader_) {
            const std::string name = ClipName(0);
            if (j4ClipBase* clip = manager_->GetClip(manager_->FindClip(name.c_str()))) {
                clip->Scale = kClipScale;
            }
            controller_->StartClip(name.c_str(), true);
        }
    }
    // The count taken here is given back by the destructor's loop over textures_, like that of a
    // texture read later.
    if (texture) {
        Hold(texture);
        textures_[0] = texture;
    }
    if (shader_) {
        names_ = StateTextureNames(NameOf(shader_));
    }
}

GUIWidgetModel::~GUIWidgetModel()
{
    // The shader may live on in the scene, so it must not keep a state's texture. This has to come
    // before the counts are dropped, because PutTexture uses both the shader and the texture.
    auto zero = textures_.find(0);
    if (shader_ && zero != textures_.end()) {
        PutTexture(zero->second);
    }
    for (auto& [state, texture] : textures_) {
        Drop(texture);
    }
    textures_.clear();
    // The controller was made on manager_, so it goes before the count on the manager does.
    controller_.reset();
    names_.clear();
    for (j4Base* node : {static_cast<j4Base*>(transform_), static_cast<j4Base*>(controlA_),
                         static_cast<j4Base*>(controlB_), static_cast<j4Base*>(shader_),
                         static_cast<j4Base*>(manager_)}) {
        Drop(node);
    }
}

std::string GUIWidgetModel::ClipName(std::int32_t index) const
{
    if (!manager_ || index < 0 || index >= clipCount_) {
        return {};
    }
    // A loaded clip without a name gives an empty string, not the numbered name below.
    if (const j4ClipBase* clip = manager_->GetClip(index)) {
        return NameOf(clip);
    }
    // Not loaded yet: the screens name their clips "Clip00", "Clip01"...
    char name[16];
    // Index 3 gives "Clip03".
    std::snprintf(name, sizeof name, "Clip%02d", static_cast<int>(index));
    return name;
}

bool GUIWidgetModel::Pick(float x, float y, float screenWidth, float screenHeight)
{
    j4Transform* target = controlB_ ? controlB_ : transform_;
    if (!target || screenWidth <= 0.0f || screenHeight <= 0.0f) {
        return false;
    }
    // Pixels become plane units with y negated, so the plane's origin lies at the window's top
    // left corner: in an 800 by 600 window the pixel (400, 300) becomes (4, -3).
    const float gx = x * 8.0f / screenWidth;
    const float gy = -y * 6.0f / screenHeight;
    j4HitRecord hit{};
    // The segment runs straight along z through that point, so only geometry between z = 10 and z
    // = -10 can be hit.
    return target->IntersectSegment(gx, gy, 10.0f, gx, gy, -10.0f, &hit);
}

j4Texture* GUIWidgetModel::GetStateTexture(std::int32_t state) const
{
    // A lookup with find adds no empty entry; ShowState takes null to mean that the texture is
    // still to be read.
    auto it = textures_.find(state);
    return it == textures_.end() ? nullptr : it->second;
}

void GUIWidgetModel::PutTexture(j4Texture* texture)
{
    if (!shader_ || shader_->TextureMaps.empty()) {
        return;
    }
    j4TextureMapEntry& entry = shader_->TextureMaps.begin()->second;
    // Showing the same texture again stops here and spares the recompile.
    if (entry.Texture.Get() == texture) {
        return;
    }
    entry.Texture.Assign(texture);
    // The compiled passes hold their own references to the textures.
    shader_->Compile();
}

void GUIWidgetModel::ShowState(std::int32_t n)
{
    if (n < 0) {
        return;
    }
    j4Texture* texture = GetStateTexture(n);
    // State n uses names_[n - 1]: with two names, states 1 and 2 can be read and state 3 only
    // writes the line. State 0 is not read from a file; it is there from the constructor or not at
    // all.
    if (!texture && n >= 1) {
        if (static_cast<std::size_t>(n - 1) >= names_.size()) {
            plat::DebugPrintf("GUIWidgetModel %s: no texture is named for state %d\n", NameOf(shader_),
                              static_cast<int>(n));
            return;
        }
        auto* loaded = new GJ4Texture;
        loaded->BindAttributeTable();
        const std::string& name = names_[static_cast<std::size_t>(n - 1)];
        loaded->SetName(name.c_str());
        const std::string archive = (context_ ? context_->bitmapsPath : std::string()) + "dt_gui.grf";
        if (!loaded->LoadFromFile(archive.c_str(), (name + ".tga").c_str(), 0, 0)) {
            // Kept all the same: the state then shows a texture without image.
            plat::DebugPrintf("GUIWidgetModel: cannot read %s.tga from %s\n", name.c_str(), archive.c_str());
        }
        // Storing the texture even after a failed read also means that the file is tried once for
        // each state, not at every hover.
        textures_[n] = loaded;  // the creator's count
        texture = loaded;
    }
    if (texture && shader_) {
        PutTexture(texture);
        // State 0 gives -1, which GetTextureName answers with "default".
        currentName_ = n - 1;
    }
}

bool GUIWidgetModel::DrawText(const char* text, std::int32_t caret, bool active, bool caretShown, bool bright)
{
    GFontManager* fonts = context_ ? context_->fontManager : nullptr;
    j4Texture* texture = GetStateTexture(0);
    // The texture decides the size the text is rendered at, so one without an area leaves nothing
    // to draw into.
    if (!fonts || !texture || texture->Width < 1 || texture->Height < 1) {
        return false;
    }
    fonts->SetForegroundColor(bright ? 0xFFFFFFFFu : 0xFFD0D0D0u);
    fonts->SetBackgroundColor(active ? 0xFFFFB000u : 0xFFFD6B00u);
    // Active text with caretShown false sets no caret at all and relies on the -1 that this method
    // leaves behind after each render.
    if (!active) {
        fonts->SetCaretPosition(-1);
        fonts->SetCaretColor(0xFFFFFFFFu);
        fonts->SetCaretBlinkInterval(10);
    } else if (caretShown) {
        fonts->SetCaretPosition(caret == -1 ? -1 : caret);
        fonts->SetCaretColor(0xFFFFFFFFu);
        fonts->SetCaretBlinkInterval(10);
    }
    // The font manager renders at the image's size and makes its pixels.
    GImage image;
    image.SetWidth(texture->Width);
    image.SetHeight(texture->Height);
    const bool rendered = fonts->RenderTextToImage(text, &image, true, false, 5, 5);
    // The font manager is shared by every text the game renders (the fight
    // display, the rankings, the catalogue): a caret left set would draw a
    // stray line into all of them. Each edited draw sets it again.
    fonts->SetCaretPosition(-1);
    // The copy below runs pixel by pixel over the texture's own size at four bytes each, so any
    // other result is refused before the texture is touched.
    if (!rendered || image.GetWidth() != texture->Width || image.GetHeight() != texture->Height ||
        image.GetBytesPerPixel() != 4 || !image.GetPixels()) {
        return false;
    }
    // The texture's own copy too (red and blue change places), so that a
    // texture not drawn yet shows the text at its first upload.
    if (texture->PixelMapArray && texture->PixelMapArray[0] && texture->BytesPerPixel == 4 &&
        texture->Format == TextureARGB8888) {
        const std::uint8_t* s = image.GetPixels();
        std::uint8_t* d = texture->PixelMapArray[0];
        const std::size_t count = static_cast<std::size_t>(texture->Width) * static_cast<std::size_t>(texture->Height);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t p;
            std::memcpy(&p, s + i * 4, 4);
            // Alpha and green stay in place while the outer two colours swap: 0xFF112233 becomes
            // 0xFF332211.
            p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            std::memcpy(d + i * 4, &p, 4);
        }
    }
    GJ4Texture::UploadInto(*texture, 0, 0, &image, false);
    return true;
}

void GUIWidgetModel::SetTextureOffset(std::int32_t state, float u, float v)
{
    // The offset belongs to the texture, so for a state that has none yet the call does nothing.
    if (j4Texture* texture = GetStateTexture(state)) {
        texture->UseOffsetScale = true;
        texture->UVOffset = {u, v};
    }
}

void GUIWidgetModel::RotateControl(float dx, float dy, float limit)
{
    if (!controlA_) {
        return;
    }
    Vector3D rotate = controlA_->Rotate;
    // The axes cross over: vertical motion turns about x and horizontal motion about y. Moving 30
    // pixels to the right changes y by about -0.4 radian.
    rotate.x += dy * kRadiansPerPixel;
    rotate.y += dx * kRadiansPerPixel;
    // The limit is a fraction of a half turn: 0.1666 allows about 0.52 radian, or 30 degrees,
    // either way, and 0 pins x at 0. It must not be negative, since std::clamp needs its low bound
    // to be no higher than its high one. The y angle has no bound.
    rotate.x = std::clamp(rotate.x, -limit * kPi, limit * kPi);
    controlA_->SetRotate(rotate);
}

void GUIWidgetModel::SetVisible(bool visible)
{
    if (transform_) {
        transform_->Visible = visible ? 1 : 0;
    }
}

void GUIWidgetModel::StartClip(const char* name, bool loop)
{
    if (controller_ && name) {
        controller_->StartClip(name, loop);
    }
}

void GUIWidgetModel::StopClip(const char* name)
{
    if (!manager_ || !name) {
        return;
    }
    const std::int32_t index = manager_->FindClip(name);
    // A negative index means the name was not found, and there is nothing to stop.
    if (index >= 0) {
        manager_->DeactivateClip(index);
    }
}

void GUIWidgetModel::NextClip()
{
    if (!controller_ || clipCount_ <= 1) {
        return;
    }
    const std::int32_t previous = currentClip_;
    currentClip_ = (currentClip_ + 1) % clipCount_;
    // With three clips the steps are 0 to 1, 1 to 2 and 2 to 0. On the wrap to clip 0 no previous
    // clip is named, and PlayClip gets null for it.
    const std::string from = currentClip_ == 0 ? std::string() : ClipName(previous);
    const std::string name = ClipName(currentClip_);
    const std::int32_t index = manager_->FindClip(name.c_str());
    if (j4ClipBase* clip = manager_->GetClip(index)) {
        clip->Scale = kClipScale;
    }
    controller_->PlayClip(name.c_str(), from.empty() ? nullptr : from.c_str(), true, true);
}

std::string GUIWidgetModel::GetTextureName() const
{
    if (currentName_ < 0 || static_cast<std::size_t>(currentName_) >= names_.size()) {
        return "default";
    }
    return names_[static_cast<std::size_t>(currentName_)];
}
