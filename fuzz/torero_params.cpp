// Section [RIREZI] from any bytes, through the parameter table into the
// torero's records: every record's numbers are finite, and life stays within
// 0 to 100 however many catches he takes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/torero/DAvezodData.h"

namespace {

// Aborts on the first bad record. Infinity and not-a-number both count as bad, and so does a name
// longer than 255 bytes.
void Check(const DAvezodClip& clip)
{
    if (!std::isfinite(clip.f1) || !std::isfinite(clip.f2) || clip.name.size() > 255) {
        std::abort();
    }
}

template <class Array>
void CheckAll(const Array& records)
{
    for (const DAvezodClip& clip : records) Check(clip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The section header goes in front, so input that opens no section of its own is read as
    // entries of [RIREZI].
    std::string text = "[RIREZI]\r\n";
    text.append(reinterpret_cast<const char*>(data), size);
    const std::string path =
        fuzz::ScratchFile("torero.ini", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    DAvezodParamTable table;
    table.ReadFile(path);
    std::remove(path.c_str());

    // Two row limits, each with a fresh tuning, so nothing from the first round, a lowered life
    // included, reaches the second.
    for (const std::size_t last : {std::size_t{140}, std::size_t{136}}) {
        DAvezodTuning tuning;
        tuning.ApplyParams(table, 0, last);
        DAvezodRecords& r = tuning.records;
        for (std::size_t row = 0; row < DAvezodParamTable::kRows; ++row) {
            // A row without a record gives null and is passed over.
            if (const DAvezodClip* clip = r.RecordOfRow(row)) Check(*clip);
        }
        CheckAll(r.kneeWalk);
        CheckAll(r.kneeTurn);
        for (const float v : {tuning.stabilizeSpeed, tuning.burladeroMinDist, tuning.burladeroAngle,
                              tuning.barreraMinDist, tuning.barreraAngle, tuning.muerteRadius, tuning.muerteAngle,
                              tuning.trapoDist, tuning.locatorSpeed}) {
            if (!std::isfinite(v)) std::abort();
        }
        // Life is tested after each catch, not just at the end, so a value that left the range and
        // came back would still be found.
        for (int i = 0; i < 12; ++i) {
            tuning.LoseLife();
            if (tuning.life < 0 || tuning.life > 100) std::abort();
        }
    }
    return 0;
}
