/*
 * Holds the menus' words and titles as code and answers lookups by screen number, exact node name
 * and state. The first request builds the word table into a function-local static that is not
 * changed afterwards, so pointers to its rows stay good for the rest of the run. FindGuiWords
 * scans those rows in order, GuiWordsOf picks the entry for a state from the row it finds, and
 * GuiWordsDifferByScreen compares rows that share a node name. Titles have a list and a lookup of
 * their own, and the ink colour is worked out from a control's state colour without the table.
 */
#include "gamedata/GuiWords.h"

#include <map>
#include <set>

namespace gamedata {

namespace {

// "HAIR 1", "HAIR 2"... "HAIR n".
std::vector<std::string> Numbered(const std::string& what, int n)
{
    // The numbers start at 1 but states start at 0, so of Numbered("HAIR", 6) state 0 shows "HAIR
    // 1" and state 5 "HAIR 6". With n of 0 the list is empty, which GuiWordsOf treats as no words.
    std::vector<std::string> words;
    for (int i = 1; i <= n; ++i) {
        words.push_back(what + " " + std::to_string(i));
    }
    return words;
}

// The node names hold the single byte C7. Each literal is broken after it because a hex escape
// takes in every hex digit that follows: unbroken, the E of "EXITAPP" on screen 6 would become
// part of the escape. The two pieces join into one string.
const char* const kBack = "BTN_BACK\xC7" "LOAD_001";
const char* const kOk = "BTN_OK\xC7" "LOAD_002";
const char* const kUpArrow = "BTN_GRP_01_UPARROW\xC7" "SCROLLUP_LST_GRP_01_SREPLAY";
const char* const kDownArrow = "BTN_GRP_01_DOWNARROW\xC7" "SCROLLDOWN_LST_GRP_01_SREPLAY";

// The rings in the order of their information index: the four categories'
// lists one after the other.
const std::vector<std::string> kRingLists[4] = {
    {"PERU", "ECUADOR", "MEXICO", "NIMES", "TOKYO", "USA"},
    {"BARCELONA", "BILBAO", "MADRID", "SAN SEBASTIAN", "SEVILLA", "VALENCIA", "ZARAGOZA"},
    {"CACERES", "CADIZ", "MERIDA", "PAMPLONA", "VALLADOLID"},
    {"RONDA", "CHINCHON", "MUDELA"},
};
// Runs parallel to kRingLists: BuildTable reads both with the same index, so a category moved here
// must move there too.
const char* const kCategories[4] = {"INTERNATIONAL", "FIRST CLASS", "SECOND CLASS", "THIRD CLASS"};

// Rows are listed by screen, and a list with several entries is indexed by state, so the order of
// its words is part of the data. A node should appear once per screen: FindGuiWords stops at the
// first match and a second row would never be seen.
std::vector<GuiWordsRow> BuildTable()
{
    std::vector<GuiWordsRow> t;
    // Takes its strings and lists by value and moves them into the row. A caller that passes a
    // named list hands over a copy and can use the list again, as the bull-rings do with rings.
    auto row = [&](int screen, std::string node, std::vector<std::string> words) {
        t.push_back(GuiWordsRow{screen, std::move(node), std::move(words)});
    };

    // 1: the main menu.
    row(1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002", {"PLAY GAME"});
    row(1, "BTN_GRP_01_RANKING\xC7" "LOAD_003", {"RANKINGS"});
    row(1, "BTN_GRP_01_OPTIONS\xC7" "LOAD_008", {"OPTIONS"});
    row(1, "BTN_GRP_01_EXIT\xC7" "LOAD_006", {"EXIT"});
    row(1, "BTN_GRP_01_HELP\xC7" "LAUNCHHELP", {"HELP"});

    // 2: the game modes.
    row(2, "_BTN_GRP_01_BULLFIGHTING\xC7" "LOAD007", {"SCHOOL"});
    row(2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007", {"NATIONAL CORRIDA"});
    // This node and the next differ only after the C7 byte, LOAD008 against LOAD007, so the whole
    // name is needed to tell the two modes apart.
    row(2, "_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD008", {"MANO A MANO"});
    row(2, "_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD007", {"INTERNATIONAL CORRIDA"});
    row(2, "_BTN_GRP_01_ROADTO\xC7" "LOAD007", {"CAREER"});
    row(2, kBack, {"BACK"});

    // 3: the rankings.
    row(3, "pPlane2", {"RANKING PAGE 1", "RANKING PAGE 2", "RANKING PAGE 3"});
    row(3, "pPlane4", {"EARS"});
    row(3, "pPlane5", {"TAILS"});
    row(3, "pPlane6", {"PAGES"});
    row(3, kUpArrow, {"^"});
    row(3, kDownArrow, {"v"});
    row(3, kBack, {"BACK"});

    // 4: between the turns of a mano a mano; 5: the pause menu.
    row(4, "BTN_GRP_CONTINUE", {"CONTINUE"});
    row(4, "BTN_GRP_EXIT", {"LEAVE THE FIGHT"});
    row(5, "BTN_GRP_CONTINUE", {"CONTINUE"});
    row(5, "BTN_GRP_EXIT", {"LEAVE THE FIGHT"});
    row(5, "BTN_GRP_RESTART", {"RESTART"});

    // 6: the exit question.
    row(6, "BTN_GRP_01_YES\xC7" "EXITAPP", {"YES"});
    row(6, "BTN_GRP_01_NO\xC7" "RETURN", {"NO"});

    // 7: the torero's name and looks.
    row(7, "pPlane11", {"NAME", "SECOND PLAYER", "NAME"});
    row(7, "pPlane7", {"NICKNAME"});
    row(7, "pPlane8", {"PROFILE"});
    row(7, "BTN_GRP_01_UP", {"^"});
    row(7, "BTN_GRP_01_DOWN", {"v"});
    row(7, "BTN_GRP_03_UP", {"^"});
    row(7, "BTN_GRP_03_DOWN", {"v"});
    row(7, "pPlane6", {"CLEAR"});
    row(7, "pPlane5", {"DELETE"});
    row(7, kOk, {"OK"});
    row(7, kBack, {"BACK"});
    row(7, "LBL_GRP_01_HAIR", Numbered("HAIR", 6));
    row(7, "LBL_GRP_02_FACE", Numbered("FACE", 10));
    row(7, "LBL_GRP_03_BODY", Numbered("BODY", 3));
    // Gives states 0 to 48; state 49 would come back empty.
    row(7, "LBL_GRP_04_BASE", Numbered("SUIT", 49));
    row(7, "LBL_GRP_05_ADORNING", Numbered("ADORNING", 4));
    for (const char* left : {"BTN_GRP_01_LHAIR", "BTN_GRP_02_LFACE", "BTN_GRP_03_LBODY",
                             "BTN_GRP_04_LBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_UP", "BTN_GRP_05_LADORNING"}) {
        row(7, left, {"<"});
    }
    for (const char* right : {"BTN_GRP_01_RHAIR", "BTN_GRP_02_RFACE", "BTN_GRP_03_RBODY",
                              "BTN_GRP_04_RBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_DOWN", "BTN_GRP_05_RADORNING"}) {
        row(7, right, {">"});
    }

    // 8: the options, its three tabs and the keys' captions.
    row(8, "pPlane25", {"SOUND"});
    row(8, "pPlane24", {"VIDEO"});
    row(8, "pPlane23", {"KEYS"});
    row(8, kOk, {"OK"});
    row(8, kBack, {"BACK"});
    row(8, "BTN_DEFAULT", {"DEFAULT"});
    row(8, "LBL_GRP_01_FX", {"EFFECTS"});
    row(8, "LBL_GRP_01_MUSIC", {"MUSIC"});
    row(8, "LBL_GRP_01_BALANCE", {"BALANCE"});
    row(8, "pPlane16", {"ON"});
    row(8, "pPlane17", {"ON"});
    // Whatever stands before the bar, even nothing, belongs to the name. "|pPlane20" and
    // "VIDEO|pPlane20" are separate rows, and a search for plain "pPlane20" on this screen finds
    // neither.
    row(8, "|pPlane20", {"X"});
    row(8, "|VV_pPlane20", {"X"});
    row(8, "AUDIO|pPlane21", {"ON/OFF"});
    row(8, "pPlane27", {"ON/OFF"});
    for (const char* group : {"group1", "group2", "group3"}) {
        // The std::string comes first because two plain literals cannot be added. For group1 the
        // name becomes "DERE_group1|" followed by the whole of kUpArrow, its C7 byte included.
        row(8, std::string("DERE_") + group + "|" + kUpArrow, {"+"});
        row(8, std::string("IZQU_") + group + "|" + kDownArrow, {"-"});
    }
    row(8, "pPlane31", {"BLOOD"});
    row(8, "pPlane32", {"PARTICLES"});
    row(8, "pPlane33", {"SHADOWS"});
    row(8, "pPlane34", {"LENS FLARE"});
    row(8, "pPlane35", {"RING SHADOWS"});
    row(8, "pPlane36", {"BUMP MAPS", "BUMP MAPS (BASIC)", "BUMP MAPS"});
    row(8, "pPlane53", {"FOOTPRINTS"});
    for (const char* box : {"VIDEO|pPlane21", "CUADRADO_pPlane21", "CUADRADO_pPlane22", "CUADRADO_pPlane23",
                            "CUADRADO_pPlane24", "CUADRADO_pPlane25", "CUADRADO_pPlane26"}) {
        row(8, box, {"ON/OFF"});
    }
    for (const char* mark : {"VIDEO|pPlane20", "VIDEO|VV_pPlane20", "VV_pPlane21", "VV_pPlane22", "VV_pPlane23",
                             "VV_pPlane24", "VV_pPlane25"}) {
        row(8, mark, {"X"});
    }
    // The state is the index of the resolution: state 2 shows "1024x768" and state 5 nothing.
    row(8, "pPlane51", {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"});
    // The same arrow names as in the group loop, but with nothing before the bar, which makes them
    // other nodes with other signs.
    row(8, std::string("|") + kDownArrow, {"<"});
    row(8, std::string("|") + kUpArrow, {">"});
    // The captions of key slots 0 to 12, after the torero's actions.
    const char* const keyLabels[13] = {"pPlane38", "pPlane39", "pPlane41", "pPlane40", "pPlane43",
                                       "pPlane42", "pPlane44", "pPlane45", "pPlane46", "pPlane47",
                                       "pPlane48", "pPlane49", "pPlane50"};
    // Paired with keyLabels by slot. The label numbers do not simply rise with the slot: slot 2,
    // "STEP LEFT", is pPlane41 and slot 3, "STEP RIGHT", is pPlane40, so the names cannot be
    // computed and both arrays must be edited together.
    const char* const keyActions[13] = {"WALK FORWARD", "WALK BACKWARD", "STEP LEFT", "STEP RIGHT", "TURN LEFT",
                                        "TURN RIGHT",   "RUN",           "JUMP",      "MOVE HEAD",  "CITE",
                                        "CHANGE HOLD",  "PASS",          "ALIGN"};
    for (int slot = 0; slot < 13; ++slot) {
        row(8, keyLabels[slot], {keyActions[slot]});
    }

    // 18: the pass catalogue.
    row(18, "pPlane10", {"BACK"});
    row(18, "pPlane1", {"CAPOTE"});
    row(18, "pPlane4", {"VARA"});
    row(18, "pPlane5", {"BANDERILLAS"});
    row(18, "pPlane2", {"MULETA"});
    row(18, "pPlane3", {"ESTOQUE"});
    row(18, "BTN_GRP_01_UP1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_UP", {"^"});
    row(18, "BTN_GRP_01_DOWN1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_DOWN", {"v"});

    // 19: the fight's set-up.
    row(19, "BTN_LOAD\xC7" "LOAD_002", {"START"});
    row(19, "BTN_GRP_01_BULLRING\xC7" "LOAD_020", {"BULL-RING"});
    row(19, "BTN_GRP_01_BULL\xC7" "LOAD_024", {"BULL"});
    row(19, kBack, {"BACK"});

    // 20: the bull-rings.
    row(20, "BTN_CATEGORY", {kCategories[0], kCategories[1], kCategories[2], kCategories[3]});
    row(20, "BTN_LEFT", {"<"});
    row(20, "BTN_RIGHT", {">"});
    const char* const lists[4] = {"BTN_GRP_01_NYMES", "BTN_GRP_01_NYMES1", "BTN_GRP_01_NYMES2", "BTN_GRP_01_NYMES3"};
    // These three lists grow together, one entry per ring across all categories, so one index
    // means the same ring in each. Index 6, the first after the six international rings, gives
    // "BARCELONA", "FIRST CLASS" and "1 OF 7"; the last, 20, gives "MUDELA", "THIRD CLASS" and "3
    // OF 3".
    std::vector<std::string> rings;
    std::vector<std::string> classes;
    std::vector<std::string> places;
    for (int c = 0; c < 4; ++c) {
        // Here the state counts within one category: "BARCELONA" is state 0 of BTN_GRP_01_NYMES1,
        // though it is state 6 of LBL_PLAZAOVALO.
        row(20, lists[c], kRingLists[c]);
        const int count = static_cast<int>(kRingLists[c].size());
        for (int i = 0; i < count; ++i) {
            rings.push_back(kRingLists[c][static_cast<std::size_t>(i)]);
            classes.push_back(kCategories[c]);
            places.push_back(std::to_string(i + 1) + " OF " + std::to_string(count));
        }
    }
    row(20, "LBL_PLAZAOVALO", rings);
    row(20, "LBL_PLAZAOVALO1", classes);
    row(20, "LBL_PLAZAOVALO2", places);
    row(20, "LBL_FICHA", rings);
    row(20, kUpArrow, {"^"});
    row(20, kDownArrow, {"v"});
    row(20, kOk, {"OK"});
    row(20, kBack, {"BACK"});

    // 24: the bull.
    row(24, "LBL_GRP_01_DIRECTION\xC7" "SETLINK_SLD_GRP_02_DIR",
        {"HORNS UP", "HORNS FORWARD", "HORNS DOWN", "HORNS LOW"});
    row(24, "LBL_GRP_03_SIZE\xC7" "SETLINK_SLD_GRP_04_SZ", {"SMALL HORNS", "BIG HORNS"});
    row(24, "LBL_GRP_05_OPENING\xC7" "SETLINK_SLD_GRP_06_OPEN", {"NARROW HORNS", "WIDE HORNS"});
    row(24, "LBL_GRP_07_SPECIAL\xC7" "SETLINK_SLD_GRP_08_SPC", {"PLAIN HORNS", "SPECIAL HORNS"});
    const char* const shapeUps[4] = {"BTN_GRP_01_UP1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_UP",
                                     "BTN_GRP_03_UP3\xC7" "SWPTEX_LBL_GRP_03_SIZE_UP",
                                     "BTN_GRP_05_UP5\xC7" "SWPTEX_LBL_GRP_05_OPENING_UP",
                                     "BTN_GRP_07_UP7\xC7" "SWPTEX_LBL_GRP_07_SPECIAL_UP"};
    const char* const shapeDowns[4] = {"BTN_GRP_01_DOWN1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_DOWN",
                                       "BTN_GRP_03_DOWN3\xC7" "SWPTEX_LBL_GRP_03_SIZE_DOWN",
                                       "BTN_GRP_05_DOWN5\xC7" "SWPTEX_LBL_GRP_05_OPENING_DOWN",
                                       "BTN_GRP_07_DOWN7\xC7" "SWPTEX_LBL_GRP_07_SPECIAL_DOWN"};
    const char* const slideUps[4] = {"BTN_GRP_02_UP2\xC7" "SLIDEUP_SLD_GRP_02_DIR",
                                     "BTN_GRP_04_UP4\xC7" "SLIDEUP_SLD_GRP_04_SZ",
                                     "BTN_GRP_06_UP6\xC7" "SLIDEUP_SLD_GRP_06_OPEN",
                                     "BTN_GRP_08_UP8\xC7" "SLIDEUP_SLD_GRP_08_SPC"};
    const char* const slideDowns[4] = {"BTN_GRP_02_DOWN2\xC7" "SLIDEDOWN_SLD_GRP_02_DIR",
                                       "BTN_GRP_04_DOWN4\xC7" "SLIDEDOWN_SLD_GRP_04_SZ",
                                       "BTN_GRP_06_DOWN6\xC7" "SLIDEDOWN_SLD_GRP_06_OPEN",
                                       "BTN_GRP_08_DOWN8\xC7" "SLIDEDOWN_SLD_GRP_08_SPC"};
    // Each step adds the buttons of one shape group and of the slider group after it: g = 1 covers
    // groups 03 and 04. The four arrays must therefore keep the same order.
    for (int g = 0; g < 4; ++g) {
        row(24, shapeUps[g], {"<"});
        row(24, shapeDowns[g], {">"});
        row(24, slideUps[g], {"+"});
        row(24, slideDowns[g], {"-"});
    }
    row(24, "pPlane1", {"YOUR BULL"});
    row(24, "BTN_GRP_10_LEFT", {"-"});
    row(24, "BTN_GRP_10_RIGHT", {"+"});
    row(24, "pPlane3", {"<"});
    row(24, "pPlane2", {"BAD", "GOOD", "EXCELLENT"});
    row(24, "pPlane4", {">"});
    // In this pair DOWN shows "<" and UP shows ">", the reverse of the shape buttons above, so it
    // cannot simply join their loop.
    row(24, "BTN_GRP_11_DOWN11\xC7" "SWPTEX_LBL_GRP_11_SKIN_DOWN\xE1" "BLL_GRP_09_BULL_DOWN", {"<"});
    row(24, "BTN_GRP_11_UP11\xC7" "SWPTEX_LBL_GRP_11_SKIN_UP\xE1" "BLL_GRP_09_BULL_UP", {">"});
    // The 29 coats are states 0 to 28. "NEGRO" stands first, outside the alphabetical run, and
    // sorting or inserting would put the wrong name on every coat after the change.
    row(24, "LBL_GRP_11_SKIN",
        {"NEGRO",      "ALBARDADO",   "ANTEADO",     "ATIZONADO",   "AZABACHE",    "BERRENDO CALCETERO",
         "BERRENDO",   "BERRENDO NEGRO", "BURRACO",  "CARDENO",     "CASTANO",     "CHORREADO MORADO",
         "CHORREADO VERDUGO 2", "CHORREADO VERDUGO", "COLORADO", "ENSABANADO", "JABONERO", "JIJON",
         "MELOCOTON",  "MOSQUEADO",   "MULATO 2",    "MULATO",      "NEGRO BRAGADO 2", "NEGRO BRAGADO",
         "NEGRO CALCETERO", "NEGRO LISTON", "RETINTO", "SALINERO",   "SARDO"});
    row(24, kOk, {"OK"});
    row(24, kBack, {"BACK"});

    // 25: the end of the fight.
    row(25, kBack, {"LEAVE"});
    row(25, "BTN_LOAD\xC7" "LOAD_002", {"FIGHT AGAIN"});
    row(25, kOk, {"OK"});

    // 29: the result of a mano a mano.
    row(29, kBack, {"BACK"});
    row(29, kOk, {"OK"});
    row(29, "pPlane24", {"EARS"});
    row(29, "pPlane25", {"TAILS"});
    row(29, "pPlane26", {"LAP"});
    row(29, "pPlane29", {"LAP OF HONOUR"});
    row(29, "pPlane30", {"LAP OF HONOUR"});
    row(29, "pPlane21", {"MANO A MANO"});
    row(29, "CUADRADO_pPlane21", {"OLE"});
    row(29, "pPlane27", {"WINNER"});

    // 30: the second player's turn.
    row(30, kOk, {"START"});
    row(30, "pPlane12", {"SECOND PLAYER'S TURN"});
    return t;
}

// Titles sit in the band above the middle column, or where a screen leaves
// room.
constexpr GuiRect kTopBand{2.0f, -0.95f, 6.0f, -0.3f};
constexpr GuiRect kTopEdge{2.0f, -0.45f, 6.0f, -0.05f};

std::vector<GuiTitle> BuildTitles()
{
    // Not every screen with words is here: 3, 24 and 29 have no title, while 28 has a title and no
    // rows in the word table.
    return {
        {1, "MAIN MENU", kTopBand},
        {2, "GAME MODE", kTopBand},
        {4, "NEXT TURN", kTopBand},
        {5, "PAUSE", kTopBand},
        {6, "EXIT THE GAME?", kTopBand},
        {7, "YOUR TORERO", kTopEdge},
        {8, "OPTIONS", {4.4f, -0.6f, 7.8f, -0.1f}},
        {18, "PASS CATALOGUE", kTopEdge},
        {19, "CORRIDA SET-UP", kTopBand},
        {20, "BULL-RINGS", kTopEdge},
        {25, "GAME OVER", kTopBand},
        {28, "THANK YOU FOR PLAYING", {1.0f, -3.4f, 7.0f, -2.6f}},
        {30, "NEXT PLAYER", kTopBand},
    };
}

}  // namespace

const std::vector<GuiWordsRow>& GuiWordsTable()
{
    // Built on the first call, and the language makes that first call thread-safe. FindGuiWords
    // and GuiWordsDifferByScreen keep pointers to its rows, so the vector must stay const.
    static const std::vector<GuiWordsRow> table = BuildTable();
    return table;
}

const GuiWordsRow* FindGuiWords(int screen, const std::string& node)
{
    for (const GuiWordsRow& row : GuiWordsTable()) {
        if (row.screen == screen && row.node == node) {
            // Points into the static table; the caller does not own it.
            return &row;
        }
    }
    return nullptr;
}

std::string GuiWordsOf(int screen, const std::string& node, int state)
{
    const GuiWordsRow* row = FindGuiWords(screen, node);
    // The sign is tested before the one-entry rule and the cast: a state of -1 gives no words even
    // for a control with fixed ones, and never turns into a huge index.
    if (!row || row->words.empty() || state < 0) {
        return {};
    }
    if (row->words.size() == 1) {
        return row->words.front();
    }
    const auto k = static_cast<std::size_t>(state);
    // For BTN_CATEGORY on screen 20, state 1 gives "FIRST CLASS" and state 4 an empty string.
    return k < row->words.size() ? row->words[k] : std::string();
}

bool GuiWordsDifferByScreen(const std::string& node)
{
    // Worked out once, on the first call, since the table does not change.
    static const std::set<std::string> differing = [] {
        std::map<std::string, const GuiWordsRow*> first;
        std::set<std::string> names;
        for (const GuiWordsRow& row : GuiWordsTable()) {
            // emplace keeps the first row of a name and leaves it alone when the name comes again.
            // Comparing later rows with that one is enough: if all equal the first, they equal
            // each other. BTN_GRP_CONTINUE says "CONTINUE" on screens 4 and 5, so it stays out of
            // the set.
            auto [at, fresh] = first.emplace(row.node, &row);
            if (!fresh && at->second->words != row.words) {
                names.insert(row.node);
            }
        }
        return names;
    }();
    return differing.count(node) != 0;
}

const std::vector<GuiTitle>& GuiTitles()
{
    static const std::vector<GuiTitle> titles = BuildTitles();
    return titles;
}

GuiTitle FindGuiTitle(int screen)
{
    for (const GuiTitle& title : GuiTitles()) {
        if (title.screen == screen) {
            return title;
        }
    }
    // Titles come back as copies, and the default one has screen 0, which is how a caller tells
    // that nothing was found.
    return {};
}

GuiRgb GuiInkColour(GuiKind kind, int state)
{
    const GuiRgb paper = GuiStateColour(kind, state);
    // A rough brightness in whole numbers, green counting most and blue least. The weights add up
    // to 10, so channels of 0 to 255 give 0 to 2550 and the limit lies just above the middle. A
    // paper of {250, 200, 60} gives 2010 and takes dark ink; {40, 20, 12} gives 252 and takes
    // white. Exactly 1300 still takes white.
    const int light = paper.r * 3 + paper.g * 6 + paper.b;
    return light > 1300 ? GuiRgb{40, 16, 8} : GuiRgb{255, 255, 255};
}

}  // namespace gamedata
