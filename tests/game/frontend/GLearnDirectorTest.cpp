// The pass catalogue on the generated screen 18: the category given at
// opening shown on the first event, categories and their voices, rows and
// what they send, leaving, and the voices' life.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GSoundManager.h"
#include "framework/GSoundRender.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GLearnDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"
#include "testkit/FakePlatform.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/ScreenDriver.h"

namespace {

using frontendtest::Rig;
using screentest::ActionRecorder;
using screentest::Driver;

using Log = std::vector<std::string>;

// A voice that logs what is done with it by file name.
class VoiceBuffer : public GSoundBuffer {
public:
    // The log is held by reference and is written to again in the destructor, so it has to outlive
    // the voice.
    VoiceBuffer(std::string file, Log& log) : file_(std::move(file)), log_(log) { log_.push_back("load " + file_); }
    ~VoiceBuffer() override { log_.push_back("unload " + file_); }
    void Play(int) override
    {
        playing_ = true;
        log_.push_back("play " + file_);
    }
    void Stop() override
    {
        playing_ = false;
        log_.push_back("stop " + file_);
    }
    bool IsPlaying() override { return playing_; }
    void SetVolume(float) override {}
    float GetVolume() override { return 1.0f; }
    void SetPan(float) override {}
    float GetPan() override { return 0.0f; }
    void SetFrequencyScale(float) override {}
    float GetFrequencyScale() override { return 1.0f; }
    std::unique_ptr<GSoundSource> CreateSource() override { return nullptr; }
    bool Create(GSoundRender*, GSoundData*) override { return true; }

private:
    std::string file_;
    Log& log_;
    bool playing_ = false;
};

class VoiceRender : public testkit::FakeSoundRender {
public:
    std::unique_ptr<GSoundBuffer> CreateSound(const char* file, std::uint32_t mask, bool streamed,
                                              GSoundData&) override
    {
        if (!streamed || mask != 6) {
            log.push_back(std::string("wrong load ") + file);
        }
        return std::make_unique<VoiceBuffer>(file, log);
    }
    Log log;
};

// Keeps each action with the set-up's last screen at the moment it came.
class LearnActions : public ActionRecorder {
public:
    explicit LearnActions(const GGameSetup& setup) : setup_(setup) {}
    void Notify(const GEvent& event) override
    {
        // The base class stores the action first, then the screen number is added, so both lists
        // keep the same index for the same action.
        ActionRecorder::Notify(event);
        // Read at the moment of delivery. Looking after the click could not tell whether the
        // screen number was written before or after the action was sent.
        lastScreens.push_back(setup_.lastScreen);
    }
    std::vector<std::int32_t> lastScreens;

private:
    const GGameSetup& setup_;
};

// Ordered by sound id from 0x400000 upwards, which is not the category order: category 0 plays the
// second entry, SN_SCHOOL_CAPOTE.WAV.
constexpr const char* kVoices[] = {"SN_SCHOOL_BANDERILLAS.WAV", "SN_SCHOOL_CAPOTE.WAV", "SN_SCHOOL_ESTOQUE.WAV",
                                   "SN_SCHOOL_MULETA.WAV", "SN_SCHOOL_VARA.WAV"};
// Indexed by category, and the button numbers do not follow it: category 1 is pPlane4 and category
// 3 is pPlane2.
constexpr const char* kCategoryButtons[] = {"pPlane1", "pPlane4", "pPlane5", "pPlane2", "pPlane3"};

std::string Row(int row)
{
    return "TXF_LST_GRP_01_SREPLAY_7_" + std::to_string(row);
}

// Opens screen 18 ready for input. The sounds are registered and the category is set before
// SetScreen, because the director works from what it is given at opening.
struct LearnScreen {
    explicit LearnScreen(std::int32_t category, bool voices = true)
    {
        if (voices) {
            rig.sounds.AttachRenderer(&render, plat::WindowId::None);
            for (int i = 0; i < 5; ++i) {
                rig.sounds.AddSound(0x400000 + i, kVoices[i], false);
            }
        }
        rig.ui->SetLearnCategory(category);
        EXPECT_TRUE(rig.ui->SetScreen(18));
        director = dynamic_cast<GLearnDirector*>(rig.ui->GetDirector());
        EXPECT_NE(director, nullptr);
        actions = std::make_unique<LearnActions>(*rig.ui->GetSetup());
        // Drops the lines written while the screen opened, so each test sees only what its own
        // input causes.
        render.log.clear();
    }
    // Destroys the controller and its screen while the other members still exist. Voices released
    // here can still write to the log.
    ~LearnScreen() { rig.ui.reset(); }
    std::string Text(int row) const { return director->Row(row)->GetText(); }

