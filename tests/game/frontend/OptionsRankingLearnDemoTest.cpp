// Demonstration on the generated data and the headless back-ends: the real
// input devices on the fake input back-end, the input logic, the game UI
// with its directors, a font manager and a sound manager whose render logs
// the voices. From the main menu to the options (effects off, a video
// switch, two key captures, OK into RIREZI.CFG), to the rankings of three
// saved players and back, then the school's pass catalogue as the flow's
// school pause opens it: a muleta pass learned, then leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/GObserver.h"
#include "framework/GSoundManager.h"
#include "framework/GSoundRender.h"
#include "framework/win32/GW32FontManager.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "engine/core/j4Texture.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GLearnDirector.h"
#include "game/frontend/GOptionsDirector.h"
#include "game/frontend/GRankingDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"
#include "game/shell/GGameConfig.h"
#include "framework/GIniFile.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/TestFonts.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/RankingProfiles.h"
#include "tests/game/frontend/ScreenDriver.h"

namespace {

using frontendtest::RequestRecorder;
using frontendtest::SaveProfile;

using Log = std::vector<std::string>;

// Stands in for a voice or widget sound: Play and Stop set the flag and append a line to the log,
// and the other calls change nothing. A sound does not run out by itself, so IsPlaying stays true
// until Stop. The log is held by reference and lives in LoggedRender, so the render must outlive
// its buffers.
class LoggedBuffer : public GSoundBuffer {
public:
    LoggedBuffer(std::string file, Log& log) : file_(std::move(file)), log_(log) {}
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

class LoggedRender : public testkit::FakeSoundRender {
public:
    // The file name goes into the buffer as it was given to AddSound, so the test can look for the
    // exact text "play SN_SCHOOL_MULETA.WAV" in the log.
    std::unique_ptr<GSoundBuffer> CreateSound(const char* file, std::uint32_t, bool, GSoundData&) override
    {
        return std::make_unique<LoggedBuffer>(file, log);
    }
    // Public so that the test can empty it between steps and see only the sounds started
    // afterwards.
    Log log;
};

class DemoServices : public frontendtest::FakeServices {
public:
    GFontManager* GetFontManager() override { return fonts; }
    // Null until the Demo constructor points it at its own font manager; not owned here.
    GFontManager* fonts = nullptr;
};

class WindowWithHandle : public testkit::FakeWindow {
public:
    using testkit::FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return plat::WindowId{5}; }
};

// The application's side of the requests: the display takes every size,
// the sound settings go into the configuration.
class FakeApplication : public GObserver {
public:
    // The subscription is made on construction, so the object must exist before the first click
    // whose request it should answer. The configuration is only referenced and must live longer.
    explicit FakeApplication(GGameConfig& config) : config_(config) { EXPECT_TRUE(Observe(kEventGameUI)); }
    void Notify(const GEvent& event) override
    {
        // Events of another class are passed over rather than treated as an error.
        const auto* request = dynamic_cast<const GUIEvent*>(&event);
        if (!request) {
            return;
        }
        if (request->request == UIR_SET_RESOLUTION) {
            config_.SetScreenResolution(request->resolution);
            // The answer travels back inside the event: the sender finds in the same field the
            // resolution that the configuration holds after the call, which need not be the one it
            // asked for.
            request->resolution = config_.GetScreenResolution();
        } else if (request->request == UIR_APPLY_SOUND) {
            config_.SetSound(request->effectsOn, request->effectsVolume, request->musicOn, request->musicVolume);
        }
    }

private:
    GGameConfig& config_;
};

// Pixels of the field's texture in the text colour (white on orange).
int BrightPixels(const GUITextField& field)
{
    // Returns -1 when there is no pixel data or the pixels are not four bytes wide. A caller that
    // expects more than 0 therefore fails both on a missing texture and on a field with no text
    // drawn.
    const j4Texture* texture = field.GetModel()->GetStateTexture(0);
    if (!texture || !texture->PixelMapArray || !texture->PixelMapArray[0] || texture->BytesPerPixel != 4) {
        return -1;
    }
    int bright = 0;
    const std::uint8_t* p = texture->PixelMapArray[0];
    for (int i = 0; i < texture->Width * texture->Height; ++i, p += 4) {
        // All three colour bytes must be above 200, so the order of red, green and blue does not
        // matter: white passes, while orange fails on its low blue. The fourth byte is not looked
        // at.
        bright += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
    }
    return bright;
}

class Demo {
public:
    // Builds the chain from back to front: data folder and configuration, devices and input logic,
    // sounds and fonts, then the UI that receives pointers to them. The application and the
    // recorder come last but before any input is sent, so the first request already finds both
    // listening.
    Demo()
    {
        system.folder = dir.Path().string() + "/";
        EXPECT_TRUE(frontendtest::WriteScreens(dir.Path() / "Data"));
        dataPath = std::make_unique<GDataPath>(system);
        config = std::make_unique<GGameConfig>(dataPath.get());
        config->Load();
        EXPECT_TRUE(config->Save());
        EXPECT_TRUE(devices.Init(&window));
        EXPECT_TRUE(logic.ListenToInput());
        EXPECT_TRUE(logic.RegisterActionEvent());
        sounds.AttachRenderer(&render, plat::WindowId::None);
        // The low digit of the id names the file: 0x10003 & 0xF is 3, which gives "UI3.WAV". Ids
        // 0x10000 and 0x10001 are the widgets' hover and click sounds.
        for (std::int32_t id = 0x10000; id <= 0x10004; ++id) {
            sounds.AddSound(id, ("UI" + std::to_string(id & 0xF) + ".WAV").c_str(), false);
        }
        // The order of this list matters, because the position becomes the id. Index 3 is the
        // muleta voice with id 0x400003, and the test opens category 3 and expects to hear it.
        const char* const voices[] = {"SN_SCHOOL_BANDERILLAS.WAV", "SN_SCHOOL_CAPOTE.WAV", "SN_SCHOOL_ESTOQUE.WAV",
                                      "SN_SCHOOL_MULETA.WAV", "SN_SCHOOL_VARA.WAV"};
        for (int i = 0; i < 5; ++i) {
            sounds.AddSound(0x400000 + i, voices[i], false);
        }
        fonts.SetWindow(&window);
        // The DejaVu Sans file is registered under the name of another font, so text set in that
        // name can be drawn without the real font file.
        fonts.AddFontFile("Vogue-Normal Ex", testkit::DejaVuSansPath().c_str());
        services.system = &system;
        services.logic = &logic;
        services.sounds = &sounds;
        services.fonts = &fonts;
        viewport.width = 800;
        viewport.height = 600;
        viewport.scene = &scene;
        ui = std::make_unique<GGameUI>(&viewport, dataPath.get(), &services, config.get());
        application = std::make_unique<FakeApplication>(*config);
        requests = std::make_unique<RequestRecorder>();
    }
    // Members are destroyed in reverse order, so without this the recorder and the application,
    // declared after ui, would go before it. Resetting first means the UI ends while everything it
    // was given still exists.
    ~Demo() { ui.reset(); }

