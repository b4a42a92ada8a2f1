/*
 * Keeps the window's lists of renderables and child windows and draws from them each frame, and
 * ties the registration of its event ids to its lifetime. Both lists hold plain pointers that the
 * window never deletes, so an object must be removed before it is destroyed.
 */
#include "framework/GWindow.h"

#include <algorithm>

namespace {
// One list serves constructor and destructor, so every id registered is also unregistered.
constexpr uint32_t kWindowEventIds[] = {kEventWindowResize, kEventWindowReserved, kEventWindowActivate,
                                        kEventWindowMouseMove, kEventWindowVideo};
}

GWindow::GWindow()
{
    for (uint32_t id : kWindowEventIds)
        RegisterQueuedEvent(id);
}

GWindow::~GWindow()
{
    for (uint32_t id : kWindowEventIds)
        UnregisterQueuedEvent(id);
}

bool GWindow::CaptureToImage(GImage*)
{
    return false;
}

bool GWindow::AddChildWindow(GWindow* window)
{
    if (std::find(children_.begin(), children_.end(), window) != children_.end())
        return false;
    children_.push_back(window);
    return true;
}

bool GWindow::RemoveChildWindow(GWindow* window)
{
    auto it = std::find(children_.begin(), children_.end(), window);
    if (it == children_.end())
        return false;
    children_.erase(it);
    return true;
}

bool GWindow::AttachRenderable(GWindowAble* renderable)
{
    // A second attachment is refused, as it would draw the object twice per frame.
    if (std::find(renderables_.begin(), renderables_.end(), renderable) != renderables_.end())
        return false;
    renderables_.push_back(renderable);
    return true;
}

bool GWindow::DetachRenderable(GWindowAble* renderable)
{
    auto it = std::find(renderables_.begin(), renderables_.end(), renderable);
    if (it == renderables_.end())
        return false;
    renderables_.erase(it);
    return true;
}

bool GWindow::RenderAttached()
{
    // Copies: a renderable may attach or detach others while it draws.
    for (GWindowAble* renderable : std::vector<GWindowAble*>(renderables_)) {
        // Attaching does not reject null, so null is skipped here. An object detached during this
        // pass is still in the copy and must stay alive until the pass ends.
        if (renderable)
            renderable->Render();
    }
    for (GWindow* child : std::vector<GWindow*>(children_)) {
        if (!child)
            continue;
        // GetRenderables returns by value, so this list too may change while it is drawn.
        for (GWindowAble* renderable : child->GetRenderables()) {
            if (renderable)
                renderable->Render();
        }
    }
    return true;
}
