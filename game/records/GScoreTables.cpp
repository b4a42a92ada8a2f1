/*
 * Holds the constant scoring tables and the lookups over them. An item row gives base points and
 * flag bits; each flag says that one class byte of a scored event applies, and that byte's code
 * selects a multiplier in the factor table. The timing and distance functions turn raw progress
 * and distance into such codes. The tables are built at compile time and never change, so the
 * functions share no mutable state and need no order of calls.
 */
#include "game/records/GScoreTables.h"

#include <array>

namespace {

// Ids jump from 48 to 52, so an id cannot serve as an index. Flags 0x90 join timing and distance:
// a near Veronica in the first half of a tercio gives 75 * 1.0 * 1.3 = 97.5, cut to 97. A hex
// escape in a name runs on through hex digits, so a letter from a to f must not follow one
// directly.
constexpr std::array<GScoreItem, 67> kItems = {{
    {1, 100, 0x00, "Nymes (Intern.)", 0},
    {2, 100, 0x00, "SanFrancisco (Intern.)", 0},
    {3, 100, 0x00, "Ecuador (Intern.)", 0},
    {4, 100, 0x00, "Peru (Intern.)", 0},
    {5, 100, 0x00, "Tokio (Intern.)", 0},
    {6, 100, 0x00, "Mexico (Intern.)", 0},
    {7, 100, 0x00, "Madrid (Primera)", 0},
    {8, 100, 0x00, "Sevilla (Primera)", 0},
    {9, 100, 0x00, "Barcelona (Primera)", 0},
    {10, 100, 0x00, "Valencia (Primera)", 0},
    {11, 100, 0x00, "Bilbao (Primera)", 0},
    {12, 100, 0x00, "Zaragoza (Primera)", 0},
    {13, 100, 0x00, "Donosti (Primera)", 0},
    {14, 200, 0x00, "Merida (Segunda)", 0},
    {15, 200, 0x00, "Pamplona (Segunda)", 0},
    {16, 200, 0x00, "Cadiz (Segunda)", 0},
    {17, 200, 0x00, "Caceres (Segunda)", 0},
    {18, 200, 0x00, "Valladolid (Segunda)", 0},
    {19, 300, 0x00, "Chinchon (Tercera)", 0},
    {20, 300, 0x00, "Mudela (Tercera)", 0},
    {21, 300, 0x00, "Ronda (Tercera)", 0},
    {22, 300, 0x00, "Portatil (Tercera)", 0},
    {23, 300, 0x00, "Escuela (Tentadero)", 0},
    {24, 5, 0x00, "Ruano Belchite", 0},
    {25, 5, 0x00, "Ulloa Carrasco", 0},
    {26, 10, 0x00, "Julian de la sierpe", 0},
    {27, 10, 0x00, "Almunia", 0},
    {28, 10, 0x00, "Ibarra Lezama", 0},
    {29, 20, 0x00, "Solana y Pardo", 0},
    {30, 20, 0x00, "Moreno Tiscar", 0},
    {31, 30, 0x00, "Arroyuelo", 0},
    {32, 10, 0x00, "Bad Bull", 0},
    {33, 30, 0x00, "Good Bull", 0},
    {34, 60, 0x00, "Excellent Bull", 0},
    {35, 75, 0x90, "Veronica", 1},
    {36, 100, 0x90, "Belmontina", 2},
    {37, 100, 0x90, "Navarra", 3},
    {38, 100, 0x90, "Chicuelina", 4},
    {39, 150, 0x90, "Gaonera", 5},
    {40, 75, 0x90, "Delantal", 6},
    {41, 100, 0x90, "Larga Cordobesa", 7},
    {42, 100, 0x90, "Larga", 8},
    {43, 200, 0x90, "Farol", 9},
    {44, 200, 0x90, "Portagayola", 10},
    {45, 50, 0x90, "Capotazo", 11},
    {46, 150, 0x90, "Mariposa", 12},
    {47, 50, 0x90, "Quite", 13},
    {48, 75, 0x20, "Puyazo de vara", 0},
    {52, 50, 0x40, "Band. Salto Bajo", 0},
    {53, 75, 0x40, "Band. Salto Medio", 0},
    {54, 100, 0x40, "Band. Salto Alto", 0},
    {55, 50, 0x90, "Vuelta", 14},
    {56, 50, 0x90, "Telefono", 15},
    {57, 75, 0x90, "Derechazo", 16},
    {58, 75, 0x90, "Natural", 17},
    {59, 50, 0x90, "Testud", 18},
    {60, 75, 0x90, "Desprecio", 19},
    {61, 150, 0x90, "Pedresina", 20},
    {62, 75, 0x90, "Dobl\xF3n", 21},
    {63, 75, 0x90, "Dobl\xF3n de pecho", 22},
    {64, 50, 0x90, "Abanico", 23},
    {65, 75, 0x90, "Pase de pecho", 24},
    {66, 100, 0x90, "Molinete", 25},
    {67, 75, 0x90, "Trincherazo", 26},
    {68, 75, 0x90, "Kikirik\xED", 27},
    {69, 50, 0x90, "Tir\xF3n", 28},
    {70, 50, 0x90, "Matar toro", 0},
}};

// The high digit of a code is the flag bit of its group: 0x1x timing, 0x2x place, 0x4x count, 0x8x
// distance. Rows need no order, since lookups compare codes. A factor of 0 wipes out the item's
// points.
constexpr std::array<GScoreFactor, 15> kFactors = {{
    {0x10, 1.0f, "Start "},
    {0x11, 1.0f, "Middle"},
    {0x12, 0.7f, "First Notice"},
    {0x13, 0.5f, "Second Notice"},
    {0x14, 0.0f, "Third Notice"},
    {0x22, 0.0f, "Centre"},
    {0x21, 0.0f, "Between Lines"},
    {0x20, 1.0f, "Close Barreras"},
    {0x40, 1.0f, "One"},
    {0x41, 2.0f, "Two"},
    {0x84, 0.7f, "Very Far"},
    {0x83, 0.9f, "Far "},
    {0x82, 1.0f, "Normal"},
    {0x81, 1.3f, "Near"},
    {0x80, 1.5f, "None"},
}};

// The 23 rings share one set of thresholds. FindTrophyRow relies on the ring number being the
// index plus one.
constexpr std::array<GTrophyRow, 23> MakeTrophyRows()
{
    std::array<GTrophyRow, 23> rows{};
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        rows[i] = {i + 1, {1700, 2000, 2300, 3000, 3500}};
    }
    return rows;
}