    // One frame: the devices are polled (the input logic turns their
    // states into GUI actions), then the game UI acts on its requests.
    void Frame()
    {
        devices.Poll();
        ui->Update();
    }
    // Turns the middle of a widget's rectangle on the 8 x 6 plane into window pixels; y is
    // negative downwards on the plane. On 800 x 600 a rectangle from (2, -1) to (4, -2) has its
    // middle at (3, -1.5), which gives pixel (300, 150). The size is read from the UI at the time
    // of the call, so a changed resolution is followed.
    void PointAt(const std::string& node)
    {
        // The name is looked up in the screen that is current now. An unknown name fails the test
        // and yields an empty rectangle, so the pointer then goes to the top left corner.
        const gamedata::GuiRect r = screentest::RectOf(ui->GetScreen(), node);
        keys.cursorX = static_cast<std::int32_t>((r.x0 + r.x1) / 2 / 8.0f * ui->GetContext().screenWidth);
        keys.cursorY = static_cast<std::int32_t>(-(r.y0 + r.y1) / 2 / 6.0f * ui->GetContext().screenHeight);
        keys.MoveMouse(1, 0);
        Frame();
    }
    // Takes three frames: pointing, button down, button up. Down and up need a poll of their own,
    // since a button set and cleared between two polls would look untouched. By the time this
    // returns the UI has been updated after the press, so callers can check the new screen at
    // once.
    void Click(const std::string& node)
    {
        PointAt(node);
        keys.SetButton("MOUSE_LEFT", true);
        Frame();
        keys.SetButton("MOUSE_LEFT", false);
        Frame();
    }
    void Press(const std::string& key)
    {
        keys.SetButton(key, true);
        Frame();
        keys.SetButton(key, false);
        Frame();
    }
    // Gives null when the current screen's director is of another type, hence the assertions
    // before its use. The object belongs to the UI, so the test asks again once it has reached
    // another screen.
    template <class T>
    T* Director() const
    {
        return dynamic_cast<T*>(ui->GetDirector());
    }

