/*
 * Drives a small display made of scene meshes: bars move by shifting a texture, while words and
 * icons are drawn into images and uploaded to the shapes' textures. Bind has to find the shapes
 * and parts first; the text setters only store values, and the show calls switch the nodes on and
 * off. OnEndFrame draws the bull's and player's texts once per showing, counts down the power bar
 * and fades the pase icon. Release hides the text parts and forgets everything bound.
 */
#include "game/corrida/GLittleUI.h"

#include <cstdio>
#include <cstring>

#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GFileCompress.h"
#include "framework/GFontManager.h"
#include "framework/GImage.h"
#include "framework/GZipArchive.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

// Bind stores the node of each name at the same index in shapes_, which the other methods read by
// Shape value, so the order here must match that enum. The part names below are tied to Part in
// the same way.
constexpr const char* kShapeNames[GLittleUI::kShapeCount] = {
    "LIFETOREROShape", "TERCIOShape1",    "TERCIOShape2",     "TERCIOShape3",  "HEAR_RShape",
    "HEAR_LShape",     "TAILShape",       "POWERShape",       "NAMEShape",     "HEIGHTShape",
    "ICONPASEShape",   "ICONNAMEPASEShape", "PLAYERNAMEShape"};
constexpr const char* kPartNames[GLittleUI::kPartCount] = {"POWER",    "NAME",         "HEIGHT",
                                                           "ICONPASE", "ICONNAMEPASE", "PLAYERNAME"};
constexpr const char* kFont = "Lucida Console";
constexpr std::uint32_t kPaper = 0xC0000000u;
constexpr std::uint32_t kInk = 0xFFFFFFFFu;

// The texture a shape shows: its shader's first texture map, else the first
// stage's.
j4Texture* ShapeTexture(j4Mesh* shape)
{
    j4Shader* shader = shape ? shape->GetShader(0) : nullptr;
    if (shader == nullptr) {
        return nullptr;
    }
    j4Base* node = nullptr;
    if (!shader->TextureMaps.empty()) {
        node = shader->TextureMaps.begin()->second.Texture.Get();
    }
    if (node == nullptr) {
        node = shader->pTexture[0][0].Get();
    }
    // A node of another type counts as no texture; the cast is made only after the type test.
    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

std::string Limited(const char* text)
{
    if (text == nullptr) {
        return {};
    }
    // strnlen looks at no more than kMaxText characters, so longer text is cut there.
    return std::string(text, strnlen(text, GLittleUI::kMaxText));
}

}  // namespace

GLittleUI::GLittleUI()
{
    Reset();
}

GLittleUI::~GLittleUI() = default;

// Puts the object back to its newly made state, for the constructor and for Release. The data path
// goes too, so after a Release SetDataPath is needed again before a pase icon can be shown. No
// node is touched: whatever should disappear must be hidden before the part pointers are cleared
// here.
void GLittleUI::Reset()
{
    bound_ = false;
    graphName_.clear();
    graph_ = nullptr;
    scene_ = nullptr;
    viewport_ = nullptr;
    fontManager_ = nullptr;
    dataPath_ = nullptr;
    for (auto& shape : shapes_) {
        shape = nullptr;
    }
    for (auto& part : parts_) {
        part = nullptr;
    }
    powerShown_ = false;
    powerFrames_ = 0;
    bullInfoShown_ = false;
    bullName_.clear();
    bullWeight_ = 0;
    iconShown_ = false;
    paseName_.clear();
    iconImage_.reset();
    iconNameImage_.reset();
    iconNumber_ = 0;
    iconAlpha_ = 255;
    playerNameShown_ = false;
    playerName_.clear();
    bullInfoDrawn_ = false;
    playerNameDrawn_ = false;
}

