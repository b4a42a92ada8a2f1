/*
 * Drives a GUserNameDirector on screen 7 with button presses, mouse events and key events, then
 * checks what it shows and what it leaves behind. Each test builds its own ChoiceRig and gets the
 * director from Open, whose second argument selects the kind of game being set up. A press on a
 * look button moves an index, which feeds the label, the blend weights and the picture; accepting
 * carries the result into the torero records of the rig's GGameSetup and sends an action to the
 * rig's log. Text put in by RefreshText reaches the accept button with the next input event, so
 * tests call Tick between changing a name and pressing accept.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/j4BlendMesh.h"
#include "framework/GImage.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/records/GUserGameData.h"
#include "gamedata/LookPacks.h"
#include "tests/game/frontend/ChoiceRig.h"
#include "tests/game/frontend/WidgetRig.h"

namespace {

using namespace frontendtest;
using D = GUserNameDirector;
using gamedata::LookColour;
using gamedata::LookPack;

// Looks a widget up by name on screen 7 so that clicks follow the screen data instead of fixed
// coordinates. The first widget with the name wins.
gamedata::GuiRect RectOf(const std::string& name)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(7).widgets) {
        if (widget.name == name) {
            return widget.rect;
        }
    }
    // A missing name fails the test without stopping it: the caller goes on with an empty
    // rectangle, so later expectations may fail as a consequence of this one.
    ADD_FAILURE() << "no widget " << name;
    return {};
}

// Any input event: the director then refreshes its accept button.
void Tick(D& d)
{
    // The point (1, 1) matters little here; the event is sent for the refresh that follows it.
    d.ProcessInput(MouseAction("GUI_MOUSE", 1.0f, 1.0f).Event());
}

// Sends a real left click at the widget's place, so it passes through the director's input
// handling, unlike Press, which is handed the button itself.
void Click(D& d, const char* node)
{
    d.ProcessInput(MouseAction::At("GUI_MOUSE_LEFT", RectOf(node)).Event());
}

// There is no range check: the tests use weights 0 to 13.
float Weight(const D& d, int i)
{
    return d.GetBlendNode()->WeightArray[i];
}

// The colour of a layer blended over another as the image blend does it.
std::array<int, 3> Over(gamedata::LookRgba top, gamedata::LookRgba under)
{
    // The factor is 1/255, turning an alpha byte into 0 to 1. With alpha 128, a top value of 200
    // over 100 gives 200 * 0.502 + 100 * 0.498 = 150.2, which the cast cuts to 150.
    const float a = static_cast<float>(top.a) * 0.003921569f;
    auto mix = [&](std::uint8_t s, std::uint8_t u) {
        return static_cast<int>(static_cast<float>(s) * a + static_cast<float>(u) * (1.0f - a));
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

// Compares red, green and blue with a tolerance of 1, which absorbs a different rounding of the
// blend. The fourth byte is not compared.
void ExpectPixel(const GImage& image, int x, int y, std::array<int, 3> rgb)
{
    // Rows follow each other without padding, four bytes a pixel: (255, 99) in a 256 wide image is
    // at (99 * 256 + 255) * 4 = 102396. Callers must have checked the size and the pixel format
    // first.
    const std::uint8_t* p = image.GetPixels() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 4;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p[k], rgb[k], 1) << "(" << x << ", " << y << ") channel " << k;
    }
}

// Starts each look at an index next to a wrap or of special interest, presses one button once, and
// compares index, label, weights, clip and picture.
TEST(ToreroLooks, EachButtonStepsItsLookWithWrapAroundAndSetsItsWeights)
{
    struct Case {
        D::Look look;
        int start;
        bool right;
        int index;
        std::vector<int> range;  // the look's weights
        int one;                 // the one of them at 1.0, -1 for none
    };
    // The rows fix the sizes and the weight mapping. Hair has 6 entries on weights 7 to 12, so
    // index 5 is weight 12. The 10 faces share 6 weights: index 7 gives 1 + 7 % 6 = 2 and index 9
    // gives 1 + 9 % 6 = 4. Body 0 sets no weight, 1 sets weight 0 and 2 sets weight 13. The suit
    // has 49 entries and the adorning 4, neither with weights.
    const Case kCases[] = {
        {D::kHair, 5, true, 0, {7, 8, 9, 10, 11, 12}, 7},
        {D::kHair, 0, false, 5, {7, 8, 9, 10, 11, 12}, 12},
        {D::kFace, 6, true, 7, {1, 2, 3, 4, 5, 6}, 2},
        {D::kFace, 0, false, 9, {1, 2, 3, 4, 5, 6}, 4},
        {D::kBody, 2, false, 0, {0, 13}, -1},  // the body's left button steps forward
        {D::kBody, 0, true, 2, {0, 13}, 13},
        {D::kBody, 0, false, 1, {0, 13}, 0},
        {D::kSuitBase, 0, false, 48, {}, -1},
        {D::kAdorning, 3, true, 0, {}, -1},
    };
    ChoiceRig rig;
    for (const Case& c : kCases) {
        SCOPED_TRACE("look " + std::to_string(c.look) + " from " + std::to_string(c.start));
        auto* d = rig.Open<D>(7, 1);
        ASSERT_NE(d, nullptr);
        // Seeded with a value that is neither 0 nor 1, so a weight the press fails to write shows
        // up.
        for (int w : c.range) {
            d->GetBlendNode()->WeightArray[w] = 0.5f;
        }
        // Read before the press, since only a change of clip is checked and not which clip comes
        // next.
        const int clip = d->preview->GetModel()->GetCurrentClip();
        // Set directly, which leaves label and weights behind; the press has to bring them in line
        // with the new index.
        d->looks[c.look].index = c.start;
        Press(c.right ? d->looks[c.look].right.get() : d->looks[c.look].left.get());
        EXPECT_EQ(d->looks[c.look].index, c.index);
        EXPECT_EQ(d->looks[c.look].label->GetState(), c.index);
        for (int w : c.range) {
            EXPECT_FLOAT_EQ(Weight(*d, w), w == c.one ? 1.0f : 0.0f) << "weight " << w;
        }
        // Of these looks, the suit base alone moves the preview on to another clip.
        const bool nextClip = c.look == D::kSuitBase;
        EXPECT_EQ(d->preview->GetModel()->GetCurrentClip() != clip, nextClip);
        // The body has no texture: no picture for it.
        EXPECT_EQ(d->GetPicture()->GetPixels() != nullptr, c.look != D::kBody);
    }
}

// Gives the four textured looks distinct indices, so that a picture built from the wrong pack or
// entry would show the wrong colour.
TEST(ToreroLooks, ThePictureLayersHairOverFaceAndAdorningOverSuitWithTheFaceAtRow156)
{
    ChoiceRig rig;
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    d->looks[D::kHair].index = 2;
    d->looks[D::kFace].index = 3;
    d->looks[D::kSuitBase].index = 40;
    d->looks[D::kAdorning].index = 1;
    // The preview was never drawn: nothing to upload into, but the picture
    // is made.
    EXPECT_FALSE(d->ApplyLooks());
    const GImage& picture = *d->GetPicture();
    ASSERT_EQ(picture.GetWidth(), 256);
    ASSERT_EQ(picture.GetHeight(), 256);
    ASSERT_EQ(picture.GetBytesPerPixel(), 4u);
    // ApplyLooks leaves the picture without mipmaps; the record stored on accepting has them.
    EXPECT_TRUE(picture.GetMipmaps().Empty());
    // Each half of the picture is one flat colour per look, so a single blended value describes
    // the whole head area and another the whole suit area.
    const auto head = Over(LookColour(LookPack::Hair, 2), LookColour(LookPack::Face, 3));
    const auto suit = Over(LookColour(LookPack::Adorning, 1), LookColour(LookPack::Suit, 40));
    // Rows 156 to 255 of the suit texture, flipped: rows 0 to 99.
    for (int y : {0, 50, 99}) {
        // Both edge columns are sampled to show that the head area spans the full width. Row 99 is
        // its last row.
        ExpectPixel(picture, 0, y, head);
        ExpectPixel(picture, 255, y, head);
    }
    // Row 100 is the first one below the head area, so together with row 99 it pins the border
    // exactly.
    for (int y : {100, 200, 255}) {
        ExpectPixel(picture, 128, y, suit);
    }
}

TEST(ToreroLooks, WithoutTheFacePackNoLookChangesThePicture)
{
    testkit::TempDir dir;
    // A private copy is needed because a file is removed from it; the shared screens stay whole
    // for other tests.
    std::filesystem::copy(SharedScreens() / "Data", dir.Path() / "Data", std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir.Path() / "Data" / "BitMaps" / "dt_face.grf");
    ChoiceRig rig;
    // The rig must be pointed at the reduced copy before Open, so that the director is built on
    // it.
    UseScreens(*rig.ui, dir.Path());
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    Press(d->looks[D::kHair].right.get());
    // The suit does not use the face pack, yet its press yields no picture either: one missing
    // pack stops the whole picture.
    Press(d->looks[D::kSuitBase].right.get());
    EXPECT_FALSE(d->ApplyLooks());
    EXPECT_EQ(d->GetPicture()->GetPixels(), nullptr);
    // The indices and weights change all the same.
    EXPECT_EQ(d->looks[D::kHair].index, 1);
    // Hair index 1 maps to weight 7 + 1 = 8.
    EXPECT_FLOAT_EQ(Weight(*d, 8), 1.0f);
    EXPECT_EQ(d->looks[D::kSuitBase].index, 1);
}

TEST(ToreroScreen, OnlyANameThatCanBeASaveFileIsAccepted)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    // Empty names, dots, both slashes and control characters are refused; 16 letters and a byte
    // above 0x7F pass. The literal with \x01 is split because "\x01b" would be read as the single
    // character 0x1B.
    const Case kCases[] = {
        {"", false},    {"..", false},   {"a\\b", false}, {"a/b", false}, {"A.B", false},
        {"\x01" "b", false},             {"ABCDEFGHIJKLMNOP", true},      {"Ana", true},
        {"Ni\xF1o", true},
    };
    ChoiceRig rig;
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    for (const Case& c : kCases) {
        EXPECT_EQ(D::IsAcceptableName(c.name), c.accepted) << c.name;
        d->nameField->RefreshText(c.name);
        // Without this event the button would still reflect the previous name.
        Tick(*d);
        EXPECT_EQ(d->accept->IsVisible(), c.accepted) << c.name;
        EXPECT_EQ(d->accept->IsEnabled(), c.accepted) << c.name;
        Press(d->accept.get());
        // A press of the hidden button is no accept either.
        EXPECT_EQ(rig.GetSetup().toreroChanged, c.accepted ? 1 : 0) << c.name;
        // The rig is shared by the rows, so the counter is cleared to let the next row count from
        // zero.
        rig.GetSetup().toreroChanged = 0;
    }
}

// The first accept stores player 1 in the edited record and resets the screen; the second one
// commits both toreros together and sends the single action.
TEST(ToreroScreen, ManoAManoSetsUpBothPlayersBeforeCommitting)
{
    ChoiceRig rig;
    GGameSetup& s = rig.GetSetup();
    // Set to another screen, so the 7 found after the first accept must have been written by it.
    s.lastScreen = 2;
    auto* d = rig.Open<D>(7, 4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField->GetText(), "Rirezi 1");
    EXPECT_EQ(d->nicknameField->GetText(), "");
    EXPECT_TRUE(d->playerIndicator->IsVisible());
    EXPECT_EQ(d->playerIndicator->GetState(), 0);
    // Two presses take the hair from 0 to 2, which is weight 7 + 2 = 9 in the stored looks.
    Press(d->looks[D::kHair].right.get(), 2);
    Tick(*d);
    // Clicked, so that the rest of the event reaches the new name fields.
    Click(*d, "BTN_OK\xC7" "LOAD_002");
    // Player 1 stored, nothing committed; the screen turns to player 2.
    const GSetupTorero& first = s.toreros[GGameSetup::kEdited];
    EXPECT_EQ(first.name, "Rirezi 1");
    EXPECT_EQ(first.hair, 2);
    EXPECT_FLOAT_EQ(first.looks[9], 1.0f);
    ASSERT_NE(first.picture, nullptr);
    EXPECT_FALSE(first.picture->GetMipmaps().Empty());
    EXPECT_EQ(s.toreroChanged, 0);
    EXPECT_TRUE(rig.log.actions.empty());
    EXPECT_EQ(s.lastScreen, 7);
    EXPECT_EQ(d->nameField->GetText(), "Rirezi 2");
    EXPECT_EQ(d->nicknameField->GetText(), "");
    EXPECT_EQ(d->playerIndicator->GetState(), 1);
    EXPECT_FALSE(d->back->IsVisible());
    EXPECT_FALSE(d->back->IsEnabled());
    for (const auto& look : d->looks) {
        EXPECT_EQ(look.index, 0);
        EXPECT_EQ(look.label->GetState(), 0);
    }
    // The reset clears the weights too. Index 0 alone does not tell their state: stepping the hair
    // round to 0 sets weight 7 to 1.0, while here it is 0.
    for (int w = 0; w < 14; ++w) {
        EXPECT_FLOAT_EQ(Weight(*d, w), 0.0f) << w;
    }
    ASSERT_NE(d->GetPicture(), nullptr);
    // With one shared picture, player 2's choices would overwrite the one already stored for
    // player 1.
    EXPECT_NE(d->GetPicture(), first.picture) << "player 2 has a picture of his own";

    Press(d->looks[D::kFace].right.get());
    Tick(*d);
    Press(d->accept.get());
    EXPECT_EQ(s.toreroChanged, 1);
    EXPECT_EQ(s.GetToreroName(GGameSetup::kCommitted), "Rirezi 1");
    // Player 2's records lie kPlayer2 places after player 1's, in the committed group as well.
    EXPECT_EQ(s.GetToreroName(GGameSetup::kCommitted + GGameSetup::kPlayer2), "Rirezi 2");
    EXPECT_EQ(s.toreros[GGameSetup::kCommitted + GGameSetup::kPlayer2].face, 1);
    EXPECT_EQ(s.toreros[GGameSetup::kCommitted].hair, 2);
    EXPECT_EQ(rig.log.actions, (std::vector<ActionLog::Sent>{{UIA_LOAD_SCREEN, 19}}));
}

// The preset fixes hair, face and body, leaves suit and adorning open, and locks the nickname
// while the name can still be edited.
TEST(ToreroScreen, TheCareerPresetsItsToreroAndStartsTheFight)
{
    ChoiceRig rig;
    GGameSetup& s = rig.GetSetup();
    auto* d = rig.Open<D>(7, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField->GetText(), "Rode Varrueco");
    EXPECT_EQ(d->nicknameField->GetText(), "El Mirlo");
    EXPECT_FALSE(d->nicknameField->IsEnabled());
    EXPECT_EQ(d->looks[D::kHair].index, 0);
    EXPECT_EQ(d->looks[D::kFace].index, 2);
    // Hair 0 is weight 7 and face 2 is weight 1 + 2 = 3, so presetting writes weights as a press
    // would.
    EXPECT_FLOAT_EQ(Weight(*d, 7), 1.0f);
    EXPECT_FLOAT_EQ(Weight(*d, 3), 1.0f);
    for (D::Look look : {D::kHair, D::kFace, D::kBody}) {
        EXPECT_FALSE(d->looks[look].left->IsVisible());
        EXPECT_FALSE(d->looks[look].right->IsEnabled());
    }
    EXPECT_TRUE(d->looks[D::kSuitBase].left->IsEnabled());
    EXPECT_TRUE(d->looks[D::kAdorning].right->IsVisible());
    EXPECT_TRUE(d->IsRefreshPending());
    Press(d->clear.get());
    EXPECT_EQ(d->nameField->GetText(), "");
    // Clearing empties the name but spares the locked nickname.
    EXPECT_EQ(d->nicknameField->GetText(), "El Mirlo");
    Tick(*d);
    EXPECT_FALSE(d->accept->IsVisible());
    d->nameField->RefreshText("Rode");
    Tick(*d);
    Press(d->accept.get());
    EXPECT_EQ(rig.log.actions, (std::vector<ActionLog::Sent>{{UIA_START_FIGHT, 0}}));
    EXPECT_EQ(s.GetToreroName(GGameSetup::kCommitted), "Rode");
    EXPECT_EQ(s.toreros[GGameSetup::kCommitted].face, 2);
}

// Accepts a torero with all five looks changed, opens the screen again on the same setup and
// expects the committed values back.
TEST(ToreroScreen, ANationalCorridaReopensOnTheCommittedTorero)
{
    ChoiceRig rig;
    GGameSetup& s = rig.GetSetup();
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    d->nameField->RefreshText("Ana");
    d->nicknameField->RefreshText("La Rubia");
    Press(d->looks[D::kHair].right.get(), 3);
    Press(d->looks[D::kFace].right.get(), 8);
    // The body's left button steps forward, so one press gives index 1.
    Press(d->looks[D::kBody].left.get());
    Press(d->looks[D::kSuitBase].right.get(), 5);
    Press(d->looks[D::kAdorning].right.get(), 2);
    Tick(*d);
    Press(d->accept.get());
    ASSERT_EQ(s.toreroChanged, 1);
    // Copied before the second Open, so the comparison is with what was accepted and not with
    // anything reopening might write.
    const GSetupTorero committed = s.toreros[GGameSetup::kCommitted];
    ASSERT_NE(committed.picture, nullptr);
    ASSERT_NE(committed.picture->GetPixels(), nullptr);

    d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nameField->GetText(), "Ana");
    EXPECT_EQ(d->nicknameField->GetText(), "La Rubia");
    // In the order of the look indices: hair, face, body, suit base, adorning.
    const std::int32_t indices[5] = {3, 8, 1, 5, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d->looks[i].index, indices[i]) << i;
        EXPECT_EQ(d->looks[i].label->GetState(), indices[i]) << i;
    }
    for (int w = 0; w < 14; ++w) {
        EXPECT_FLOAT_EQ(Weight(*d, w), committed.looks[w]) << w;
    }
    const GImage& picture = *d->GetPicture();
    ASSERT_NE(d->GetPicture(), committed.picture) << "a copy of the director's own";
    // Equal sizes must hold before the byte comparison, which takes its length from the director's
    // picture alone.
    ASSERT_EQ(picture.GetSize(), committed.picture->GetSize());
    EXPECT_TRUE(std::equal(picture.GetPixels(), picture.GetPixels() + picture.GetSize(),
                           committed.picture->GetPixels()));
    EXPECT_TRUE(d->IsRefreshPending());
    // No Tick came first: opening on an acceptable name shows the button at once.
    EXPECT_TRUE(d->accept->IsVisible());
}

// Changes name, hair and body and then leaves: the director drops its picture, and the six records
// still equal a default one.
TEST(ToreroScreen, BackLeavesTheRecordsAsTheyWere)
{
    ChoiceRig rig;
    GGameSetup& s = rig.GetSetup();
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    d->nameField->RefreshText("Ana");
    Press(d->looks[D::kHair].right.get());
    Press(d->looks[D::kBody].left.get());
    Press(d->back.get());
    EXPECT_EQ(rig.log.actions, (std::vector<ActionLog::Sent>{{UIA_LOAD_SCREEN, 2}}));
    EXPECT_EQ(s.lastScreen, 7);
    EXPECT_EQ(d->GetPicture(), nullptr);
    const GSetupTorero fresh;
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(s.toreros[r].name, fresh.name) << r;
        EXPECT_EQ(s.toreros[r].hair, 0) << r;
        EXPECT_EQ(s.toreros[r].looks, fresh.looks) << r;
        EXPECT_EQ(s.toreros[r].picture, nullptr) << r;
    }
    EXPECT_EQ(s.toreroChanged, 0);
}

// Walks the list up, down and round its ends while deleting from it, until it is empty and the
// buttons have nothing left to show.
TEST(ToreroScreen, SavedProfilesAreSteppedThroughAndDeleted)
{
    ChoiceRig rig;
    const std::string base = rig.system.folder;
    // The folder is made before the profiles are saved into it.
    std::filesystem::create_directories(rig.dir.Path() / "Score");
    for (const auto& [name, nickname] : {std::pair{"Ana", "La Rubia"}, {"Bea", "La Morena"}, {"Cruz", ""}}) {
        GUserGameData profile;
        ASSERT_TRUE(profile.Open(base, name, false));
        profile.SetNickname(nickname);
        ASSERT_TRUE(profile.Save());
    }
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    // Kept from before the deletions, so profiles[0] to profiles[2] go on naming the original
    // entries. Expectations use this list, not the names above, so they do not depend on the order
    // in which the files are found.
    const auto profiles = d->GetProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(d->GetProfileIndex(), 0);
    EXPECT_EQ(d->nameField->GetText(), profiles[0].first);
    EXPECT_EQ(d->nicknameField->GetText(), profiles[0].second);
    Press(d->profileUp.get(), 2);
    EXPECT_EQ(d->GetProfileIndex(), 2);
    EXPECT_EQ(d->nameField->GetText(), profiles[2].first);
    // A nickname that differs: no such profile.
    d->nicknameField->RefreshText("Otro");
    // Deleting needs name and nickname to match an entry, so this press leaves the list at three.
    Press(d->remove.get());
    ASSERT_EQ(d->GetProfiles().size(), 3u);
    d->nicknameField->RefreshText(profiles[2].second);
    Press(d->remove.get());
    ASSERT_EQ(d->GetProfiles().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(rig.dir.Path() / "Score" / (profiles[2].first + ".UGD")));
    EXPECT_EQ(d->nameField->GetText(), "");  // it was the last entry
    // The index stays at 2, now one past the two remaining entries, which is why the fields are
    // empty. The next step up wraps to entry 0.
    EXPECT_EQ(d->GetProfileIndex(), 2);
    Press(d->profileUp.get());
    EXPECT_EQ(d->nameField->GetText(), profiles[0].first);
    // Down from entry 0 wraps to the last one, now entry 1.
    Press(d->profileDown.get());
    EXPECT_EQ(d->nameField->GetText(), profiles[1].first);
    EXPECT_EQ(d->nicknameField->GetText(), profiles[1].second);
    // Deleting the first shows the one after it.
    Press(d->profileUp.get());
    Press(d->remove.get());
    EXPECT_EQ(d->nameField->GetText(), profiles[1].first);
    // With the first entry gone, the old profiles[1] is the only one left, and this press removes
    // it.
    Press(d->remove.get());
    EXPECT_TRUE(d->GetProfiles().empty());
    EXPECT_EQ(d->nameField->GetText(), "");
    EXPECT_EQ(d->nicknameField->GetText(), "");
    // Stepping through an empty list must leave the fields empty.
    Press(d->profileUp.get());
    Press(d->profileDown.get());
    EXPECT_EQ(d->nameField->GetText(), "");
}

// Field state 2 is the focused one and 0 the idle one; typed letters go to the field in state 2.
TEST(ToreroScreen, ClickingOneFieldTakesTheFocusFromTheOther)
{
    ChoiceRig rig;
    auto* d = rig.Open<D>(7, 1);
    ASSERT_NE(d, nullptr);
    Click(*d, "TXF_GRP_04_USERNAME");
    EXPECT_EQ(d->nameField->GetState(), 2);
    d->ProcessInput(KeyEvent({{"SHIFT_LEFT", 1}, {"A", 1}}).Event());
    // Shift stays down from the previous event until this one releases it, so the A comes out as a
    // capital and the N as a small letter.
    d->ProcessInput(KeyEvent({{"SHIFT_LEFT", 0}, {"N", 1}}).Event());
    d->ProcessInput(KeyEvent({{"A", 1}}).Event());
    EXPECT_EQ(d->nameField->GetText(), "Ana");
    Click(*d, "pPlane10");
    EXPECT_EQ(d->nicknameField->GetState(), 2);
    EXPECT_EQ(d->nameField->GetState(), 0);
    // The name staying "Ana" shows that the key reached the nickname field alone.
    d->ProcessInput(KeyEvent({{"B", 1}}).Event());
    EXPECT_EQ(d->nicknameField->GetText(), "b");
    EXPECT_EQ(d->nameField->GetText(), "Ana");
    Click(*d, "TXF_GRP_04_USERNAME");
    EXPECT_EQ(d->nameField->GetState(), 2);
    EXPECT_EQ(d->nicknameField->GetState(), 0);
}

}  // namespace