    // Declared first so that it captures from before the other members are built until after they
    // are gone. The order below matters as well: windowLog precedes the window that takes its
    // address, and render precedes the sound manager that uses it.
    testkit::DebugCapture quiet;
    testkit::TempDir dir;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> dataPath;
    std::unique_ptr<GGameConfig> config;
    testkit::FakeInputBackend keys;
    testkit::Log windowLog;
    WindowWithHandle window{&windowLog};
    GW32InputDeviceManager devices;
    GInputLogic logic;
    LoggedRender render;
    GSoundManager sounds;
    GW32FontManager fonts;
    DemoServices services;
    GJ4Scene scene;
    GJ4Viewport viewport;
    std::unique_ptr<GGameUI> ui;
    std::unique_ptr<FakeApplication> application;
    std::unique_ptr<RequestRecorder> requests;
};

// The sections depend on each other: each one starts on the screen the previous one left, and the
// files saved along the way stay in the same temporary folder.
TEST(FrontEndDemonstration, OptionsRankingsAndThePassCatalogue)
{
    Demo demo;
    ASSERT_TRUE(demo.ui->SetScreen(1));
    // \xC7 is a single byte of the node name; the escape ends there because L is not a hexadecimal
    // digit.
    demo.Click("BTN_GRP_01_OPTIONS\xC7LOAD_008");
    ASSERT_EQ(demo.ui->GetScreen(), 8);
    auto* options = demo.Director<GOptionsDirector>();
    ASSERT_NE(options, nullptr);

    // Effects off: applied at once.
    demo.Click("AUDIO|pPlane21");
    // Stops the test here if nothing was sent, since back() on an empty vector is undefined.
    ASSERT_FALSE(demo.requests->events.empty());
    EXPECT_EQ(demo.requests->events.back().request, UIR_APPLY_SOUND);
    EXPECT_FALSE(demo.requests->events.back().effectsOn);
    // The recorder proves that the request was sent; this proves that FakeApplication carried it
    // into the configuration.
    EXPECT_FALSE(demo.config->IsFxSoundOn());

    // One video switch: lens flare off.
    demo.Click("pPlane24");
    // Node names are compared whole, so this switch and the plain pPlane23 clicked further down
    // are different widgets.
    demo.Click("CUADRADO_pPlane23");
    EXPECT_EQ(demo.ui->GetSetup()->videos[GGameSetup::kEdited].flags[4], 0);

    // Keys: Q for slot 0, SPACE into slot 1 refused.
    demo.Click("pPlane23");
    demo.Click("TXF_LST_GRP_01_SREPLAY_7_0");
    demo.Press("Q");
    EXPECT_EQ(options->KeyField(0)->GetText(), "Q");
    EXPECT_GT(BrightPixels(*options->KeyField(0)), 0) << "the name is drawn into the field";
    demo.Click("TXF_LST_GRP_01_SREPLAY_7_7");
    demo.Press("SPACE");
    // SPACE already belongs to slot 9 in the key table below, and slot 1 keeps END.
    EXPECT_EQ(options->KeyField(1)->GetText(), "END");

    // OK: committed, written, back on the main menu.
    demo.Click("BTN_OK\xC7LOAD_002");
    // The screen number in the button's name is 002, yet the options lead back to screen 1, so the
    // name alone does not tell the target.
    EXPECT_EQ(demo.ui->GetScreen(), 1);
    ASSERT_TRUE(std::filesystem::exists(demo.dir.Path() / "Data" / "RIREZI.CFG"));
    GIniFile cfg(demo.config->ConfigPath().c_str(), true);
    const char* const kKeys[13] = {"Q", "END", "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT",
                                   "S", "A",   "SPACE",  "X",         "D",      "W"};
    for (int key = 0; key < 13; ++key) {
        // Numbers are padded to two digits: slot 7 is read from KEY07, slot 12 from KEY12.
        const std::string name = std::string(key < 10 ? "KEY0" : "KEY") + std::to_string(key);
        std::string value;
        EXPECT_TRUE(cfg.GetValue("GENERAL", name, value)) << name;
        EXPECT_EQ(value, kKeys[key]) << name;
    }

    // The rankings of three saved players.
    const std::string base = demo.dir.Path().string() + "/";
    // The two pages count different rings. On the first, Blas has two ears and a tail from ring 1
    // and Ana one ear from ring 2, while Cruz has nothing. On the second, Cruz has 1 + 2 = 3 ears
    // from rings 8 and 9, and Ana two from ring 7.
    SaveProfile(base, "Ana", {{7, 2, false}, {2, 1, false}});
    SaveProfile(base, "Blas", {{1, 2, true}});
    SaveProfile(base, "Cruz", {{8, 1, false}, {9, 0, true}});
    demo.Click("BTN_GRP_01_RANKING\xC7LOAD_003");
    ASSERT_EQ(demo.ui->GetScreen(), 3);
    auto* ranking = demo.Director<GRankingDirector>();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->NameField(0)->GetText(), "Blas");
    EXPECT_EQ(ranking->NameField(1)->GetText(), "Ana");
    // Counts are padded with spaces on the left to six characters.
    EXPECT_EQ(ranking->TailsField(0)->GetText(), "     1");
    // With two players on this page, the fourth row shows the filler text.
    EXPECT_EQ(ranking->NameField(3)->GetText(), "...");
    demo.Click("BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY");
    EXPECT_EQ(ranking->GetPage(), 1);
    EXPECT_EQ(ranking->NameField(0)->GetText(), "Cruz");
    EXPECT_EQ(ranking->EarsField(0)->GetText(), "     3");
    EXPECT_EQ(ranking->NameField(1)->GetText(), "Ana");
    demo.Click("BTN_BACK\xC7LOAD_001");
    EXPECT_EQ(demo.ui->GetScreen(), 1);

