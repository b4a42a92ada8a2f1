// The files the game reads before anything else: its four TrueType fonts,
// the player's configuration RIREZI.CFG and the tuning file RIREZI.INI.
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/GIniFile.h"
#include "gamedata/Families.h"

namespace gamedata {

namespace {

struct FontCopy {
    const char* file;    // the name the game registers
    const char* source;  // the DejaVu face it is a copy of
};

constexpr std::array kFonts = {
    FontCopy{"GTF_TIMES.TTF", "DejaVuSerif.ttf"},
    FontCopy{"GTF_LUCON.TTF", "DejaVuSansMono.ttf"},
    FontCopy{"GTF_VOGUEN2.TTF", "DejaVuSans-Bold.ttf"},
    FontCopy{"GTF_SILVUS__.TTF", "DejaVuSerif-Bold.ttf"},
};

// The torero's keys as a fresh configuration has them (KEY00 to KEY12).
constexpr std::array kDefaultKeys = {"HOME",     "END", "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT",
                                     "S",        "A",   "SPACE",  "X",         "D",      "W"};

// An INI file written through the game's own INI class; true when it wrote.
template <class Fill>
bool WriteIni(DataSink& sink, const char* file, Fill fill)
{
    const std::string path = sink.Prepare(file);
    if (path.empty()) {
        return false;
    }
    // The INI class reads a file that exists: start from none, so that a
    // run over old data writes the same file as a clean one.
    std::error_code error;
    std::filesystem::remove(path, error);
    bool ok = false;
    {
        GIniFile ini(path.c_str(), false);
        ok = fill(ini) && ini.ParseOrWrite(GIniFile::kWrite);
    }
    return ok || sink.Fail(file, "cannot write " + path);
}

}  // namespace

bool BuildStartupFiles(DataSink& sink)
{
    for (const FontCopy& font : kFonts) {
        if (!sink.CopyFile(sink.GetOptions().fontFolder / font.source, std::string("Fonts\\") + font.file)) {
            return false;
        }
    }

    // The values a missing RIREZI.CFG gives, written out in the order the
    // game saves them (volumes with six decimals).
    const bool config = WriteIni(sink, "RIREZI.CFG", [](GIniFile& ini) {
        bool ok = ini.SetValue("GENERAL", "SCREENRESOLUTION", "0");
        for (std::size_t i = 0; i < kDefaultKeys.size(); ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "%s%02d", "KEY", static_cast<int>(i));
            ok = ini.SetValue("GENERAL", key, kDefaultKeys[i]) && ok;
        }
        // "%d,%f" as the game saves it, in the C locale whatever the user's.
        char volume[32];
        const auto end = std::to_chars(volume, volume + sizeof volume, 0.5, std::chars_format::fixed, 6).ptr;
        const std::string sound = "1," + std::string(volume, end);
        ok = ini.SetValue("GENERAL", "FXSOUND", sound) && ok;
        ok = ini.SetValue("GENERAL", "MUSICSOUND", sound) && ok;
        for (const char* feature :
             {"BLOOD", "PARTICLES", "SHADOWOBJ", "SHADOWBULLRING", "LENSFLARE", "FOOTPRINTS", "BUMPMAPS"}) {
            ok = ini.SetValue("FEATURES", feature, "1") && ok;
        }
        return ok;
    });
    if (!config) {
        return false;
    }

    // The corrida's and the player set-up's keys at their defaults; the
    // torero's parameter section stays empty so its table's defaults apply.
    return WriteIni(sink, "RIREZI.INI", [](GIniFile& ini) {
        bool ok = ini.SetValue("GENERAL", "CHEATCODELEVEL", "0");
        ok = ini.SetValue("GENERAL", "TIME_TERCIO1", "5.0") && ok;
        ok = ini.SetValue("GENERAL", "TIME_TERCIO2", "4.0") && ok;
        ok = ini.SetValue("GENERAL", "TIME_TERCIO3", "7.0") && ok;
        ok = ini.SetValue("GENERAL", "TESTMODE", "0") && ok;
        ok = ini.SetValue("GENERAL", "DEF_BULLRING", "MO_PRI_BARCELONA.GRF") && ok;
        ok = ini.SetValue("GENERAL", "DEF_BULL", "MO_BULL_01.GRF") && ok;
        ok = ini.SetValue("GENERAL", "DEF_TORERO", "MO_TORERO_01.GRF") && ok;
        ok = ini.SetValue("GENERAL", "DEF_BULLSKIN", "T_NEGROZAINO.TGA") && ok;
        return ini.AddSection("RIREZI") && ok;
    });
}

}  // namespace gamedata
