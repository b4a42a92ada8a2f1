/*
 * Looks up passes, voices and spare-row texts by category index, with no state and a defined
 * answer for an index out of range. BlankRowText and IsBlankRow belong together: both texts that
 * the first can return count as blank to the second.
 */
#include "game/frontend/GLearnCatalogue.h"

namespace LearnCatalogue {

namespace {

constexpr const char* kCapote[] = {
    "Belmontina", "Navarra", "Chicuelina", "Gaonera", "Delantal", "Larga Cordobesa", "Larga",
    "Farol",      "Portagayola", "Capotazo", "Mariposa", "Quite", "Ver\xF3nica",
};
constexpr const char* kVara[] = {"Picar"};
constexpr const char* kBanderillas[] = {"Clavar"};
// "Tel\xE9" and "fono" are separate literals because a hex escape takes all the hex digits after
// it, and the f would join it.
constexpr const char* kMuleta[] = {
    "Vuelta",        "Tel\xE9" "fono", "Derechazo",   "Pase natural",   "Tocar la testuz",
    "Pase de desprecio", "Pedresina",  "Dobl\xF3n",   "Dobl\xF3n de pecho", "Abaniqueo",
    "Pase de pecho", "Molinete",       "Trincherazo", "Kikirik\xED",    "Tir\xF3n",
};
constexpr const char* kEstoque[] = {"Matar"};

// Indexed by category, not sorted by voice: category 2 gives 0x400000, category 4 gives 0x400002.
constexpr std::int32_t kVoices[kCategoryCount] = {0x400001, 0x400004, 0x400000, 0x400003, 0x400002};

}  // namespace

std::span<const char* const> PassNames(std::int32_t category)
{
    switch (category) {
    case 0:
        return kCapote;
    case 1:
        return kVara;
    case 2:
        return kBanderillas;
    case 3:
        return kMuleta;
    case 4:
        return kEstoque;
    default:
        return {};
    }
}

std::int32_t CategoryVoice(std::int32_t category)
{
    return category >= 0 && category < kCategoryCount ? kVoices[category] : kVoices[0];
}

const char* BlankRowText(std::int32_t category)
{
    return category == 0 ? " " : "";
}

bool IsBlankRow(const char* text)
{
    return !text || text[0] == '\0' || (text[0] == ' ' && text[1] == '\0');
}

}  // namespace LearnCatalogue