    // The school's pause: the flow opens the catalogue on its category.
    demo.ui->SetLearnCategory(3);
    ASSERT_TRUE(demo.ui->SetScreen(18));
    auto* learn = demo.Director<GLearnDirector>();
    ASSERT_NE(learn, nullptr);
    // Emptied after the screen was opened, so the voice found below must have started in the frame
    // or the pointing that follows.
    demo.render.log.clear();
    demo.Frame();
    demo.PointAt("TXF_LST_GRP_01_SREPLAY_7_2");
    EXPECT_EQ(learn->Row(0)->GetText(), "Vuelta");
    // \xF3 is the accented o in the single-byte Western character set; the n after it is not a
    // hexadecimal digit.
    EXPECT_EQ(learn->Row(14)->GetText(), "Tir\xF3n");
    EXPECT_NE(std::find(demo.render.log.begin(), demo.render.log.end(), "play SN_SCHOOL_MULETA.WAV"),
              demo.render.log.end());
    demo.requests->events.clear();
    demo.Click("TXF_LST_GRP_01_SREPLAY_7_2");
    // Comparing the whole list shows that the click sent this request and no other, and stops the
    // test before events[0] is read from an empty list.
    ASSERT_EQ(demo.requests->Requests(), std::vector<std::int32_t>{UIR_LEARN_PASS});
    EXPECT_EQ(demo.requests->events[0].passValue, SC_MULETA);
    EXPECT_EQ(demo.requests->events[0].passName, "Derechazo");

    // Back from the lesson, the pause shows the catalogue again; leave.
    ASSERT_TRUE(demo.ui->SetScreen(18));
    demo.Frame();
    // Cleared after the frame, so requests sent while the catalogue opens do not count towards the
    // click.
    demo.requests->events.clear();
    demo.Click("pPlane10");
    EXPECT_EQ(demo.requests->Requests(), std::vector<std::int32_t>{UIR_LEAVE_FIGHT});
    EXPECT_EQ(demo.ui->GetSetup()->lastScreen, 18);
    // Covers the whole run, construction included; on failure the captured text is printed.
    EXPECT_EQ(demo.quiet.Text().find("GGameUI"), std::string::npos) << demo.quiet.Text();
}

}  // namespace