    // Declared before the rig and so destroyed after it, which keeps the log valid for any voice
    // the sound manager still holds.
    VoiceRender render;
    Rig rig;
    GLearnDirector* director = nullptr;
    Driver input{*rig.ui, 18};
    std::unique_ptr<LearnActions> actions;
};

// Opening alone leaves all 16 rows with a single space and enabled. The first event of any kind
// fills in the category and plays its voice, and later events must not repeat either.
TEST(LearnScreen, TheFirstEventShowsTheGivenCategoryWithItsVoice)
{
    LearnScreen screen(3);
    GLearnDirector& d = *screen.director;
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(screen.Text(row), " ") << row;
        EXPECT_TRUE(d.Row(row)->IsEnabled()) << row;
    }
    EXPECT_FALSE(d.Arrow(false)->IsVisible());
    EXPECT_FALSE(d.Arrow(true)->IsEnabled());
    screen.input.MoveAway();
    EXPECT_EQ(screen.Text(0), "Vuelta");
    // The literal is split because "f" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(screen.Text(1), "Tel\xE9" "fono");
    EXPECT_EQ(screen.Text(14), "Tir\xF3n");
    for (int row = 0; row < 15; ++row) {
        EXPECT_TRUE(d.Row(row)->IsEnabled()) << row;
    }
    // The spare row now holds an empty text instead of the space it had at opening, so it was
    // rewritten and not merely skipped.
    EXPECT_EQ(screen.Text(15), "");
    EXPECT_FALSE(d.Row(15)->IsEnabled());
    EXPECT_EQ(screen.render.log, Log{"play SN_SCHOOL_MULETA.WAV"});
    screen.input.MoveAway();
    EXPECT_EQ(screen.render.log.size(), 1u) << "only the first event announces";
}

TEST(LearnScreen, OneVoiceAtATime)
{
    LearnScreen screen(0);
    screen.input.MoveAway();
    ASSERT_EQ(screen.render.log, Log{"play SN_SCHOOL_CAPOTE.WAV"});
    EXPECT_EQ(screen.Text(13), " ") << "the capote's spare rows hold a space";
    // Category 0 has 13 passes, so rows 13 to 15 are spare and must not take clicks.
    EXPECT_FALSE(screen.director->Row(13)->IsEnabled());

    struct Step {
        int button;
        Log log;
        const char* first;
        int rows;
    };
    // Each click stops the voice before it starts the next, so two never overlap. Clicking the
    // same category again also stops and restarts its voice, as the second step shows.
    const Step kSteps[] = {
        {1, {"stop SN_SCHOOL_CAPOTE.WAV", "play SN_SCHOOL_VARA.WAV"}, "Picar", 1},
        {1, {"stop SN_SCHOOL_VARA.WAV", "play SN_SCHOOL_VARA.WAV"}, "Picar", 1},
        {2, {"stop SN_SCHOOL_VARA.WAV", "play SN_SCHOOL_BANDERILLAS.WAV"}, "Clavar", 1},
        {4, {"stop SN_SCHOOL_BANDERILLAS.WAV", "play SN_SCHOOL_ESTOQUE.WAV"}, "Matar", 1},
        {0, {"stop SN_SCHOOL_ESTOQUE.WAV", "play SN_SCHOOL_CAPOTE.WAV"}, "Belmontina", 13},
    };
    for (const Step& step : kSteps) {
        screen.render.log.clear();
        screen.input.Click(kCategoryButtons[step.button]);
        EXPECT_EQ(screen.render.log, step.log) << step.button;
        EXPECT_EQ(screen.director->GetCategory(), step.button);
        EXPECT_EQ(screen.Text(0), step.first);
        // The whole column is checked because a longer list may follow a short one: going from 1
        // pass to 13 has to enable rows 1 to 12 again.
        for (int row = 0; row < 16; ++row) {
            EXPECT_EQ(screen.director->Row(row)->IsEnabled(), row < step.rows) << step.button << " row " << row;
        }
    }
}