bool GLittleUI::Bind(GJ4Scene* scene, GJ4Viewport* viewport, GFontManager* fontManager, const char* graphName,
                     j4Graph* graph)
{
    scene_ = scene;
    viewport_ = viewport;
    fontManager_ = fontManager;
    if (scene == nullptr || viewport == nullptr || fontManager == nullptr) {
        return false;
    }
    // Texts drawn for an earlier binding do not count for the new textures, so both are due again.
    bullInfoDrawn_ = false;
    playerNameDrawn_ = false;
    // A null name keeps the one from an earlier Bind. The name is looked up only when no graph is
    // passed in; with neither, the searches below receive a null graph.
    if (graphName != nullptr) {
        graphName_ = Limited(graphName);
    }
    graph_ = graph;
    if (graph_ == nullptr && !graphName_.empty()) {
        j4Base* node = scene->FindNodeByName(graphName_.c_str());
        if (node == nullptr || !node->IsA(j4TypeGraph)) {
            plat::DebugPrintf("GLittleUI: no graph %s\n", graphName_.c_str());
            return false;
        }
        graph_ = static_cast<j4Graph*>(node);
    }
    for (int i = 0; i < kShapeCount; ++i) {
        j4Base* node = scene->FindNode(kShapeNames[i], graph_);
        if (node == nullptr || !node->IsA(j4TypeMesh)) {
            plat::DebugPrintf("GLittleUI: no shape %s\n", kShapeNames[i]);
            return false;
        }
        shapes_[i] = static_cast<j4Mesh*>(node);
    }
    for (int i = 0; i < kPartCount; ++i) {
        j4Base* node = scene->FindNode(kPartNames[i], graph_);
        if (node == nullptr || !node->IsA(j4TypeHierarchyBase)) {
            plat::DebugPrintf("GLittleUI: no part %s\n", kPartNames[i]);
            return false;
        }
        parts_[i] = static_cast<j4HierarchyBase*>(node);
    }
    // Kept as members because the fade uploads the icon and its name again on later frames.
    iconImage_ = std::make_unique<GImage>();
    iconNameImage_ = std::make_unique<GImage>();
    SetPartVisible(kPartPlayerName, false);
    SetPartVisible(kPartName, false);
    SetPartVisible(kPartHeight, false);
    SetPartVisible(kPartPower, false);
    playerNameShown_ = bullInfoShown_ = powerShown_ = false;
    ShowPaseIcon(false);
    bound_ = true;
    return true;
}

bool GLittleUI::SetDataPath(GDataPath* dataPath)
{
    dataPath_ = dataPath;
    return true;
}

void GLittleUI::SetPartVisible(Part part, bool visible)
{
    // An unbound part is skipped, so hiding works before a Bind and after a Release.
    if (parts_[part] != nullptr) {
        parts_[part]->Visible = visible ? 1 : 0;
    }
}

bool GLittleUI::IsPartVisible(Part part) const
{
    return parts_[part] != nullptr && parts_[part]->Visible != 0;
}

bool GLittleUI::SetBullName(const char* text)
{
    bullName_ = Limited(text);
    return true;
}

bool GLittleUI::SetBullWeight(std::int32_t kg)
{
    bullWeight_ = kg;
    return true;
}

bool GLittleUI::ShowBullInfo(bool show)
{
    bullInfoShown_ = show;
    SetPartVisible(kPartName, show);
    SetPartVisible(kPartHeight, show);
    // Hiding makes the texts due again. A name or weight set after the drawing therefore appears
    // only once the info has been hidden and shown anew.
    if (!show) {
        bullInfoDrawn_ = false;
    }
    return true;
}

bool GLittleUI::SetPlayerName(const char* text)
{
    playerName_ = Limited(text);
    return true;
}

bool GLittleUI::ShowPlayerName(bool show)
{
    playerNameShown_ = show;
    SetPartVisible(kPartPlayerName, show);
    if (!show) {
        playerNameDrawn_ = false;
    }
    return true;
}

bool GLittleUI::SetBar(Shape shape, float percent)
{
    j4Texture* texture = ShapeTexture(shapes_[shape]);
    if (texture == nullptr) {
        return false;
    }
    // The bar is moved, not scaled: 75 percent gives a horizontal offset of 0.75. The value is not
    // clamped here.
    texture->UVOffset = {percent * 0.01f, 0.0f};
    texture->Flags |= j4Base::FlagChanged;
    texture->MatrixDirty = true;
    return true;
}

