/*
 * Runs the bull editing screen: BuildScreen makes the widgets and finds two blend nodes,
 * OnScreenReady restores a committed bull, and OnWidgetEvent turns button events into weights,
 * levels, skin and quality. Weights are held twice, in the node behind the preview and in a list
 * that accept stores; SetHornWeight and SetBuildWeight change both together. A group's weightIndex
 * must follow its level, because the group's slider writes to that horn weight. The set-up is not
 * written before accept.
 */
#include "game/frontend/GBullDirector.h"

#include <algorithm>

#include "engine/render/j4BlendMesh.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIWidgetFactory.h"

namespace {

constexpr std::int32_t kSkins = 29;
constexpr float kHornMaximum = 1.5f;
constexpr float kSteps = 8.0f;

// Node names of one horn group: the first three belong to the shape choice, the last three to the
// strength slider. The rows of kGroupNodes must stay in HornGroup order, because BuildScreen pairs
// them with groups by index.
struct GroupNodes {
    const char* label;
    const char* up;
    const char* down;
    const char* slider;
    const char* sliderUp;
    const char* sliderDown;
};

// Direction, size, opening, special.
constexpr GroupNodes kGroupNodes[4] = {
    {"LBL_GRP_01_DIRECTION\xC7" "SETLINK_SLD_GRP_02_DIR", "BTN_GRP_01_UP1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_UP",
     "BTN_GRP_01_DOWN1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_DOWN", "SLD_GRP_02_DIR\xC7" "SETLINK_BLL_GRP_09_BULL",
     "BTN_GRP_02_UP2\xC7" "SLIDEUP_SLD_GRP_02_DIR", "BTN_GRP_02_DOWN2\xC7" "SLIDEDOWN_SLD_GRP_02_DIR"},
    {"LBL_GRP_03_SIZE\xC7" "SETLINK_SLD_GRP_04_SZ", "BTN_GRP_03_UP3\xC7" "SWPTEX_LBL_GRP_03_SIZE_UP",
     "BTN_GRP_03_DOWN3\xC7" "SWPTEX_LBL_GRP_03_SIZE_DOWN", "SLD_GRP_04_SZ\xC7" "SETLINK_BLL_GRP_09_BULL",
     "BTN_GRP_04_UP4\xC7" "SLIDEUP_SLD_GRP_04_SZ", "BTN_GRP_04_DOWN4\xC7" "SLIDEDOWN_SLD_GRP_04_SZ"},
    {"LBL_GRP_05_OPENING\xC7" "SETLINK_SLD_GRP_06_OPEN", "BTN_GRP_05_UP5\xC7" "SWPTEX_LBL_GRP_05_OPENING_UP",
     "BTN_GRP_05_DOWN5\xC7" "SWPTEX_LBL_GRP_05_OPENING_DOWN", "SLD_GRP_06_OPEN\xC7" "SETLINK_BLL_GRP_09_BULL",
     "BTN_GRP_06_UP6\xC7" "SLIDEUP_SLD_GRP_06_OPEN", "BTN_GRP_06_DOWN6\xC7" "SLIDEDOWN_SLD_GRP_06_OPEN"},
    {"LBL_GRP_07_SPECIAL\xC7" "SETLINK_SLD_GRP_08_SPC", "BTN_GRP_07_UP7\xC7" "SWPTEX_LBL_GRP_07_SPECIAL_UP",
     "BTN_GRP_07_DOWN7\xC7" "SWPTEX_LBL_GRP_07_SPECIAL_DOWN", "SLD_GRP_08_SPC\xC7" "SETLINK_BLL_GRP_09_BULL",
     "BTN_GRP_08_UP8\xC7" "SLIDEUP_SLD_GRP_08_SPC", "BTN_GRP_08_DOWN8\xC7" "SLIDEDOWN_SLD_GRP_08_SPC"},
};

// Null and a node of another type both come back as null, so BuildScreen needs a single test for a
// missing or unsuitable node.
j4BlendMesh* AsBlend(j4Base* node)
{
    return node && node->IsA(j4TypeBlendMesh) ? static_cast<j4BlendMesh*>(node) : nullptr;
}

// Returns a copy, so later changes to the node do not reach it. A node without weights gives an
// empty list, and the setters then ignore every index.
std::vector<float> Weights(const j4BlendMesh* node)
{
    if (!node || !node->WeightArray) {
        return {};
    }
    return std::vector<float>(node->WeightArray, node->WeightArray + node->WeightCount());
}

// Writes as many of the values as the node holds.
void WriteWeights(j4BlendMesh* node, const std::vector<float>& values)
{
    if (!node || !node->WeightArray) {
        return;
    }
    // The smaller count bounds both sides: a longer record loses its tail, and a shorter one
    // leaves the node's remaining weights as they were.
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(node->WeightCount()));
    std::copy_n(values.begin(), n, node->WeightArray);
}