constexpr std::array<GTrophyRow, 23> kTrophies = MakeTrophyRows();

}  // namespace

std::span<const GScoreItem> ScoreItems() { return kItems; }
std::span<const GScoreFactor> ScoreFactors() { return kFactors; }
std::span<const GTrophyRow> TrophyRows() { return kTrophies; }

// Scans the table because the ids have a gap; 0 and 49 to 51 give null. The pointer leads into
// static data and stays valid.
const GScoreItem* FindScoreItem(std::uint32_t id)
{
    for (const GScoreItem& item : kItems) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

float ScoreFactor(std::uint8_t code)
{
    for (const GScoreFactor& f : kFactors) {
        if (f.code == code) {
            return f.factor;
        }
    }
    // Code 0, which TimingClass gives for progress not above zero, ends here and leaves the points
    // unchanged.
    return 1.0f;
}

const GTrophyRow* FindTrophyRow(std::uint32_t ring)
{
    // Row i holds ring i + 1.
    static_assert(kTrophies.front().ring == 1 && kTrophies.back().ring == kTrophies.size());
    // Ring 0 has to fail the first test, or ring - 1 would wrap to a huge index.
    return ring >= 1 && ring <= kTrophies.size() ? &kTrophies[ring - 1] : nullptr;
}

const char* GetItemName(std::uint32_t id)
{
    const GScoreItem* item = FindScoreItem(id);
    return item ? item->name : nullptr;
}

std::uint32_t GetItemIcon(std::uint32_t id)
{
    const GScoreItem* item = FindScoreItem(id);
    return item ? item->icon : 0;
}

// The limits are exclusive: exactly 50 is still the start class. Progress 95 ends as first notice
// in tercio 1, but as third notice, factor 0, in tercio 3.
std::uint8_t TimingClass(double progress, std::uint32_t tercio)
{
    // Each later test overrides the earlier; a NaN progress passes none.
    std::uint8_t timing = 0;
    if (progress > 0.0) {
        timing = kTimingStart;
    }
    if (progress > 50.0) {
        timing = kTimingMiddle;
    }
    if (tercio == 3) {
        if (progress > 70.0) {
            timing = kTimingFirstNotice;
        }
        if (progress > 80.0) {
            timing = kTimingSecondNotice;
        }
        if (progress > 90.0) {
            timing = kTimingThirdNotice;
        }
    } else if (progress > 94.0) {
        timing = kTimingFirstNotice;
    }
    return timing;
}

// Limits are tested in rising order and belong to the class above them: 0.05 is near, 1.0 normal,
// 3.0 very far. A negative distance falls in the first class.
std::uint8_t DistanceClass(float distance)
{
    if (distance < 0.05f) {
        return kDistanceNone;
    }
    if (distance < 1.0f) {
        return kDistanceNear;
    }
    if (distance < 2.0f) {
        return kDistanceNormal;
    }
    if (distance < 3.0f) {
        return kDistanceFar;
    }
    return kDistanceVeryFar;  // also a distance that is not a number
}