bool GLittleUI::SetLife(float percent)
{
    return SetBar(kLife, percent);
}

bool GLittleUI::SetTercioBar(std::int32_t tercio, float percent)
{
    if (tercio < 1 || tercio > 3) {
        return false;
    }
    // Relies on the three tercio shapes being consecutive in Shape: tercio 3 gives kTercio1 + 2.
    return SetBar(static_cast<Shape>(kTercio1 + tercio - 1), percent);
}

bool GLittleUI::SetEarBar(float percent, std::int32_t ear)
{
    if (ear != 0 && ear != 1) {
        return false;
    }
    return SetBar(ear == 0 ? kEarRight : kEarLeft, percent);
}

bool GLittleUI::SetTailBar(float percent)
{
    return SetBar(kTail, percent);
}

bool GLittleUI::ShowPower(bool show, float percent)
{
    if (parts_[kPartPower] == nullptr) {
        return false;
    }
    powerShown_ = show;
    if (show) {
        SetBar(kPower, percent);
        // Ten calls of OnEndFrame with a visible viewport bring this to 0 and the eleventh hides
        // the bar, unless another show sets it back to 10 first.
        powerFrames_ = 10;
    }
    SetPartVisible(kPartPower, show);
    return true;
}

bool GLittleUI::SetPaseName(const char* text)
{
    paseName_ = Limited(text);
    return true;
}

bool GLittleUI::SetPaseIcon(std::int32_t number)
{
    iconNumber_ = number;
    return true;
}

// Uses the font manager without a test, so callers check it for null beforehand. The font and
// colours are the manager's current ones until the next selection, hence the call just before each
// drawing.
void GLittleUI::SelectFont(std::int32_t size)
{
    fontManager_->CreateBitmapFont(kFont, size, false, false, false, 0.01f);
    fontManager_->SetBackgroundColor(kPaper);
    fontManager_->SetForegroundColor(kInk);
}

// Showing loads the icon, draws its name and uploads both, reading the values stored by
// SetPaseIcon and SetPaseName, which must come first. Hiding only clears the flag and the two
// nodes, so it needs no data path, images or font manager.
bool GLittleUI::ShowPaseIcon(bool show)
{
    if (!show) {
        iconShown_ = false;
        SetPartVisible(kPartIcon, false);
        SetPartVisible(kPartIconName, false);
        return true;
    }
    if (dataPath_ == nullptr || iconImage_ == nullptr || iconNameImage_ == nullptr) {
        return false;
    }
    const std::string archive = dataPath_->MakeDataPath("BitMaps\\IconPases.GRF");
    GZipArchive zip;
    if (archive.empty() || !zip.Open(archive.c_str())) {
        plat::DebugPrintf("GLittleUI: cannot open %s\n", archive.c_str());
        return false;
    }
    char entryName[32];
    // Number 7 asks for "T_Icon_007.tga"; the archive's entries must be named with the same zero
    // padding.
    std::snprintf(entryName, sizeof entryName, "T_Icon_%03d.tga", iconNumber_);
    std::unique_ptr<GFileCompress> entry(zip.OpenFile(entryName));
    if (!entry) {
        plat::DebugPrintf("GLittleUI: no icon %s\n", entryName);
        return false;
    }
    if (!entry->OpenForReading()) {
        return true;
    }
    iconImage_->Release();
    const bool read = iconImage_->LoadTga(entry.get(), false);
    entry->Close();
    if (!read) {
        return true;
    }
    iconShown_ = true;
    iconAlpha_ = 255;
    SetPartVisible(kPartIcon, true);
    SetPartVisible(kPartIconName, true);
    iconNameImage_->Release();
    if (fontManager_ == nullptr) {
        return false;
    }
    SelectFont(44);
    if (!DrawText(kIconName, paseName_.c_str(), iconNameImage_.get())) {
        return false;
    }
    // DrawText has already uploaded the name; this sends the icon, and the name once more, at the
    // alpha the fade starts from.
    UploadIcon(255);
    return true;
}