bool Is(GWidget* widget, const std::unique_ptr<GUIButton>& button)
{
    // The first test keeps a button that was never built from matching a null widget.
    return button && widget == button.get();
}

}  // namespace

// Direction levels 0 to 3 give weights 2, 1, 0 and 3, with other levels clamped first. The
// remaining groups have two shapes, and any level but 1 counts as level 0: size gives 6 for level
// 1 and 7 otherwise. ResetShapeGroup holds the same numbers as ranges, so the two must change
// together.
std::int32_t GBullDirector::WeightIndex(int group, std::int32_t level)
{
    switch (group) {
    case kDirection: {
        constexpr std::int32_t kDirectionWeights[4] = {2, 1, 0, 3};
        return kDirectionWeights[std::clamp(level, 0, 3)];
    }
    case kSize:
        return level == 1 ? 6 : 7;
    case kOpening:
        return level == 1 ? 4 : 5;
    default:
        return level == 1 ? 9 : 8;
    }
}

// The value 0.5 is the neutral build with both weights at 0, and each half of the slider drives
// one weight from 0 to 1. For example, 0.75 gives heavy 0.5 and thin 0, while 0.25 gives heavy 0
// and thin 0.5.
void GBullDirector::BuildWeights(float value, float& heavy, float& thin)
{
    if (value > 0.5f) {
        heavy = 2.0f * value - 1.0f;
        thin = 0.0f;
    } else {
        heavy = 0.0f;
        thin = 1.0f - 2.0f * value;
    }
}

