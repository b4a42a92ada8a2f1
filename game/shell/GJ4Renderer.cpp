/*
 * Owns the viewports, scenes and fader behind one window and draws a frame from them. Init ties
 * the engine renderer to the window and creates a first viewport with a scene, and must come
 * before Render. A normal frame sets the scenes' pause flags, updates the loaded scenes, draws the
 * viewports and swaps buffers, calling the registered renderables between these stages. While an
 * exclusive viewport is set, a shorter path handles that viewport and its scene alone and calls no
 * renderable. Viewports point at scenes without owning them, and renderables are not owned either.
 */
#include "game/shell/GJ4Renderer.h"

#include <algorithm>
#include <new>

#include "engine/core/j4Camera.h"
#include "engine/core/Matrix.h"
#include "engine/render/j4Renderer.h"
#include "framework/GBaseTime.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4Rendererable.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"

GJ4Renderer::GJ4Renderer() = default;

GJ4Renderer::~GJ4Renderer()
{
    Release();
}

bool GJ4Renderer::Init(j4Renderer* renderer, GWindow* window, GBaseTime* baseTime, std::int32_t colorBits,
                       std::int32_t depthBits, std::int32_t stencilBits, std::int32_t reserved)
{
    if (renderer == nullptr || window == nullptr) {
        return false;
    }
    renderer_ = renderer;
    window_ = window;
    int width = 0;
    int height = 0;
    window->GetSize(width, height);
    window->AttachRenderable(this);
    plat::WindowId dc = window->GetDC();
    plat::WindowId handle = window->GetHandle();
    renderer->Init(&dc, &handle, width, height, colorBits, depthBits, stencilBits, reserved,
                   window->GetMode() == kWindowModeFullScreen);
    renderer->SetViewport(0, 0, width, height);
    renderer->SetLightingMode(2);
    renderer->SetTransformMode(2);
    renderer->SetTexGenMode(2);
    renderer->SetPerspective(45.0f, 36.0f, 0.1f, 100.0f);
    const Matrix4D view = Matrix4D::MakeTranslation(0.0f, 0.0f, 10.0f);
    renderer->SetCameraMatrix(&view);
    renderer->DisableLightsFrom(0);
    baseTime_ = baseTime;

    if (GJ4Viewport* viewport = AddViewport()) {
        viewport->width = width;
        viewport->height = height;
        if (GJ4Scene* scene = AddScene(true)) {
            viewport->scene = scene;
        }
        // Init returns this flag once the fader exists, and Release reads it to decide whether to
        // detach from the window and give back the context.
        initialised_ = viewport->scene != nullptr;
    }
    fader_.reset(new (std::nothrow) GJ4Fader);
    if (!fader_) {
        return false;
    }
    fader_->Init(window, renderer);
    return initialised_;
}

// Can be called again, as the destructor does after an explicit call: the flag is then false and
// the containers are empty. The window is detached before the context goes, so it no longer holds
// a renderer without one.
void GJ4Renderer::Release()
{
    if (renderer_ && initialised_) {
        if (window_) {
            window_->DetachRenderable(this);
        }
        renderer_->ReleaseContext();
        initialised_ = false;
    }
    // Viewports first: they point at the scenes.
    viewports_.clear();
    scenes_.clear();
    fader_.reset();
}

bool GJ4Renderer::AttachToWindow(bool attach)
{
    if (window_ == nullptr) {
        return false;
    }
    return attach ? window_->AttachRenderable(this) : window_->DetachRenderable(this);
}

GJ4Scene* GJ4Renderer::AddScene(bool withClock)
{
    GBaseTime* clock = withClock && baseTime_ ? baseTime_->CreateClock() : nullptr;
    auto scene = std::unique_ptr<GJ4Scene>(new (std::nothrow) GJ4Scene(clock));
    // If the allocation failed, the scene's constructor never ran and nothing has taken the clock,
    // so it is deleted here. Deleting a null clock does nothing.
    if (!scene) {
        delete clock;
        return nullptr;
    }
    scenes_.push_back(std::move(scene));
    // The list holds owning pointers, so this address stays valid while the list grows, until
    // RemoveScene or Release.
    return scenes_.back().get();
}

