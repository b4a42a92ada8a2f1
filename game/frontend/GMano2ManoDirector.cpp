/*
 * Shows the outcome of a fight between two players from the set-up's committed names and each
 * player's ears, tail and lap. BuildScreen creates the widgets, OnScreenReady fills them and lets
 * Winner choose the result text, and ProcessInput repeats that filling for its first ten events.
 * The two buttons each record this screen as the last one and ask for another.
 */
#include "game/frontend/GMano2ManoDirector.h"

#include <charconv>

#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIWidgetFactory.h"

namespace {

// The leading decimal number of a text; 0 when there is none.
std::int32_t Number(const std::string& text)
{
    // from_chars skips no blanks, hence the loop, and leaves value alone when it finds no number
    // or one too large, so 0 stands. "  2x" gives 2, "" gives 0.
    std::int32_t value = 0;
    const char* first = text.data();
    while (first != text.data() + text.size() && *first == ' ') {
        ++first;
    }
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

}  // namespace

bool GMano2ManoDirector::BuildScreen()
{
    GUIWidgetFactory& f = Factory();
    LoadScreen(29);
    // The || chain stops at the first Keep that returns false, so no further widget is created
    // after a failure.
    if (!Keep(back, f.CreateButton("BTN_BACK\xC7" "LOAD_001", this)) ||
        !Keep(ok, f.CreateButton("BTN_OK\xC7" "LOAD_002", this)) ||
        !Keep(name1, f.CreateTextField("pPlane31", this)) || !Keep(name2, f.CreateTextField("pPlane32", this)) ||
        !Keep(plane24, f.CreateLabel("pPlane24", this, 3)) ||
        !Keep(ears1, f.CreateTextField("TXF_LST_GRP_01_SREPLAY_7_12", this)) ||
        !Keep(ears2, f.CreateTextField("TXF_LST_GRP_01_SREPLAY_7_8", this)) ||
        !Keep(plane25, f.CreateLabel("pPlane25", this, 3)) ||
        !Keep(tail1, f.CreateTextField("TXF_LST_GRP_01_SREPLAY_7_11", this)) ||
        !Keep(tail2, f.CreateTextField("TXF_LST_GRP_01_SREPLAY_7_10", this)) ||
        !Keep(plane26, f.CreateLabel("pPlane26", this, 3)) || !Keep(lap1, f.CreateLabel("pPlane29", this, 3)) ||
        !Keep(lap2, f.CreateLabel("pPlane30", this, 3)) || !Keep(plane21, f.CreateButton("pPlane21", this)) ||
        !Keep(square21, f.CreateButton("CUADRADO_pPlane21", this)) ||
        !Keep(plane27, f.CreateLabel("pPlane27", this, 3)) ||
        !Keep(result, f.CreateTextField("TXF_LST_GRP_01_SREPLAY_7_9", this))) {
        return false;
    }
    // The lap labels stay hidden until OnScreenReady finds a set-up and sets them from the
    // players' laps.
    lap1->SetVisible(false);
    lap2->SetVisible(false);
    return true;
}

std::int32_t GMano2ManoDirector::Winner(const std::string& ears1, const std::string& tail1, bool lap1,
                                        const std::string& ears2, const std::string& tail2, bool lap2)
{
    // Each later criterion counts only on a tie in the one before: tails 1 to 0 win even against
    // ears 0 to 2, and with equal tails ears 2 to 1 win whatever the laps.
    const std::int32_t t1 = Number(tail1);
    const std::int32_t t2 = Number(tail2);
    if (t1 != t2) {
        return t1 > t2 ? 1 : 2;
    }
    const std::int32_t e1 = Number(ears1);
    const std::int32_t e2 = Number(ears2);
    if (e1 != e2) {
        return e1 > e2 ? 1 : 2;
    }
    if (lap1 != lap2) {
        return lap1 ? 1 : 2;
    }
    return 0;
}

void GMano2ManoDirector::OnScreenReady()
{
    if (!setup_) {
        return;
    }
    const GGameSetup& s = *setup_;
    name1->RefreshText(s.GetToreroName(GGameSetup::kCommitted));
    name2->RefreshText(s.GetToreroName(GGameSetup::kCommitted + GGameSetup::kPlayer2));
    ears1->RefreshText(s.player1Ears);
    ears2->RefreshText(s.player2Ears);
    tail1->RefreshText(s.player1Tail);
    tail2->RefreshText(s.player2Tail);
    lap1->SetVisible(s.player1Lap);
    lap2->SetVisible(s.player2Lap);
    const std::int32_t winner =
        Winner(s.player1Ears, s.player1Tail, s.player1Lap, s.player2Ears, s.player2Tail, s.player2Lap);
    // Reads the winner's name back from the text fields, so name1 and name2 must be refreshed
    // first.
    result->RefreshText(winner == 1 ? name1->GetText() : winner == 2 ? name2->GetText() : std::string("empate"));
}

void GMano2ManoDirector::ProcessInput(const GEvent& event)
{
    // Counts from 10 to 0; from the eleventh event on the widgets are left alone. The refill runs
    // before the buttons see the event.
    if (refreshCountdown_ > 0) {
        OnScreenReady();
        --refreshCountdown_;
    }
    // Just these two take input; plane21 and square21 are buttons too but get no events from here.
    PassInput(event, {back.get(), ok.get()});
}

void GMano2ManoDirector::OnWidgetEvent(GWidget* widget)
{
    if (!widget || widget->state != 2) {
        return;
    }
    if (widget == ok.get()) {
        SetLastScreen(29);
        SendAction(UIA_LOAD_SCREEN, 2);
    } else if (widget == back.get()) {
        SetLastScreen(29);
        SendAction(UIA_LOAD_SCREEN, 1);
    }
}