bool GBullDirector::BuildScreen()
{
    GUIWidgetFactory& f = Factory();
    LoadScreen(24);
    if (!Keep(background, f.CreateAnimationEffect("FONDO_CHARACTER", "Clip00", this))) {
        return false;
    }
    background->GetModel()->StartClip("Clip00", true);
    if (!Keep(preview, f.Create3DView("Bull_Surface", "Bull_Character", "BLL_GRP_09_BULL", "Collision_Box", this,
                                      kSkins))) {
        return false;
    }
    // The lists start as copies of the weights already in the nodes, so accepting without touching
    // a slider stores those values.
    hornNode_ = AsBlend(f.FindNode("Cuernos_Config_206"));
    hornWeights_ = Weights(hornNode_);
    buildNode_ = AsBlend(f.FindNode("Complexion_1436"));
    buildWeights_ = Weights(buildNode_);
    // The message names a single node; when both are missing it is the horn node.
    if (!hornNode_ || !buildNode_) {
        return Fail(std::string("check blend node: ") + (hornNode_ ? "Complexion_1436" : "Cuernos_Config_206"));
    }
    // These are the weights of level 0 in each group, the same that WeightIndex(g, 0) returns, and
    // they match the initial level of Group.
    const std::int32_t startIndex[4] = {2, 7, 5, 8};
    for (int g = 0; g < 4; ++g) {
        Group& group = groups[g];
        const GroupNodes& n = kGroupNodes[g];
        group.weightIndex = startIndex[g];
        if (!Keep(group.label, f.CreateLabel(n.label, this, 3)) || !Keep(group.up, f.CreateButton(n.up, this)) ||
            !Keep(group.down, f.CreateButton(n.down, this)) ||
            !Keep(group.slider, f.CreateSlider(n.slider, this, kHornMaximum, 0.0f, kSteps))) {
            return false;
        }
        group.slider->SetValue(0.0f);
        if (!Keep(group.sliderUp, f.CreateButton(n.sliderUp, this)) ||
            !Keep(group.sliderDown, f.CreateButton(n.sliderDown, this))) {
            return false;
        }
    }
    if (!Keep(decoration, f.CreateLabel("pPlane1", this, 3)) ||
        !Keep(build, f.CreateSlider("BTN_GRP_10_CORP1", this, 1.0f, 0.0f, kSteps))) {
        return false;
    }
    // The middle is the neutral build. Only the slider is set here; the node keeps its own weights
    // until the slider is stepped or a committed bull is restored.
    build->SetValue(0.5f);
    // The chain stops at the first widget that cannot be kept. The skin names are split after \xE1
    // because a hex escape takes in every hex digit that follows, and the B of BLL is one.
    return Keep(buildRight, f.CreateButton("BTN_GRP_10_RIGHT", this)) &&
           Keep(buildLeft, f.CreateButton("BTN_GRP_10_LEFT", this)) &&
           Keep(qualityLabel, f.CreateLabel("pPlane2", this, 3)) &&
           Keep(qualityUp, f.CreateButton("pPlane4", this)) && Keep(qualityDown, f.CreateButton("pPlane3", this)) &&
           Keep(skinLabel, f.CreateLabel("LBL_GRP_11_SKIN", this, kSkins)) &&
           Keep(skinUp, f.CreateButton("BTN_GRP_11_UP11\xC7" "SWPTEX_LBL_GRP_11_SKIN_UP\xE1" "BLL_GRP_09_BULL_UP",
                                       this)) &&
           Keep(skinDown,
                f.CreateButton("BTN_GRP_11_DOWN11\xC7" "SWPTEX_LBL_GRP_11_SKIN_DOWN\xE1" "BLL_GRP_09_BULL_DOWN", this)) &&
           Keep(accept, f.CreateButton("BTN_OK\xC7" "LOAD_002", this)) &&
           Keep(back, f.CreateButton("BTN_BACK\xC7" "LOAD_001", this));
}

void GBullDirector::OnScreenReady()
{
    // With no committed bull the widgets stay as BuildScreen left them.
    if (!setup_ || !setup_->bullChanged) {
        return;
    }
    const GSetupBull& bull = setup_->bulls[GGameSetup::kCommitted];
    WriteWeights(hornNode_, bull.hornWeights);
    // The list is read back from the node rather than copied from the record, so it holds what the
    // node really took, including weights that a short record did not cover.
    hornWeights_ = Weights(hornNode_);
    WriteWeights(buildNode_, bull.complexion);
    const float heavy = bull.complexion.size() > 0 ? bull.complexion[0] : 0.0f;
    const float thin = bull.complexion.size() > 1 ? bull.complexion[1] : 0.0f;
    // This is the inverse of BuildWeights: thin 0.5 gives 0.25, heavy 0.5 gives 0.75, and both at
    // 0 give the middle. Thin is looked at first, so it wins if a record has both.
    build->SetValue(thin > 0.0f ? 0.5f * (1.0f - thin) : 0.5f * (1.0f + heavy));
    buildWeights_ = Weights(buildNode_);
    skin_ = std::clamp(bull.skinIndex, 0, kSkins - 1);
    skinLabel->SetState(skin_, true);
    preview->SetState(skin_, true);
    quality_ = std::clamp(bull.quality, 0, 2);
    qualityLabel->SetState(quality_, true);
    const std::pair<std::int32_t, float> pairs[4] = {{bull.directionLevel, bull.directionValue},
                                                      {bull.sizeLevel, bull.sizeValue},
                                                      {bull.openingLevel, bull.openingValue},
                                                      {bull.specialLevel, bull.specialValue}};
    for (int g = 0; g < 4; ++g) {
        Group& group = groups[g];
        // Setting the slider writes no weight here; the horn weights already came from the record
        // above.
        group.slider->SetValue(pairs[g].second);
        // Direction has four levels and the other groups two. The clamp keeps the level within
        // what the label and the stepping in OnWidgetEvent expect.
        group.level = std::clamp(pairs[g].first, 0, g == kDirection ? 3 : 1);
        group.label->SetState(group.level, true);
        group.weightIndex = WeightIndex(g, group.level);
    }
}