bool GLittleUI::UploadIcon(std::int32_t alpha)
{
    const std::pair<Shape, GImage*> pairs[2] = {{kIcon, iconImage_.get()}, {kIconName, iconNameImage_.get()}};
    for (const auto& [shape, image] : pairs) {
        j4Texture* texture = ShapeTexture(shapes_[shape]);
        if (texture == nullptr || image == nullptr) {
            return false;
        }
        // The cap changes the kept images themselves, so each step of the fade works on what the
        // step before left. A new showing loads and draws both again.
        image->CapAlpha(static_cast<std::uint8_t>(alpha), 0);
        GJ4Texture::UploadInto(*texture, 0, 0, image, false);
    }
    return true;
}

// Draws the text centred in an image of the texture's own size and uploads it. Without an image
// from the caller a temporary one serves for this call alone; the pase icon's name passes its own,
// since the fade needs it afterwards.
bool GLittleUI::DrawText(Shape shape, const char* text, GImage* image)
{
    if (fontManager_ == nullptr || shapes_[shape] == nullptr) {
        return false;
    }
    j4Texture* texture = ShapeTexture(shapes_[shape]);
    if (texture == nullptr || texture->Width < 1 || texture->Height < 1) {
        return false;
    }
    std::unique_ptr<GImage> temporary;
    if (image == nullptr) {
        temporary = std::make_unique<GImage>();
        image = temporary.get();
    }
    image->Release();
    texture->Flags |= j4Base::FlagChanged;
    if (!image->Create(texture->Width, texture->Height, 4, false)) {
        return false;
    }
    const std::int32_t width = fontManager_->GetTextPixelWidth(text);
    const std::int32_t height = fontManager_->GetTextPixelHeight(text);
    // A text 100 pixels wide on a texture of 256 starts at x 78; one of 300 starts at -22.
    fontManager_->RenderTextToImage(text, image, false, false, (texture->Width - width) / 2,
                                    (texture->Height - height) / 2);
    image->BuildMipmaps();
    GJ4Texture::UploadInto(*texture, 0, 0, image, false);
    return true;
}

bool GLittleUI::OnEndFrame()
{
    // With no visible viewport nothing advances: the power countdown and the fade stand still and
    // undrawn texts wait.
    if (viewport_ == nullptr || !viewport_->IsVisible()) {
        return false;
    }
    if (bullInfoShown_ && !bullInfoDrawn_ && fontManager_ != nullptr) {
        SelectFont(54);
        DrawText(kName, bullName_.c_str(), nullptr);
        SelectFont(24);
        char weight[32];
        std::snprintf(weight, sizeof weight, "%3dKg", bullWeight_);
        DrawText(kHeight, weight, nullptr);
        bullInfoDrawn_ = true;
    }
    if (playerNameShown_ && !playerNameDrawn_ && fontManager_ != nullptr) {
        SelectFont(46);
        DrawText(kPlayerName, playerName_.c_str(), nullptr);
        playerNameDrawn_ = true;
    }
    if (powerShown_) {
        if (powerFrames_ < 1) {
            SetPartVisible(kPartPower, false);
            powerShown_ = false;
        } else {
            --powerFrames_;
        }
    }
    if (iconShown_) {
        // The alpha runs 255, 245 and so on down to 5, which makes 26 uploads; it is then -5, and
        // the next call hides the icon. Testing before the upload matters, as -5 would turn into
        // 251 in the cast to a byte.
        if (iconAlpha_ < 0) {
            ShowPaseIcon(false);
            iconAlpha_ = 255;
        } else {
            UploadIcon(iconAlpha_);
            iconAlpha_ -= 10;
        }
    }
    return true;
}

bool GLittleUI::Release()
{
    iconImage_.reset();
    iconNameImage_.reset();
    // The parts must be hidden before Reset, which clears the pointers SetPartVisible works
    // through.
    SetPartVisible(kPartName, false);
    SetPartVisible(kPartHeight, false);
    SetPartVisible(kPartPlayerName, false);
    bullInfoShown_ = false;
    playerNameShown_ = false;
    Reset();
    return true;
}
