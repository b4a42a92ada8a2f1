/*
 * Builds the torero's table of clip records, each a clip name with two fractions or limits.
 * BuildDefaults clears the object, then walks the rows of a default parameter table and writes
 * each one to the place that RecordOfRow or NameOfRow gives for it. Clips without a row of their
 * own are then set from name lists in the code. The order of both the rows and the lists matters,
 * because the records are found by position.
 */
#include "game/torero/DAvezodRecords.h"

#include "game/corrida/DAvezodParamTable.h"

namespace {

// Rows list forward, backward, right, left; the records right, left,
// forward, backward.
constexpr std::size_t kFromRowOrder[4] = {DAvezodRecords::kForward, DAvezodRecords::kBackward,
                                          DAvezodRecords::kRight, DAvezodRecords::kLeft};

// Gives a run of records the same two values. The count must fit both the record array and the
// name list, as neither length is checked here.
void SetAll(DAvezodClip* records, std::size_t count, const char* const* names, float f1, float f2)
{
    for (std::size_t i = 0; i < count; ++i) {
        records[i].Set(names[i], f1, f2, 0);
    }
}

}  // namespace

// Returns a pointer into this object, so the caller writes the record in place. Null means that
// the row has no clip record, and BuildDefaults then tries NameOfRow.
DAvezodClip* DAvezodRecords::RecordOfRow(std::size_t row)
{
    if (row == 10) return &olivo;
    // Adding 2 modulo 4 swaps the two pairs: rows 11, 12, 13, 14 go to records 2, 3, 0, 1.
    if (row >= 11 && row <= 14) return &cogida[(row - 11 + 2) % 4];  // front, back, right, left
    if (row >= 19 && row <= 22) return &walkCapote[kFromRowOrder[row - 19]];
    if (row >= 23 && row <= 26) return &walkCapoteChanged[kFromRowOrder[row - 23]];
    if (row >= 27 && row <= 30) return &runCapote[kFromRowOrder[row - 27]];
    if (row == 31 || row == 32) return &turn[row - 31];
    // Sides alternate and pases advance every second row: row 33 is side 0, pase 0, and row 54 is
    // side 1, pase 10.
    if (row >= 33 && row <= 54) return &capotePase[(row - 33) % 2][(row - 33) / 2];  // Veronica .. Capotazo
    if (row >= 55 && row <= 57) return &citeCapote[row - 55];
    // Continues the same pairs at pases 11 and 12, after the cite rows in between; row 61 gives
    // side 1, pase 12.
    if (row >= 58 && row <= 61) return &capotePase[(row - 58) % 2][11 + (row - 58) / 2];  // Mariposa, Quite
    if (row >= 64 && row <= 67) return &walkBanderillasAlone[kFromRowOrder[row - 64]];
    if (row >= 68 && row <= 71) return &runBanderillasAlone[kFromRowOrder[row - 68]];
    if (row >= 72 && row <= 75) return &walkBanderillas[kFromRowOrder[row - 72]];
    if (row >= 76 && row <= 79) return &runBanderillas[kFromRowOrder[row - 76]];
    if (row >= 80 && row <= 85) return &banderillasPlace[row - 80];
    if (row >= 86 && row <= 91) return &citeBanderillas[row - 86];
    // Two blocks of eight, walking from row 92 and running from row 100, each with four directions
    // for two hands.
    if (row >= 92 && row <= 107) {
        // Hand alternates right, left; directions come in pairs forward,
        // backward, right, left.
        const std::size_t k = (row - 92) % 8;
        // Row 97 gives k = 5, so direction pair 2, which is right, and the odd k means the left
        // hand: walkMuletaLeft at kRight.
        const std::size_t dir = kFromRowOrder[k / 2];
        const bool left = (k % 2) == 1;
        if (row < 100) return left ? &walkMuletaLeft[dir] : &walkMuletaRight[dir];
        return left ? &runMuletaLeft[dir] : &runMuletaRight[dir];
    }
    // Written out row by row because the right-then-left pattern breaks at 114 and 115, and 118
    // has no left partner.
    switch (row) {
    case 108: return &muletaPase[0][0];
    case 109: return &muletaPase[1][0];
    case 110: return &muletaPase[0][1];
    case 111: return &muletaPase[1][1];
    case 112: return &muletaPase[0][2];  // Derechazo
    case 113: return &muletaPase[1][2];  // Natural
    case 114: return &muletaPase[1][3];  // TESTUD_LEFT comes first
    case 115: return &muletaPase[0][3];
    case 116: return &muletaPase[0][4];
    case 117: return &muletaPase[1][4];
    case 118: return &muletaPase[0][5];  // one Tiron row: see ApplyRow
    default: break;
    }
    if (row >= 119 && row <= 134) {
        // Rows run Pedresina, Doblon, Abanico, Doblon de pecho, Pecho ..
        // Kikiriki; the back class starts with the Doblon de pecho, so the
        // Abanico and Doblon de pecho rows trade places.
        static constexpr std::size_t kSlot[8] = {6, 7, 9, 8, 10, 11, 12, 13};
        // Row 123 gives k = 4, hand 0, slot 9; row 126 gives k = 7, hand 1, slot 8. Slots 8 to 13
        // must stay together, as the muleta state counts back pases from slot 8.
        const std::size_t k = row - 119;
        return &muletaPase[k % 2][kSlot[k / 2]];
    }
    // Slot 13 is the disarm clip that the capote state plays on contact with the bull.
    if (row == 135 || row == 136) return &capotePase[row - 135][13];
    if (row >= 137 && row <= 140) return &cogidaAtras[(row - 137 + 2) % 4];
    return nullptr;
}