// Passes the event to the widgets one after another in a fixed order, the preview first. The loop
// does not stop when a widget reacts, and widgets that were not built are skipped.
void GBullDirector::ProcessInput(const GEvent& event)
{
    std::vector<GWidget*> order = {preview.get()};
    for (const Group& g : groups) {
        order.insert(order.end(), {g.up.get(), g.down.get(), g.sliderUp.get(), g.sliderDown.get()});
    }
    order.insert(order.end(), {buildRight.get(), buildLeft.get(), skinUp.get(), skinDown.get(), qualityUp.get(),
                               qualityDown.get(), accept.get(), back.get()});
    for (GWidget* widget : order) {
        if (widget) {
            widget->ProcessInput(&event);
        }
    }
}

// The list decides which indices exist, and one outside it changes nothing. The node's array has
// its own length check, because the list is a separate copy and its size alone does not bound the
// array.
void GBullDirector::SetHornWeight(std::int32_t index, float value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= hornWeights_.size()) {
        return;
    }
    hornWeights_[static_cast<std::size_t>(index)] = value;
    if (hornNode_ && hornNode_->WeightArray && index < hornNode_->WeightCount()) {
        hornNode_->WeightArray[index] = value;
    }
}

// Keeps the build list and node in step under the same two checks as SetHornWeight. Index 0 is
// heavy and 1 is thin.
void GBullDirector::SetBuildWeight(std::int32_t index, float value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= buildWeights_.size()) {
        return;
    }
    buildWeights_[static_cast<std::size_t>(index)] = value;
    if (buildNode_ && buildNode_->WeightArray && index < buildNode_->WeightCount()) {
        buildNode_->WeightArray[index] = value;
    }
}

// Both weights are written on every step, so crossing the middle clears the side left behind:
// going from 0.6 to 0.4 turns heavy 0.2 into heavy 0 and thin 0.2.
void GBullDirector::ApplyBuildSlider()
{
    float heavy = 0.0f;
    float thin = 0.0f;
    BuildWeights(build->GetValue(), heavy, thin);
    SetBuildWeight(0, heavy);
    SetBuildWeight(1, thin);
}

// Finds the group from the index and clears its whole range, not just the one weight, so no
// earlier shape stays mixed into the next. Index 5, for instance, clears 4 and 5 and the opening
// slider. An index outside 0 to 9 belongs to no group and changes nothing.
void GBullDirector::ResetShapeGroup(std::int32_t weightIndex)
{
    int group = -1;
    std::int32_t first = 0;
    std::int32_t last = -1;
    if (weightIndex >= 0 && weightIndex <= 3) {
        group = kDirection, first = 0, last = 3;
    } else if (weightIndex == 4 || weightIndex == 5) {
        group = kOpening, first = 4, last = 5;
    } else if (weightIndex == 6 || weightIndex == 7) {
        group = kSize, first = 6, last = 7;
    } else if (weightIndex == 8 || weightIndex == 9) {
        group = kSpecial, first = 8, last = 9;
    }
    if (group < 0) {
        return;
    }
    for (std::int32_t i = first; i <= last; ++i) {
        SetHornWeight(i, 0.0f);
    }
    groups[group].slider->SetValue(0.0f);
}

