#pragma once
// The numbers the application, its flow, the game modes, the menus, the
// corrida and the school share: mode kinds, screens, menu requests, flow
// states and events, and the ids and codes of the events they send.
#include <cstdint>

// Game mode kinds; also the game mode id of the corrida and the set-ups.
enum GGameModeKind : std::int32_t {
    GM_INTERNATIONAL = 0,
    GM_ONE2ONE = 1,
    GM_ROAD_TRIUMPH = 2,
    GM_SCHOOL = 3,
};
inline constexpr std::int32_t kGameModeCount = 4;

// GGameMode::Command codes.
enum GGameModeCommand : std::int32_t {
    GMC_START = 1,
    GMC_RESUME = 2,
    GMC_PAUSE = 3,
    GMC_FINISH = 4,
};

// Screens of the game UI.
enum GGameScreen : std::uint16_t {
    SCR_MAIN_MENU = 1,
    SCR_INGAME_MANO = 4,
    SCR_INGAME_CORRIDA = 5,
    SCR_USER_NAME = 7,
    SCR_LEARN = 18,
    SCR_CFG_SCENE = 19,
    SCR_GAME_OVER = 25,
    SCR_EXIT_CREDITS = 28,
    SCR_MANO_RESULT = 29,
    SCR_NEXT_PLAYER = 30,
};

// Request numbers of a GUIEvent.
enum GUIRequest : std::int32_t {
    UIR_START_FIGHT = 0,
    UIR_RESUME_FIGHT = 1,
    UIR_SHOW_HELP = 3,
    UIR_LEAVE_FIGHT = 4,
    UIR_EXIT_APP = 5,
    UIR_SET_RESOLUTION = 6,
    UIR_APPLY_SOUND = 7,
    UIR_RESTART_FIGHT = 8,
    UIR_SELECT_MODE = 9,
    UIR_LEARN_PASS = 10,
};

// States of the application flow.
enum GFlowState : std::int32_t {
    FS_START = 1,
    FS_INTRO = 2,
    FS_MENU = 3,
    FS_SETUP = 4,
    FS_MANO_RESULT = 5,
    FS_NEXT_PLAYER = 6,
    FS_PAUSE_MENU = 7,
    FS_GAME_OVER = 8,
    FS_HELP = 9,
    FS_START_GAME = 10,
    FS_RESUME_GAME = 11,
    FS_RESTART_GAME = 12,
    FS_END_GAME = 13,
    FS_QUIT = 14,
};

// Events of the application flow.
enum GFlowEvent : std::int32_t {
    FE_NONE = 0,
    FE_INTRO = 1,
    FE_MENU = 2,
    FE_SETUP = 3,
    FE_GAME_OVER = 4,
    FE_MANO_RESULT = 5,
    FE_NEXT_PLAYER = 6,
    FE_PAUSE = 7,
    FE_HELP = 8,
    FE_START = 9,
    FE_RESUME = 10,
    FE_RESTART = 11,
    FE_END = 12,
    FE_QUIT = 13,
};

// Event ids of the game's senders.
inline constexpr std::uint32_t kEventGameUI = 0x80000;
inline constexpr std::uint32_t kEventBullFight = 0x100000;
inline constexpr std::uint32_t kEventEscuela = 0x4000000;

// Codes of a GBullFightEvent.
enum GBullFightCode : std::int32_t {
    BFE_LEAVE = 1,
    BFE_ABORTED = 2,
    BFE_FINISHED = 3,
};

// Codes of a GEscuelaGameEvent.
inline constexpr std::int32_t kEscuelaLessonLeft = 0x4000000;
inline constexpr std::int32_t kEscuelaAllDone = 0x4000001;

// The application's eight viewports and the ones the shell names.
inline constexpr int kViewportCount = 8;
inline constexpr int kViewportGame = 2;
inline constexpr int kViewportInset = 4;
inline constexpr int kViewportGUI = 7;

// The menus' game mode (0 school, 1 national corrida, 2 international
// corrida, 3 career, 4 mano a mano) as the application's mode kind.
inline constexpr std::int32_t GameModeOfSetup(std::int32_t setupMode)
{
    switch (setupMode) {
    case 0:
        return GM_SCHOOL;
    case 3:
        return GM_ROAD_TRIUMPH;
    case 4:
        return GM_ONE2ONE;
    default:
        return GM_INTERNATIONAL;
    }
}

// The learning screen's pass row as the school's pass value.
inline constexpr std::int32_t SchoolPassOfRow(std::int32_t row)
{
    constexpr std::int32_t kPasses[] = {1, 4, 0, 3, 2};
    return row >= 0 && row < 5 ? kPasses[row] : 0;
}

// The school's pass categories (the lesson table's first column).
enum GSchoolCategory : std::int32_t {
    SC_BANDERILLAS = 0,
    SC_CAPOTE = 1,
    SC_KILL = 2,
    SC_MULETA = 3,
    SC_PICADOR = 4,
    SC_NONE = 5,
};
inline constexpr std::int32_t kSchoolCategoryCount = 5;

// The school's pass category as the learning screen's pass row (the inverse
// of SchoolPassOfRow); 0 for none and any other value.
inline constexpr std::int32_t CatalogueRowOfSchoolPass(std::int32_t category)
{
    constexpr std::int32_t kRows[] = {2, 0, 4, 3, 1};
    return category >= 0 && category < kSchoolCategoryCount ? kRows[category] : 0;
}
