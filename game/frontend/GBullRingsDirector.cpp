/*
 * Runs the bull-ring choice: a category, a ring in that category's list, and four information
 * labels that follow both. ShowList changes currentList_ and the visible list together, so the
 * arrows scroll and accept reads the list on show. RefreshRingLabels works from category_ and
 * ring_, which must be set before it is called. Accept fills the edited record, with a file name
 * made from the current list's texture name, and commits it.
 */
#include "game/frontend/GBullRingsDirector.h"

#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "platform/debug.h"

namespace {

constexpr const char* kCategoryWord[4] = {"MO_int_", "MO_pri_", "MO_sec_", "MO_ter_"};
constexpr const char* kDefaultStem[4] = {"MO_int_peru", "MO_pri_barcelona", "MO_sec_caceres", "MO_ter_ronda"};
// The number of rings in each category. kFirstInfo holds the running sums 0, 6, 13 and 18, and the
// total of 21 is the state count given to the information labels, so adding a ring means changing
// all three.
constexpr std::int32_t kListStates[4] = {6, 7, 5, 3};
constexpr const char* kListNodes[4] = {"BTN_GRP_01_NYMES", "BTN_GRP_01_NYMES1", "BTN_GRP_01_NYMES2",
                                       "BTN_GRP_01_NYMES3"};
constexpr const char* kInfoNodes[4] = {"LBL_PLAZAOVALO", "LBL_PLAZAOVALO1", "LBL_PLAZAOVALO2", "LBL_FICHA"};

// The C++ remainder keeps the sign of the left operand, so -1 % 4 is -1; adding 4 and taking the
// remainder again gives 3.
std::int32_t Wrap4(std::int32_t c)
{
    return (c % 4 + 4) % 4;
}

}  // namespace

bool GBullRingsDirector::BuildScreen()
{
    GUIWidgetFactory& f = Factory();
    LoadScreen(20);
    if (!Keep(background, f.CreateAnimationEffect("FONDO_CHARACTER", "Clip00", this))) {
        return false;
    }
    background->GetModel()->StartClip("Clip00", true);
    if (!Keep(categoryLabel, f.CreateLabel("BTN_CATEGORY", this, 4)) ||
        !Keep(left, f.CreateButton("BTN_LEFT", this)) || !Keep(right, f.CreateButton("BTN_RIGHT", this))) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!Keep(lists[i], f.CreateLabel(kListNodes[i], this, kListStates[i]))) {
            return false;
        }
    }
    if (!Keep(up, f.CreateButton("BTN_GRP_01_UPARROW\xC7" "SCROLLUP_LST_GRP_01_SREPLAY", this)) ||
        !Keep(down, f.CreateButton("BTN_GRP_01_DOWNARROW\xC7" "SCROLLDOWN_LST_GRP_01_SREPLAY", this))) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!Keep(info[i], f.CreateLabel(kInfoNodes[i], this, 21))) {
            return false;
        }
    }
    if (!Keep(accept, f.CreateButton("BTN_OK\xC7" "LOAD_002", this)) ||
        !Keep(back, f.CreateButton("BTN_BACK\xC7" "LOAD_001", this))) {
        return false;
    }
    currentList_ = lists[0].get();
    // The four lists share one place on the screen: only the current one
    // shows.
    for (int i = 1; i < 4; ++i) {
        lists[i]->SetVisible(false);
    }
    return true;
}

// Hides the old list before showing the new one, so the call also works when both are the same
// list.
void GBullRingsDirector::ShowList(std::int32_t c)
{
    if (currentList_) {
        currentList_->SetVisible(false);
    }
    currentList_ = lists[Wrap4(c)].get();
    currentList_->SetVisible(true);
}

void GBullRingsDirector::OnScreenReady()
{
    if (!setup_) {
        return;
    }
    if (setup_->bullringChanged) {
        const GSetupBullring& committed = setup_->bullrings[GGameSetup::kCommitted];
        category_ = Wrap4(committed.category);
        categoryLabel->SetState(category_, true);
        ShowList(category_);
        const std::int32_t last = currentList_->GetModel()->GetStateCount() - 1;
        // A stored index that the list does not have falls back to the first ring.
        ring_ = committed.ringIndex < 0 || committed.ringIndex > last ? 0 : committed.ringIndex;
        currentList_->SetState(ring_, true);
        RefreshRingLabels();
    } else if (setup_->gameMode == 1) {
        categoryLabel->SetState(1, true);
        // The step forward relies on category_ still being 0: it moves to 1, shows that list and
        // refreshes the labels.
        StepCategory(true);
    } else if (setup_->gameMode == 2) {
        categoryLabel->SetState(0, true);
    }
}

void GBullRingsDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {accept.get(), back.get(), left.get(), right.get(), up.get(), down.get()});
}

void GBullRingsDirector::StepCategory(bool forward)
{
    category_ = Wrap4(category_ + (forward ? 1 : -1));
    categoryLabel->SetState(category_, true);
    ShowList(category_);
    currentList_->SetState(0, true);
    ring_ = 0;
    RefreshRingLabels();
}

void GBullRingsDirector::RefreshRingLabels()
{
    for (const auto& label : info) {
        // The information states run through all categories in one sequence: ring 3 of category 2
        // is state 3 + 13 = 16.
        label->SetState(ring_ + kFirstInfo[category_], true);
    }
}

// In category 1 a texture named "T_madrid" gives "MO_pri_madrid.grf", and "default" gives
// "MO_pri_barcelona.grf". The length is tested before substr(2), which throws for a name shorter
// than two bytes and leaves an empty stem for one of exactly two.
std::string GBullRingsDirector::RingFileName(std::int32_t category, const std::string& textureName)
{
    const std::int32_t c = Wrap4(category);
    std::string stem;
    if (textureName == "default") {
        stem = kDefaultStem[c];
    } else if (textureName.size() <= 2) {
        plat::DebugPrintf("GBullRingsDirector: \"%s\" names no ring\n", textureName.c_str());
        stem = kDefaultStem[c];
    } else {
        stem = kCategoryWord[c] + textureName.substr(2);
    }
    return stem + ".grf";
}

std::string GBullRingsDirector::BuildRingFileName() const
{
    return RingFileName(category_, currentList_ ? currentList_->GetTextureName() : std::string("default"));
}

void GBullRingsDirector::OnWidgetEvent(GWidget* widget)
{
    if (!widget || widget->state != 2 || !setup_) {
        return;
    }
    const std::int32_t mode = setup_->gameMode;
    if (widget == back.get()) {
        SetLastScreen(20);
        SendAction(UIA_LOAD_SCREEN, 19);
    } else if (widget == accept.get()) {
        SetLastScreen(20);
        GSetupBullring& edited = setup_->bullrings[GGameSetup::kEdited];
        edited.category = categoryLabel->GetState();
        edited.ringIndex = currentList_->GetState();
        edited.infoState = info[0]->GetState();
        edited.file = BuildRingFileName();
        setup_->Commit(GGameSetup::kBullring);
        SendAction(UIA_LOAD_SCREEN, 19);
    } else if (widget == right.get()) {
        // Extra steps pass over the categories the mode does not offer. In mode 2, right from 1
        // runs through 2 and 3 to 0; in mode 1, right from 3 runs through 0 to 1.
        const int steps = mode == 2 && category_ == 1 ? 3 : mode == 1 && category_ == 3 ? 2 : 1;
        for (int i = 0; i < steps; ++i) {
            StepCategory(true);
        }
    } else if (widget == left.get()) {
        // The mirror of the case above: in mode 2, left from 0 runs through 3 and 2 to 1; in mode
        // 1, left from 1 runs through 0 to 3.
        const int steps = mode == 2 && category_ == 0 ? 3 : mode == 1 && category_ == 1 ? 2 : 1;
        for (int i = 0; i < steps; ++i) {
            StepCategory(false);
        }
    } else if (widget == up.get() || widget == down.get()) {
        const std::int32_t last = currentList_->GetModel()->GetStateCount() - 1;
        // Up raises the index and down lowers it, and both wrap: up from the last ring gives 0,
        // down from 0 gives the last.
        ring_ += widget == up.get() ? 1 : -1;
        if (ring_ > last) {
            ring_ = 0;
        } else if (ring_ < 0) {
            ring_ = last;
        }
        currentList_->SetState(ring_, true);
        RefreshRingLabels();
    }
}
