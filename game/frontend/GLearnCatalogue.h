#pragma once
// The pass catalogue's tables: its five categories (0 capote, 1 vara, 2
// banderillas, 3 muleta, 4 estoque; not the school's numbering), the passes
// each lists, row by row, and the voice that announces it. Pass names are
// Windows-1252 bytes, equal to the school's, which looks a pass up by them.
#include <cstdint>
#include <span>

namespace LearnCatalogue {

inline constexpr std::int32_t kCategoryCount = 5;
inline constexpr int kRowCount = 16;
// The five voices, 0x400000 to 0x400004.
inline constexpr std::int32_t kFirstVoice = 0x400000;
inline constexpr std::int32_t kVoiceCount = 5;

// The category's passes, row 0 first; none outside 0..4.
std::span<const char* const> PassNames(std::int32_t category);
// The category's voice; 0x400001 (capote) outside 0..4.
std::int32_t CategoryVoice(std::int32_t category);
// The text of a spare row: one space for the capote list, empty otherwise.
const char* BlankRowText(std::int32_t category);
// A row that holds no pass: " " or empty.
bool IsBlankRow(const char* text);

}  // namespace LearnCatalogue
