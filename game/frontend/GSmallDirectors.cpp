/*
 * Runs the small menu screens, which share one pattern. BuildScreen loads the scene, creates the
 * widgets and then starts the background clips where the screen has them; OnScreenReady adapts
 * some screens to the game mode. ProcessInput passes events to the buttons, and a press comes back
 * through OnWidgetEvent, where a table of buttons and actions decides what is sent. Game mode 4,
 * set on screen 2, is the state that later changes which buttons screens 19 and 25 offer.
 */
#include "game/frontend/GSmallDirectors.h"

#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIWidgetFactory.h"

namespace {

// The screens' node names; a note (from 0xC7 on) is part of the name.
constexpr const char* kScreenBackground = "PANTALLA_CHARACTER";
constexpr const char* kBackground = "FONDO_CHARACTER";
constexpr const char* kBack = "BTN_BACK\xC7" "LOAD_001";
constexpr const char* kLoad = "BTN_LOAD\xC7" "LOAD_002";
constexpr const char* kOk = "BTN_OK\xC7" "LOAD_002";
constexpr const char* kContinue = "BTN_GRP_CONTINUE";
constexpr const char* kExit = "BTN_GRP_EXIT";

bool Pressed(GWidget* widget, const std::unique_ptr<GUIButton>& button)
{
    // The button is tested first because a null widget would otherwise equal a button that was
    // never made, and reading its state would then dereference null.
    return button && widget == button.get() && widget->state == 2;
}

}  // namespace

bool GMenuDirector::Follow(GWidget* widget, std::int32_t screen, std::initializer_list<Route> routes)
{
    // The first pressed button wins and ends the search, so one widget event sends at most one
    // action. The last screen is written before the action goes out, so a handler of the action
    // already finds the new value. The result tells the caller whether the press was used up.
    for (const Route& route : routes) {
        if (Pressed(widget, route.button)) {
            if (route.marksLastScreen) {
                SetLastScreen(screen);
            }
            SendAction(route.action, route.param);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- screen 1

bool GMainMenuDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(1);
    // The chain stops at the first widget that can't be made, and Keep has by then stored the
    // factory's message. The clips are started only after the whole chain, when both effects are
    // known to exist.
    if (!Keep(screenBackground, factory.CreateAnimationEffect(kScreenBackground, "Clip01", this)) ||
        !Keep(background, factory.CreateAnimationEffect(kBackground, "Clip00", this)) ||
        !Keep(playGame, factory.CreateButton("BTN_GRP_01_PLAYGAME\xC7" "LOAD_002", this)) ||
        !Keep(ranking, factory.CreateButton("BTN_GRP_01_RANKING\xC7" "LOAD_003", this)) ||
        !Keep(options, factory.CreateButton("BTN_GRP_01_OPTIONS\xC7" "LOAD_008", this)) ||
        !Keep(exit, factory.CreateButton("BTN_GRP_01_EXIT\xC7" "LOAD_006", this))) {
        return false;
    }
    screenBackground->GetModel()->StartClip("Clip01", false);
    background->GetModel()->StartClip("Clip00", true);
    return true;
}

void GMainMenuDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {playGame.get(), ranking.get(), options.get(), exit.get()});
}

void GMainMenuDirector::OnWidgetEvent(GWidget* widget)
{
    Follow(widget, 1,
           {{playGame, UIA_LOAD_SCREEN, 2},
            {ranking, UIA_LOAD_SCREEN, 3},
            {options, UIA_LOAD_SCREEN, 8},
            {exit, UIA_LOAD_SCREEN, 6}});
}

// ---------------------------------------------------------------- screen 2

bool GPlayGameDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(2);
    // The mano a mano and international buttons have the same name up to the 0xC7 note, so only
    // LOAD008 and LOAD007 tell their nodes apart. The screen a button leads to is set in
    // OnWidgetEvent, not by this text.
    if (!Keep(screenBackground, factory.CreateAnimationEffect(kScreenBackground, "Clip01", this)) ||
        !Keep(background, factory.CreateAnimationEffect(kBackground, "Clip00", this)) ||
        !Keep(school, factory.CreateButton("_BTN_GRP_01_BULLFIGHTING\xC7" "LOAD007", this)) ||
        !Keep(national, factory.CreateButton("BTN_GRP_01_NATIONAL\xC7" "LOAD_007", this)) ||
        !Keep(manoAMano, factory.CreateButton("_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD008", this)) ||
        !Keep(international, factory.CreateButton("_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD007", this)) ||
        !Keep(career, factory.CreateButton("_BTN_GRP_01_ROADTO\xC7" "LOAD007", this)) ||
        !Keep(back, factory.CreateButton(kBack, this))) {
        return false;
    }
    screenBackground->GetModel()->StartClip("Clip01", false);
    background->GetModel()->StartClip("Clip00", true);
    return true;
}

void GPlayGameDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {school.get(), national.get(), manoAMano.get(), international.get(), career.get(), back.get()});
}

void GPlayGameDirector::OnWidgetEvent(GWidget* widget)
{
    constexpr std::int32_t kUnchanged = -1;
    // Each row holds a reference to the member button, since a unique_ptr can't be copied. The
    // value -1 marks BACK, which leaves the game mode as it was.
    const struct {
        const std::unique_ptr<GUIButton>& button;
        std::int32_t gameMode;
        std::int32_t action;
        std::uint16_t screen;
    } rows[] = {
        {school, 0, UIA_START_FIGHT, 0},      {national, 1, UIA_LOAD_SCREEN, 7},
        {manoAMano, 4, UIA_LOAD_SCREEN, 7},   {international, 2, UIA_LOAD_SCREEN, 7},
        {career, 3, UIA_LOAD_SCREEN, 7},      {back, kUnchanged, UIA_LOAD_SCREEN, 1},
    };
    for (const auto& row : rows) {
        if (Pressed(widget, row.button)) {
            // A press sends two actions, and the mode is stored before either of them. Career, for
            // example, writes last screen 2 and mode 3, sends UIA_RESET_SETUP and then
            // UIA_LOAD_SCREEN with 7. School sends UIA_START_FIGHT instead of loading a screen.
            // Without a set-up both actions still go out.
            SetLastScreen(2);
            if (row.gameMode != kUnchanged && setup_) {
                setup_->gameMode = row.gameMode;
            }
            SendAction(UIA_RESET_SETUP);
            SendAction(row.action, row.screen);
            return;
        }
    }
}

// ---------------------------------------------------------------- screen 4

bool GInGameMano2ManoDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(4);
    return Keep(resume, factory.CreateButton(kContinue, this)) && Keep(exit, factory.CreateButton(kExit, this));
}

void GInGameMano2ManoDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {resume.get(), exit.get()});
}

void GInGameMano2ManoDirector::OnWidgetEvent(GWidget* widget)
{
    Follow(widget, 4, {{resume, UIA_RESUME_FIGHT, 2}, {exit, UIA_LEAVE_FIGHT, 2}});
}

// ---------------------------------------------------------------- screen 5

bool GInGameMenuDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(5);
    return Keep(exit, factory.CreateButton(kExit, this)) && Keep(resume, factory.CreateButton(kContinue, this)) &&
           Keep(restart, factory.CreateButton("BTN_GRP_RESTART", this));
}

void GInGameMenuDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {exit.get(), resume.get(), restart.get()});
}

void GInGameMenuDirector::OnWidgetEvent(GWidget* widget)
{
    // Restart passes false for marksLastScreen, so the set-up keeps the last screen it had before
    // this menu.
    Follow(widget, 5, {{exit, UIA_LEAVE_FIGHT}, {resume, UIA_RESUME_FIGHT}, {restart, UIA_RESTART_FIGHT, 0, false}});
}

// ---------------------------------------------------------------- screen 6

bool GExitDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(6);
    // The literal has to be split after \xC7: a hex escape takes in every hex digit that follows,
    // so the E of EXITAPP would become part of the character code.
    if (!Keep(yes, factory.CreateButton("BTN_GRP_01_YES\xC7" "EXITAPP", this)) ||
        !Keep(no, factory.CreateButton("BTN_GRP_01_NO\xC7" "RETURN", this)) ||
        !Keep(background, factory.CreateAnimationEffect(kBackground, "Clip00", this))) {
        return false;
    }
    background->GetModel()->StartClip("Clip00", true);
    return true;
}

void GExitDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {yes.get(), no.get()});
}

void GExitDirector::OnWidgetEvent(GWidget* widget)
{
    Follow(widget, 6, {{yes, UIA_EXIT_APP}, {no, UIA_RETURN}});
}

// --------------------------------------------------------------- screen 19