GJ4Viewport* GJ4Renderer::AddViewport()
{
    auto viewport = std::unique_ptr<GJ4Viewport>(new (std::nothrow) GJ4Viewport);
    if (!viewport) {
        return nullptr;
    }
    viewports_.push_back(std::move(viewport));
    return viewports_.back().get();
}

void GJ4Renderer::RemoveScene(GJ4Scene* scene)
{
    const auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
    if (it != scenes_.end()) {
        // No viewport may keep pointing at a deleted scene.
        for (auto& viewport : viewports_) {
            if (viewport->scene == scene) {
                viewport->scene = nullptr;
            }
        }
        scenes_.erase(it);
    }
}

void GJ4Renderer::RemoveViewport(GJ4Viewport* viewport)
{
    const auto it =
        std::find_if(viewports_.begin(), viewports_.end(), [&](const auto& v) { return v.get() == viewport; });
    if (it != viewports_.end()) {
        viewports_.erase(it);
    }
}

bool GJ4Renderer::IsSceneShown(GJ4Scene* scene) const
{
    if (scene == nullptr) {
        return false;
    }
    return std::any_of(viewports_.begin(), viewports_.end(),
                       [&](const auto& v) { return v->scene == scene && v->visible; });
}

bool GJ4Renderer::RegisterRenderable(GJ4Rendererable* renderable)
{
    // Null and duplicates are refused, so a renderable is called at most once per notification.
    if (renderable == nullptr ||
        std::find(renderables_.begin(), renderables_.end(), renderable) != renderables_.end()) {
        return false;
    }
    renderables_.push_back(renderable);
    return true;
}

bool GJ4Renderer::UnregisterRenderable(GJ4Rendererable* renderable)
{
    if (renderable == nullptr) {
        return false;
    }
    const auto it = std::find(renderables_.begin(), renderables_.end(), renderable);
    if (it == renderables_.end()) {
        return false;
    }
    // Erasing now would shift the entries under the index loop in NotifyRenderables. The emptied
    // slot is skipped instead, so the renderable gets no further call even in the current pass. It
    // may register again at once; it then gets a new slot at the end.
    if (notifying_ > 0) {
        *it = nullptr;
        compact_ = true;
    } else {
        renderables_.erase(it);
    }
    return true;
}

// Slots emptied during a notification are not counted, though they are still in the list.
std::size_t GJ4Renderer::RenderableCount() const
{
    return static_cast<std::size_t>(
        std::count_if(renderables_.begin(), renderables_.end(), [](auto* r) { return r != nullptr; }));
}

bool GJ4Renderer::NotifyRenderables(std::int32_t which, GJ4Viewport* viewport)
{
    // In exclusive mode another thread may be growing the list.
    if (exclusive_ != nullptr || renderables_.empty()) {
        return false;
    }
    // A depth, not a flag, because a callback may start another notification.
    ++notifying_;
    // Only those registered before the notification began; indices stay
    // valid because the list only grows at its end meanwhile.
    const std::size_t count = renderables_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read from the list at each step: an earlier callback may have emptied this slot or made
        // the list move its storage.
        GJ4Rendererable* r = renderables_[i];
        if (r == nullptr) {
            continue;
        }
        switch (which) {
        case kOnFrame:
            r->OnFrame();
            break;
        case kOnPreRender:
            r->OnPreRender(viewport);
            break;
        case kOnPostRender:
            r->OnPostRender(viewport);
            break;
        case kOnBeginFrame:
            r->OnBeginFrame();
            break;
        case kOnEndFrame:
            r->OnEndFrame();
            break;
        default:
            break;
        }
    }
    // Only the outermost notification compacts. An inner one brings the depth from 2 to 1 and
    // leaves the empty slots, since the outer loop still relies on its indices.
    if (--notifying_ == 0 && compact_) {
        renderables_.erase(std::remove(renderables_.begin(), renderables_.end(), nullptr), renderables_.end());
        compact_ = false;
    }
    return true;
}

