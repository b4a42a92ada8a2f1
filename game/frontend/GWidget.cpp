/*
 * Holds what widgets have in common: an enabled gate in front of the subclass's OnEvent, and
 * helpers that OnEvent can use to decode an action, test the cursor against the model and play a
 * sound. Changes travel back through NotifyObserver to the director. Both the model and the
 * observer may be null, and the methods then skip the part that needs them.
 */
#include "game/frontend/GWidget.h"

#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUIContext.h"

GWidget::GWidget(std::unique_ptr<GUIWidgetModel> model, GScreenDirector* observer)
    : observer_(observer), model_(std::move(model))
{
}

GWidget::~GWidget() = default;

bool GWidget::ProcessInput(const GEvent* event)
{
    return event && enabled ? OnEvent(*event) : false;
}

void GWidget::NotifyObserver()
{
    if (observer_) {
        observer_->OnWidgetEvent(this);
    }
}

void GWidget::SetVisible(bool flag)
{
    visible = flag;
    if (model_) {
        model_->SetVisible(flag);
    }
}

void GWidget::SetState(std::int32_t index, bool show)
{
    if (index < 0) {
        state = 0;
    } else if (!model_ || index <= model_->GetStateCount()) {
        state = index;
    }
    // Runs for a rejected index too, which shows the kept state again.
    if (show && model_) {
        model_->ShowState(state);
    }
}

bool GWidget::ReadAction(const GEvent& event, std::string& action, GUICursor& cursor)
{
    if (event.GetId() != kEventInputAction) {
        return false;
    }
    const auto* logic = dynamic_cast<const GInputLogicEvent*>(&event);
    if (!logic || !logic->GetRule()) {
        return false;
    }
    const GInputCursor* mouse = logic->GetData().FindCursor("MOUSE");
    if (!mouse) {
        return false;
    }
    // Written only after the checks have passed, so a false return leaves the caller's action and
    // cursor untouched.
    action = logic->GetActionName();
    cursor.x = mouse->rawX;
    cursor.y = mouse->rawY;
    return true;
}

bool GWidget::Hit(const GUICursor& cursor) const
{
    const GUIContext* context = model_ ? model_->GetContext() : nullptr;
    if (!context) {
        return false;
    }
    return model_->Pick(cursor.x, cursor.y, context->screenWidth, context->screenHeight);
}

void GWidget::PlaySound(std::int32_t sound) const
{
    const GUIContext* context = model_ ? model_->GetContext() : nullptr;
    if (context && context->soundManager) {
        context->soundManager->PlayOneShot(sound, 1, 0);
    }
}