TEST(LearnScreen, RowsSendTheirPassAndBlankRowsNothing)
{
    LearnScreen screen(0);
    // The very first event is a press on a row that is still blank.
    const gamedata::GuiRect r = screentest::RectOf(18, Row(12));
    // Mouse positions are given in hundredths with the sign of y turned. The test aims at the
    // middle of the row: edges at 10 and 30 give 20, sent as 2000.
    screen.input.Send(frontendtest::MouseAction("GUI_MOUSE_LEFT", (r.x0 + r.x1) / 2 * 100.0f,
                                             -(r.y0 + r.y1) / 2 * 100.0f)
                          .Event());
    // The same event fills the list, but the row was blank when the press arrived, so no pass is
    // sent even though the row now shows one.
    EXPECT_TRUE(screen.actions->actions.empty());
    EXPECT_EQ(screen.Text(12), "Ver\xF3nica");

    screen.input.MoveAway();
    screen.input.Click(Row(12));
    ASSERT_EQ(screen.actions->Actions(), std::vector<std::int32_t>{UIA_LEARN_PASS});
    EXPECT_EQ(screen.actions->actions[0].value, 0);
    EXPECT_EQ(screen.actions->actions[0].text, "Ver\xF3nica");

    screen.input.Click(kCategoryButtons[3]);
    screen.input.Click(Row(2));
    ASSERT_EQ(screen.actions->actions.size(), 2u);
    // The action carries the category shown, not the row, and the text names the pass.
    EXPECT_EQ(screen.actions->actions[1].value, 3);
    EXPECT_EQ(screen.actions->actions[1].text, "Derechazo");
    screen.input.Click(Row(15));
    EXPECT_EQ(screen.actions->actions.size(), 2u) << "a disabled blank row";

    // The action is only noted until the next frame, when the controller translates the category
    // and sends the request.
    screen.rig.ui->Update();
    ASSERT_EQ(screen.rig.recorder->events.size(), 1u);
    EXPECT_EQ(screen.rig.recorder->events[0].request, UIR_LEARN_PASS);
    EXPECT_EQ(screen.rig.recorder->events[0].passValue, SC_MULETA);
    EXPECT_EQ(screen.rig.recorder->events[0].passName, "Derechazo");
}

// The set-up must already name screen 18 when the leave action arrives, since whoever receives it
// may read the number at once.
TEST(LearnScreen, LeaveWritesTheScreenFirst)
{
    LearnScreen screen(1);
    screen.input.Click("pPlane10");
    ASSERT_EQ(screen.actions->Actions(), std::vector<std::int32_t>{UIA_LEAVE_FIGHT});
    EXPECT_EQ(screen.actions->lastScreens, std::vector<std::int32_t>{18});
    screen.rig.ui->Update();
    ASSERT_EQ(screen.rig.recorder->Requests(), std::vector<std::int32_t>{UIR_LEAVE_FIGHT});
    EXPECT_EQ(screen.rig.ui->GetDirector(), nullptr);
    Log unloads;
    for (const std::string& line : screen.render.log) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("unload ", 0) == 0) {
            unloads.push_back(line);
        }
    }
    EXPECT_EQ(unloads.size(), 5u) << "the voices go with the screen";
}

// With no renderer and no registered sounds, the first event and a category click must still fill
// the rows.
TEST(LearnScreen, WithoutSoundsTheCatalogueStillWorks)
{
    LearnScreen screen(4, false);
    screen.input.MoveAway();
    EXPECT_EQ(screen.Text(0), "Matar");
    screen.input.Click(kCategoryButtons[3]);
    EXPECT_EQ(screen.Text(0), "Vuelta");
    EXPECT_TRUE(screen.render.log.empty());
}

}  // namespace