void GJ4Renderer::Render()
{
    if (window_ == nullptr || renderer_ == nullptr) {
        return;
    }
    if (exclusive_ != nullptr) {
        RenderExclusive();
        return;
    }
    for (auto& viewport : viewports_) {
        GJ4Scene* scene = viewport->scene;
        if (scene == nullptr || scene->graph == nullptr) {
            continue;
        }
        // A scene is paused only when no visible viewport shows it. With one hidden and one
        // visible viewport on the same scene it keeps running, whichever comes first in the list.
        // A scene without a viewport keeps its flag unchanged.
        if (viewport->visible) {
            scene->graph->Paused = false;
        } else if (!IsSceneShown(scene)) {
            scene->graph->Paused = true;
        }
    }
    for (auto& scene : scenes_) {
        if (scene->loaded) {
            scene->Update();
        }
    }
    // Comes after the scene updates and before drawing begins, so renderables see this frame's
    // scene state.
    NotifyRenderables(kOnFrame, nullptr);
    renderer_->BeginFrame();
    NotifyRenderables(kOnBeginFrame, nullptr);
    // By index: a renderable may add a viewport while the frame is drawn.
    for (std::size_t i = 0; i < viewports_.size(); ++i) {
        // Viewports are drawn in the order they were added. The size is read again on each pass,
        // so one added by a callback is drawn in this same frame.
        DrawViewport(viewports_[i].get());
    }
    renderer_->EndFrame();
    NotifyRenderables(kOnEndFrame, nullptr);
    // The fader advances once per drawn frame on both paths, after the viewports and before the
    // swap.
    if (fader_) {
        fader_->Step();
    }
    if (swapBuffers) {
        renderer_->SwapBuffers();
    }
}

void GJ4Renderer::RenderExclusive()
{
    // Nothing but the exclusive viewport and its scene is read: the other
    // scenes may be loading on another thread.
    GJ4Scene* scene = exclusive_->scene;
    // This path only lifts the pause; it never sets it, because that decision would mean reading
    // the other viewports.
    if (scene != nullptr && scene->graph != nullptr && exclusive_->visible) {
        scene->graph->Paused = false;
    }
    if (scene != nullptr && scene->loaded) {
        scene->Update();
    }
    renderer_->BeginFrame();
    // The notifications inside return at once while exclusive_ is set.
    DrawViewport(exclusive_);
    renderer_->EndFrame();
    if (fader_) {
        fader_->Step();
    }
    if (swapBuffers) {
        renderer_->SwapBuffers();
    }
}

void GJ4Renderer::DrawViewport(GJ4Viewport* viewport)
{
    GJ4Scene* scene = viewport->scene;
    // Tested before the first notification, so a skipped viewport gets neither the pre-render nor
    // the post-render call and the two stay paired.
    if (scene == nullptr || !scene->loaded || scene->graph == nullptr || !viewport->visible) {
        return;
    }
    NotifyRenderables(kOnPreRender, viewport);
    renderer_->SetViewport(viewport->x, viewport->y, viewport->width, viewport->height);
    renderer_->SetScissor(viewport->x, viewport->y, viewport->width, viewport->height);
    GJ4ShadowSceneGraph* graph = scene->graph;
    // Copied before each draw because several viewports may show one scene with different
    // settings.
    graph->clearBackground = viewport->clearBackground;
    graph->depthTest = viewport->depthTest;
    // Held across the draw: the active camera's count is the scene's, and
    // switching away from it may release the last one.
    j4Camera* previous = scene->GetCamera();
    if (previous) {
        previous->AddRef();
    }
    // A viewport without its own camera draws with the scene's current one.
    if (viewport->camera) {
        scene->SetCamera(viewport->camera);
    }
    graph->Render(renderer_);
    // Puts the scene's own camera back, so the next viewport on this scene does not inherit this
    // one's. The extra reference is dropped only afterwards, when the scene has the camera again.
    scene->SetCamera(previous);
    if (previous) {
        previous->Release();
    }
    NotifyRenderables(kOnPostRender, viewport);
}
