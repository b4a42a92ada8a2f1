/*
 * Fills the settings from an ini object, turning each text value into a number with the decimal
 * parsers. The cheat level and test mode are reset before their lookup, while a tercio length
 * changes only when a usable value is found.
 */
#include "game/corrida/GCorridaSettings.h"

#include <cmath>
#include <string>

#include "framework/GIniFile.h"
#include "game/corrida/GDecimalText.h"

bool GCorridaSettings::ReadConfig(GIniFile& ini)
{
    std::string value;
    cheatLevel = 0;
    if (ini.GetValue("GENERAL", "CHEATCODELEVEL", value)) {
        cheatLevel = DecimalInt(value);
    }
    for (int n = 1; n <= 3; ++n) {
        if (ini.GetValue("GENERAL", "TIME_TERCIO" + std::to_string(n), value)) {
            // Unreadable text comes back as 0, fails the check below and so keeps the current
            // length.
            const float minutes = DecimalFloat(value);
            // A tercio of no length, or a negative one, would end at once.
            if (std::isfinite(minutes) && minutes > 0.0f) {
                tercioMinutes[n] = minutes;
            }
        }
    }
    testMode = false;
    if (ini.GetValue("GENERAL", "TESTMODE", value)) {
        testMode = DecimalInt(value) != 0;
    }
    return true;
}
