#include "gamedata/SoundTable.h"

#include <algorithm>
#include <cstdio>

namespace gamedata {

namespace {

// A run of consecutive ids whose files are numbered from `first`.
struct Run {
    std::uint32_t id;
    const char* stem;
    int count;
    int first;
};

constexpr Run kRuns[] = {
    {0x10000, "SN_INTERFACE", 5, 1},
    {0x20000, "SN_WHISPER", 9, 1},
    {0x20009, "SN_APPLAUSEDOWN", 5, 1},
    {0x2000E, "SN_APPLAUSEUP", 6, 1},
    {0x20014, "SN_SHOUT", 4, 1},
    {0x20018, "SN_HISSING", 6, 1},
    {0x2001E, "SN_WAVING", 5, 1},
    {0x20023, "SN_GOODPUBLIC", 11, 1},
    // category 2, index 46 has no sound
    {0x2002F, "SN_BADPUBLIC", 14, 1},
    {0x2003D, "SN_OLE", 15, 1},
    {0x80000, "SN_CITE", 12, 1},
    {0x8000C, "SN_COGIDA", 1, 1},
    {0x100000, "SN_CHANGETERCIO", 1, 1},
    {0x100001, "SN_CHANGETERCIO", 1, 1},  // the same file under a second id
    {0x100002, "SN_NOTICE", 1, 1},
    {0x100003, "SN_PASODOBLE", 7, 1},
    {0x10000A, "SN_HAWBELL", 1, 1},
    {0x200000, "SN_HORSECRASH", 1, 1},
    {0x200001, "SN_HORSECRASH", 1, 3},
    {0x200002, "SN_HORSESNORT", 1, 1},
    {0x400000, "SN_SCHOOL_BANDERILLAS", 1, 0},
    {0x400001, "SN_SCHOOL_CAPOTE", 1, 0},
    {0x400002, "SN_SCHOOL_ESTOQUE", 1, 0},
    {0x400003, "SN_SCHOOL_MULETA", 1, 0},
    {0x400004, "SN_SCHOOL_VARA", 1, 0},
};

std::vector<SoundRecord> BuildTable()
{
    std::vector<SoundRecord> table;
    for (const Run& run : kRuns) {
        for (int k = 0; k < run.count; ++k) {
            char name[64];
            if (run.first == 0) {  // the school's files carry no number
                std::snprintf(name, sizeof name, "%s.WAV", run.stem);
            } else {
                std::snprintf(name, sizeof name, "%s_%02d.WAV", run.stem, run.first + k);
            }
            table.push_back({run.id + static_cast<std::uint32_t>(k), name});
        }
    }
    return table;
}

}  // namespace

const std::vector<SoundRecord>& GameSoundTable()
{
    static const std::vector<SoundRecord> table = BuildTable();
    return table;
}

std::vector<std::string> GameSoundFiles()
{
    std::vector<std::string> files;
    for (const SoundRecord& record : GameSoundTable()) {
        if (std::find(files.begin(), files.end(), record.file) == files.end()) {
            files.push_back(record.file);
        }
    }
    return files;
}

}  // namespace gamedata
