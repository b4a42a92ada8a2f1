/*
 * Turns a bullring file path into its score-card id by a substring search over kRingIdFiles.
 */
#include "game/records/GBullRingNames.h"

#include <string>

std::uint32_t IdentifyBullRing(std::string_view file)
{
    const std::size_t slash = file.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos) {
        file = file.substr(0, dot);
    }
    // An empty stem would be found in every name.
    if (file.empty()) {
        return 0;
    }
    std::string stem(file);
    for (char& c : stem) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // The loop runs on after a match, so a partial stem gets the last hit: "MO_INT" fits ids 1 to
    // 6 and gives 6.
    std::uint32_t id = 0;
    for (std::uint32_t i = 1; i < kRingIdFiles.size(); ++i) {
        if (kRingIdFiles[i].find(stem) != std::string_view::npos) {
            id = i;
        }
    }
    return id;
}