bool GCfgSceneDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(19);
    if (!Keep(background, factory.CreateAnimationEffect(kBackground, "Clip00", this)) ||
        !Keep(start, factory.CreateButton(kLoad, this)) ||
        !Keep(bullRing, factory.CreateButton("BTN_GRP_01_BULLRING\xC7" "LOAD_020", this)) ||
        !Keep(bull, factory.CreateButton("BTN_GRP_01_BULL\xC7" "LOAD_024", this)) ||
        !Keep(back, factory.CreateButton(kBack, this))) {
        return false;
    }
    background->GetModel()->StartClip("Clip00", true);
    return true;
}

void GCfgSceneDirector::OnScreenReady()
{
    // A mano a mano offers no way back to screen 7 from here. The button is both hidden and
    // disabled, because ProcessInput goes on handing it events and only a disabled widget ignores
    // them.
    if (setup_ && setup_->gameMode == 4 && back) {
        back->SetVisible(false);
        back->enabled = false;
    }
}

void GCfgSceneDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {start.get(), bullRing.get(), bull.get(), back.get()});
}

void GCfgSceneDirector::OnWidgetEvent(GWidget* widget)
{
    Follow(widget, 19,
           {{start, UIA_START_FIGHT},
            {bullRing, UIA_LOAD_SCREEN, 20},
            {bull, UIA_LOAD_SCREEN, 24},
            {back, UIA_LOAD_SCREEN, 7}});
}

// --------------------------------------------------------------- screen 25

bool GGameOverDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(25);
    if (!Keep(back, factory.CreateButton(kBack, this)) || !Keep(restart, factory.CreateButton(kLoad, this)) ||
        !Keep(ok, factory.CreateButton(kOk, this)) ||
        !Keep(background, factory.CreateAnimationEffect(kBackground, "Clip00", this))) {
        return false;
    }
    background->GetModel()->StartClip("Clip00", true);
    return true;
}

void GGameOverDirector::OnScreenReady()
{
    // A missing set-up counts as not being a mano a mano. Outside that mode OK is disabled while
    // back and restart stay usable; in it OK is shown and the other two are hidden and disabled.
    // The widgets are used without a null test, so BuildScreen must have succeeded.
    const bool mano = setup_ && setup_->gameMode == 4;
    if (!mano) {
        ok->enabled = false;
        return;
    }
    ok->SetVisible(true);
    for (GUIButton* button : {back.get(), restart.get()}) {
        button->SetVisible(false);
        button->enabled = false;
    }
}

void GGameOverDirector::ProcessInput(const GEvent& event)
{
    PassInput(event, {back.get(), restart.get(), ok.get()});
}

void GGameOverDirector::OnWidgetEvent(GWidget* widget)
{
    if (Follow(widget, 25, {{back, UIA_LEAVE_FIGHT, 1}, {restart, UIA_RESTART_FIGHT}})) {
        return;
    }
    // OK leaves only a mano a mano.
    if (Pressed(widget, ok) && setup_ && setup_->gameMode == 4) {
        // This is the same action and parameter that back sends, but it doesn't go through Follow,
        // so the last screen is not written.
        SendAction(UIA_LEAVE_FIGHT, 1);
    }
}

// --------------------------------------------------------------- screen 28

bool GExitCreditDirector::BuildScreen()
{
    // No widget is created, so no factory check can fail and the result is always true, even if
    // the scene's file is missing.
    LoadScreen(28);
    return true;
}

// --------------------------------------------------------------- screen 30

bool GNextPlayerDirector::BuildScreen()
{
    GUIWidgetFactory& factory = Factory();
    LoadScreen(30);
    if (!Keep(ok, factory.CreateButton(kOk, this)) || !Keep(plane, factory.CreateLabel("pPlane12", this, 3)) ||
        !Keep(background, factory.CreateAnimationEffect(kBackground, "Clip00", this))) {
        return false;
    }
    background->GetModel()->StartClip("Clip00", true);
    return true;
}

void GNextPlayerDirector::ProcessInput(const GEvent& event)
{
    // Only OK gets input; the label and the background are made for display and have to exist for
    // the screen to build.
    PassInput(event, {ok.get()});
}

void GNextPlayerDirector::OnWidgetEvent(GWidget* widget)
{
    Follow(widget, 30, {{ok, UIA_START_FIGHT}});
}
