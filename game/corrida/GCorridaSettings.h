#pragma once
// The corrida's settings in section [GENERAL] of RIREZI.INI: the cheat
// level, the length of each tercio in minutes and the test mode.
#include <array>
#include <cstdint>

class GIniFile;

struct GCorridaSettings {
    // 1+ the torero's death does not end the corrida; 2+ the first tercio
    // ends without two picas, 3+ the second without four banderillas, 4+
    // the third without the kill.
    std::int32_t cheatLevel = 0;
    // Indexed by tercio 1 to 3.
    std::array<float, 4> tercioMinutes = {0.0f, 5.0f, 4.0f, 7.0f};
    // Enables the debug actions.
    bool testMode = false;

    // CHEATCODELEVEL (0 when missing), TIME_TERCIO1 to TIME_TERCIO3 (a
    // missing value, or one that is not above 0, keeps the current length)
    // and TESTMODE (on when not 0). True.
    bool ReadConfig(GIniFile& ini);
};