// For rows that supply only a clip name; BuildDefaults drops their two fractions.
std::string* DAvezodRecords::NameOfRow(std::size_t row)
{
    if (row >= 15 && row <= 18) return &capoteNeutral[row - 15];
    if (row == 63) return &banderillasNeutral;
    return nullptr;
}

void DAvezodRecords::BuildDefaults()
{
    *this = DAvezodRecords{};
    // The records the table sets start from the table's own defaults.
    const DAvezodParamTable defaults;
    // Decoded once and kept, since the knees row is read again after the loop.
    const auto rows = defaults.DecodeClips();
    // A row that has neither a record nor a name place is passed over without effect.
    for (std::size_t r = DAvezodParamTable::kFirstClipRow; r < DAvezodParamTable::kRows; ++r) {
        if (DAvezodClip* rec = RecordOfRow(r)) {
            rec->Set(rows[r].name, rows[r].f1, rows[r].f2, 0);
        } else if (std::string* name = NameOfRow(r)) {
            *name = rows[r].name;
        }
    }
    // Only one Tiron row exists; the left hand starts with its own clip.
    muletaPase[1][5].Set("Tiron_Left", 0.5f, 0.8f, 0);

    static const char* const kKneeWalk[4] = {"Knees_Walk_Right", "Knees_Walk_Left",
                                             "Knees_Walk_Forward", "Knees_Walk_Backward"};
    static const char* const kKneeTurn[2] = {"Knees_Rotate_Right", "Knees_Rotate_Left"};
    // These two values act as limits for whole groups: a first value of 2 gives every knee walk 1
    // and 2, while the second value goes into both fields of each knee turn.
    const float knees1 = rows[DAvezodParamTable::kKnees].f1;
    const float knees2 = rows[DAvezodParamTable::kKnees].f2;
    SetAll(kneeWalk.data(), 4, kKneeWalk, knees1 / 2.0f, knees1);
    SetAll(kneeTurn.data(), 2, kKneeTurn, knees2, knees2);

    static const char* const kMuletaNeutral[6] = {"Neutro_Front_Right", "Neutro_Side_Right",
                                                  "Neutro_Pecho_Right", "Neutro_Front_Left",
                                                  "Neutro_Side_Left", "Neutro_Pecho_Left"};
    // These are bare names, so they are copied directly and not through SetAll. Front, side and
    // pecho for the right hand come first, then the left.
    for (std::size_t i = 0; i < 6; ++i) muletaNeutral[i] = kMuletaNeutral[i];
    static const char* const kCiteMuleta[6] = {"Cite_Front_Right", "Cite_Side_Right",
                                               "Cite_Pecho_Right", "Cite_Front_Left",
                                               "Cite_Side_Left", "Cite_Pecho_Left"};
    SetAll(citeMuleta.data(), 6, kCiteMuleta, 0.5f, 0.8f);
    static const char* const kCruzar[2] = {"Cruzar_Cite_Right", "Cruzar_Cite_Left"};
    SetAll(citeCruzar.data(), 2, kCruzar, 0.5f, 0.8f);
    static const char* const kTurned[8] = {
        "Cogida_Right_Right", "Cogida_Right_Left", "Cogida_Front_Right", "Cogida_Back_Right",
        "Cogida_Left_Right",  "Cogida_Left_Left",  "Cogida_Front_Left",  "Cogida_Back_Left"};
    SetAll(cogidaTurned.data(), 8, kTurned, 0.9f, 0.9f);
    static const char* const kBurCapote[7] = {
        "Capote_Burladero_Normal_Right", "Capote_Burladero_Apurado_Right",
        "Capote_Burladero_Normal_Left",  "Capote_Burladero_Apurado_Left",
        "Capote_Burladero_Quieto",       "Capote_Burladero_Out_Right",
        "Capote_Burladero_Out_Left"};
    SetAll(burladeroCapote.data(), 7, kBurCapote, 0.9f, 0.9f);
    // Must follow SetAll, which would overwrite it. Only the way out to the right, entry 5, gets
    // the shorter second value; entry 6 keeps 0.9.
    burladeroCapote[5].f2 = 0.8f;
    static const char* const kBurBand[7] = {
        "Banderillas_Burladero_Normal_Right", "Banderillas_Burladero_Apurado_Right",
        "Banderillas_Burladero_Normal_Left",  "Banderillas_Burladero_Apurado_Left",
        "Banderillas_Burladero_Quieto",       "Banderillas_Burladero_Out_Right",
        "Banderillas_Burladero_Out_Left"};
    SetAll(burladeroBanderillas.data(), 7, kBurBand, 0.9f, 0.9f);
    burladeroBanderillas[5].f2 = 0.8f;
    static const char* const kBurMuleta[10] = {
        "Muleta_Burladero_Normal_Right_Right", "Muleta_Burladero_Normal_Right_Left",
        "Muleta_Burladero_Normal_Left_Right",  "Muleta_Burladero_Normal_Left_Left",
        "Muleta_Burladero_Quieto_Right",       "Muleta_Burladero_Quieto_Left",
        "Muleta_Burladero_Out_Right_Right",    "Muleta_Burladero_Out_Right_Left",
        "Muleta_Burladero_Out_Left_Right",     "Muleta_Burladero_Out_Left_Left"};
    // Ten entries where the other two lists have seven: each clip here comes as a right and left
    // pair, and there are no Apurado entries.
    SetAll(burladeroMuleta.data(), 10, kBurMuleta, 0.9f, 0.9f);
    static const char* const kEscuela[16] = {
        "Cogida_Escuela_Right",       "Cogida_Escuela_Left",        "Cogida_Escuela_Front",
        "Cogida_Escuela_Back",        "Cogida_Escuela_Atras_Right", "Cogida_Escuela_Atras_Left",
        "Cogida_Escuela_Atras_Front", "Cogida_Escuela_Atras_Back",  "Cogida_Escuela_Right_Right",
        "Cogida_Escuela_Right_Left",  "Cogida_Escuela_Front_Right", "Cogida_Escuela_Back_Right",
        "Cogida_Escuela_Left_Right",  "Cogida_Escuela_Left_Left",   "Cogida_Escuela_Front_Left",
        "Cogida_Escuela_Back_Left"};
    // Four plain catches, four Atras and eight turned ones. The last eight follow the order of
    // kTurned, so entry 8 + i is the school form of cogidaTurned entry i.
    SetAll(cogidaEscuela.data(), 16, kEscuela, 0.9f, 0.9f);
}