void GBullDirector::OnWidgetEvent(GWidget* widget)
{
    // Without a set-up every button is ignored, back included, since the code below uses setup_
    // unchecked.
    if (!widget || widget->state != 2 || !setup_) {
        return;
    }
    // Leaving this way skips Commit, so changes made on this screen are dropped.
    if (Is(widget, back)) {
        SetLastScreen(24);
        SendAction(UIA_LOAD_SCREEN, 19);
        return;
    }
    if (Is(widget, accept)) {
        SetLastScreen(24);
        GSetupBull& edited = setup_->bulls[GGameSetup::kEdited];
        // skinFile_ is filled only by a skin change on this screen. When it is empty the file
        // comes from the committed bull, or from the default record if none was committed, and so
        // agrees with an untouched skin.
        if (!skinFile_.empty()) {
            edited.skinFile = skinFile_;
        } else {
            edited.skinFile = setup_->GetBullRecordString(setup_->bullChanged ? GGameSetup::kCommitted
                                                                              : GGameSetup::kDefault);
        }
        edited.skinIndex = skin_;
        edited.complexion = buildWeights_;
        edited.hornWeights = hornWeights_;
        edited.directionLevel = groups[kDirection].level;
        edited.directionValue = groups[kDirection].slider->GetValue();
        edited.sizeLevel = groups[kSize].level;
        edited.sizeValue = groups[kSize].slider->GetValue();
        edited.openingLevel = groups[kOpening].level;
        edited.openingValue = groups[kOpening].slider->GetValue();
        edited.specialLevel = groups[kSpecial].level;
        edited.specialValue = groups[kSpecial].slider->GetValue();
        edited.quality = qualityLabel->GetState();
        // Commit copies the edited record as it stands, so all its fields must be filled before
        // this call.
        setup_->Commit(GGameSetup::kBull);
        SendAction(UIA_LOAD_SCREEN, 19);
        return;
    }
    for (int g = 0; g < 4; ++g) {
        Group& group = groups[g];
        if (Is(widget, group.sliderUp) || Is(widget, group.sliderDown)) {
            group.slider->Step(Is(widget, group.sliderUp));
            // Only the weight of the shape now chosen takes the slider's value; the group's others
            // were cleared when the shape changed.
            SetHornWeight(group.weightIndex, group.slider->GetValue());
            return;
        }
        if (Is(widget, group.up) || Is(widget, group.down)) {
            // A new shape starts from zero strength: the group's weights and slider are cleared,
            // and nothing is written to the new weight until the slider is stepped.
            ResetShapeGroup(group.weightIndex);
            if (g == kDirection) {
                // Adding 3 modulo 4 is one step back without a negative remainder: from level 0,
                // up gives 3 and down gives 1.
                group.level = (group.level + (Is(widget, group.down) ? 1 : 3)) % 4;
            } else {
                // With two levels, up and down both simply switch to the other one.
                group.level = group.level == 0 ? 1 : 0;
            }
            group.label->SetState(group.level, true);
            group.weightIndex = WeightIndex(g, group.level);
            return;
        }
    }
    if (Is(widget, skinUp) || Is(widget, skinDown)) {
        // Adding kSkins - 1 steps back with wrap-around, so down from skin 0 gives 28.
        skin_ = (skin_ + (Is(widget, skinUp) ? 1 : kSkins - 1)) % kSkins;
        skinLabel->SetState(skin_, true);
        preview->SetState(skin_, true);
        preview->GetModel()->NextClip();
        // The name is asked for after the preview has changed state, so that it can follow the new
        // skin. The name "default" stands for the file that a fresh GSetupBull also starts with.
        const std::string texture = preview->GetModel()->GetTextureName();
        skinFile_ = texture == "default" ? std::string("T_NEGROZAINO.tga") : texture + ".tga";
    } else if (Is(widget, buildRight) || Is(widget, buildLeft)) {
        build->Step(Is(widget, buildRight));
        ApplyBuildSlider();
    } else if (Is(widget, qualityUp) || Is(widget, qualityDown)) {
        // Adding 2 modulo 3 is one step down, so 0 wraps to 2.
        quality_ = (quality_ + (Is(widget, qualityUp) ? 1 : 2)) % 3;
        qualityLabel->SetState(quality_, true);
    }
}
