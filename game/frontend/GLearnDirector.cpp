/*
 * Builds the catalogue's widgets, feeds them input and turns their presses into a new pass list, a
 * pass to learn or the way out. OnScreenReady blanks the rows and puts the starting category in
 * pending_; the next ProcessInput takes it out and announces it. From then on the category buttons
 * call Announce directly. category_ holds the last category shown and goes out with a chosen pass,
 * so that the receiver gets both the name and its list.
 */
#include "game/frontend/GLearnDirector.h"

#include <string>

#include "framework/GSoundManager.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/frontend/GUIWidgets.h"

namespace {

constexpr const char* kLeaveNode = "pPlane10";
constexpr const char* kCategoryNodes[LearnCatalogue::kCategoryCount] = {"pPlane1", "pPlane4", "pPlane5", "pPlane2",
                                                                        "pPlane3"};
constexpr const char* kArrowNodes[2] = {
    "BTN_GRP_01_UP1\xC7SWPTEX_LBL_GRP_01_DIRECTION_UP",
    "BTN_GRP_01_DOWN1\xC7SWPTEX_LBL_GRP_01_DIRECTION_DOWN",
};
// The voices stream from disk, loaded now, with volume and pan control.
constexpr std::uint32_t kVoiceControlMask = 6;

// A widget that was not built is skipped, so input may arrive even when BuildScreen stopped
// halfway.
void Pass(GWidget* widget, const GEvent& event)
{
    if (widget) {
        widget->ProcessInput(&event);
    }
}

}  // namespace

GLearnDirector::GLearnDirector(GGameSetup* setup, GUIContext* context, std::int32_t category)
    : GScreenDirector(setup, context), category_(category)
{
    // Without a context or a sound manager no voice is loaded; the other sound methods make the
    // same test.
    if (GSoundManager* sounds = context_ ? context_->soundManager : nullptr) {
        for (std::int32_t i = 0; i < LearnCatalogue::kVoiceCount; ++i) {
            sounds->LoadSound(LearnCatalogue::kFirstVoice + i, true, false, kVoiceControlMask);
        }
    }
}

GLearnDirector::~GLearnDirector()
{
    // Unloads the same five ids that the constructor loads, so the two loops must keep the same
    // range.
    if (GSoundManager* sounds = context_ ? context_->soundManager : nullptr) {
        for (std::int32_t i = 0; i < LearnCatalogue::kVoiceCount; ++i) {
            sounds->UnloadSound(LearnCatalogue::kFirstVoice + i);
        }
    }
}

bool GLearnDirector::BuildScreen()
{
    GUIWidgetFactory& factory = context_->Factory();
    factory.LoadScreen(kScreen);
    bool ok = true;
    // After the first failure ok stays false and the remaining calls create nothing, so no later
    // creation comes between the failure and GetError.
    auto make = [&](auto& out, auto&& create) {
        if (ok) {
            out = create();
            ok = out != nullptr;
        }
    };
    make(leave_, [&] { return factory.CreateButton(kLeaveNode, this); });
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        make(categories_[i], [&] { return factory.CreateButton(kCategoryNodes[i], this); });
    }
    for (std::size_t i = 0; i < arrows_.size(); ++i) {
        make(arrows_[i], [&] { return factory.CreateButton(kArrowNodes[i], this); });
        // A failed creation leaves the pointer null, hence the test before it is used.
        if (ok) {
            arrows_[i]->SetVisible(false);
            arrows_[i]->enabled = false;
        }
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        make(rows_[row],
             [&] { return factory.CreateTextField(("TXF_LST_GRP_01_SREPLAY_7_" + std::to_string(row)).c_str(), this); });
    }
    if (!ok) {
        return Fail(factory.GetError());
    }
    // All sixteen rows exist here, since a missing one would have returned above.
    for (auto& row : rows_) {
        row->editable = false;
        row->buttonMode = true;
    }
    return true;
}

void GLearnDirector::OnScreenReady()
{
    ClearPassList();
    // -1 means nothing pending, so a starting category of -1 would leave the rows blank and
    // silent.
    pending_ = category_;
}

void GLearnDirector::ClearPassList()
{
    for (auto& row : rows_) {
        if (row) {
            row->RefreshText(" ");
            row->enabled = true;
        }
    }
}

void GLearnDirector::ShowCategory(std::int32_t category)
{
    // Stored before the range test: an index outside 0..4 is kept while the rows stay as they
    // were.
    category_ = category;
    if (category < 0 || category >= LearnCatalogue::kCategoryCount) {
        return;
    }
    const auto names = LearnCatalogue::PassNames(category);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        GUITextField* row = rows_[i].get();
        if (!row) {
            continue;
        }
        // Vara has one name: row 0 shows "Picar" and is enabled, rows 1 to 15 are empty and
        // disabled. Capote has thirteen, so rows 13 to 15 get the single space.
        const bool filled = i < names.size();
        row->RefreshText(filled ? names[i] : LearnCatalogue::BlankRowText(category));
        row->enabled = filled;
    }
}

void GLearnDirector::StopCategoryVoices()
{
    GSoundManager* sounds = context_ ? context_->soundManager : nullptr;
    if (!sounds) {
        return;
    }
    for (std::int32_t i = 0; i < LearnCatalogue::kVoiceCount; ++i) {
        if (sounds->IsPlaying(LearnCatalogue::kFirstVoice + i)) {
            sounds->StopSound(LearnCatalogue::kFirstVoice + i);
        }
    }
}

void GLearnDirector::Announce(std::int32_t category)
{
    // An index outside 0..4 changes no row, yet the voice of category 0 is played for it.
    ShowCategory(category);
    // One voice at a time.
    StopCategoryVoices();
    if (GSoundManager* sounds = context_ ? context_->soundManager : nullptr) {
        sounds->PlaySound(GetCategoryVoice(category), 0, 0);
    }
}

void GLearnDirector::ProcessInput(const GEvent& event)
{
    for (auto& button : categories_) {
        Pass(button.get(), event);
    }
    Pass(leave_.get(), event);
    for (auto& arrow : arrows_) {
        Pass(arrow.get(), event);
    }
    for (auto& row : rows_) {
        Pass(row.get(), event);
    }
    if (pending_ != -1) {
        const std::int32_t category = pending_;
        // Cleared before the call, so that the starting category is announced once and not on each
        // event.
        pending_ = -1;
        Announce(category);
    }
}

void GLearnDirector::OnWidgetEvent(GWidget* widget)
{
    if (!widget || widget->state != 2) {
        return;
    }
    if (widget == leave_.get()) {
        setup_->lastScreen = kScreen;
        SendAction(UIA_LEAVE_FIGHT);
        return;
    }
    // The button's place in categories_ is the category number, which is why kCategoryNodes must
    // follow the catalogue's order.
    for (std::int32_t k = 0; k < LearnCatalogue::kCategoryCount; ++k) {
        if (widget == categories_[static_cast<std::size_t>(k)].get()) {
            Announce(k);
            return;
        }
    }
    for (auto& row : rows_) {
        if (widget == row.get()) {
            // A blank row holds no pass to learn.
            if (LearnCatalogue::IsBlankRow(row->GetText().c_str())) {
                return;
            }
            GUIActionEvent event(this, UIA_LEARN_PASS);
            // The list on show was filled by ShowCategory, which also set category_, so the number
            // matches the row's text.
            event.value = category_;
            event.text = row->GetText();
            SendEvent(event);
            return;
        }
    }
}
