/*
 * Builds the torero's tuning table from built-in text defaults, lets an INI section or a caller
 * replace single values, and turns the text into numbers and clip records on request. The
 * constructor fills all the rows first, so a read or SetValue works on a complete table and
 * untouched rows keep their defaults. Nothing decoded is cached: Scalar, LifeDec and DecodeClips
 * parse the row text again at each call, so they must be called again after a value changes. The
 * row number is the shared key between the default list, the header's Row constants and KindOf.
 */
#include "game/corrida/DAvezodParamTable.h"

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "framework/GIniFile.h"
#include "game/corrida/GDecimalText.h"
#include "platform/fileio.h"

namespace {

// One built-in row, pointing at string literals; the constructor copies the text into the table's
// own buffers, so these are never modified.
struct Default {
    const char* key;
    const char* value;
};

// The position in this list is the row number. Inserting, removing or moving an entry shifts the
// Row constants in the header and the literal rows 15 to 18 and 63 in KindOf, and changes what
// DecodeClips carries from one row to the next. The list must hold exactly kRows entries: one too
// many does not compile, while a missing one leaves null pointers that the constructor cannot copy
// from.
constexpr Default kDefaults[DAvezodParamTable::kRows] = {
    {"ESTABILIZESPEED", "1.0f"},
    {"BURLADERO_MINDIST", "2.0f"},
    {"BURLADERO_ANGLE", "0.6f"},
    {"BARRERA_MINDIST", "1.5f"},
    {"BARRERA_ANGLE", "0.4f"},
    {"MUERTE_RADIUS", "0.5f"},
    {"MUERTE_ANGLE", "0.5f"},
    {"TRAPO_DIST", "-0.12f"},
    {"LIFE_DEC", "16"},
    {"LOCATOR_SPEED", "1.4f"},
    {"OLIVO", "Olivo,0.5f,0.9f"},
    {"COGIDA_FRONT", "Cogida_Front,0.5f,0.9f"},
    {"COGIDA_BACK", "Cogida_Back,0.5f,0.9f"},
    {"COGIDA_RIGHT", "Cogida_Right,0.5f,0.9f"},
    {"COGIDA_LEFT", "Cogida_Left,0.5f,0.9f"},
    {"STAY_STILL_CAPOTE_RIGHT", "Capote_Right,"},
    {"STAY_STILL_CAPOTE_LEFT", "Capote_Left,"},
    {"STAY_STILL_CAPOTE_CHANGED_RIGHT", "Capote_Back,"},
    {"STAY_STILL_CAPOTE_CHANGED_LEFT", "Capote_Back,"},
    {"WALK_CAPOTE_FORWARD", "Walk_Capote_Forward,0.002f,0.03487f"},
    {"WALK_CAPOTE_BACKWARD", "Walk_Capote_Backward,0.002f,0.02093f"},
    {"WALK_CAPOTE_RIGHT", "Walk_Capote_Right,0.002f,0.016f"},
    {"WALK_CAPOTE_LEFT", "Walk_Capote_Left,0.002f,0.016f"},
    {"WALK_CAPOTE_CHANGED_FORWARD", "Walk_Capote_Back_Forward,0.002f,0.03487f"},
    {"WALK_CAPOTE_CHANGED_BACKWARD", "Walk_Capote_Back_Backward,0.002f,0.02093f"},
    {"WALK_CAPOTE_CHANGED_RIGHT", "Walk_Capote_Back_Right,0.002f,0.016f"},
    {"WALK_CAPOTE_CHANGED_LEFT", "Walk_Capote_Back_Left,0.002f,0.016f"},
    {"RUN_CAPOTE_FORWARD", "Run_Capote_Forward,0.008f,0.11f"},
    {"RUN_CAPOTE_BACKWARD", "Run_Capote_Backward,0.0085f,0.11f"},
    {"RUN_CAPOTE_RIGHT", "Run_Capote_Right,0.005f,0.0316f"},
    {"RUN_CAPOTE_LEFT", "Run_Capote_Left,0.005f,0.0316f"},
    {"ROTATE_CAPOTE_RIGHT", "Walk_Capote_Right,0.05f,0.05f"},
    {"ROTATE_CAPOTE_LEFT", "Walk_Capote_Left,0.05f,0.05f"},
    {"VERONICA_RIGHT", "Veronica_Right,0.5f,0.75f"},
    {"VERONICA_LEFT", "Veronica_Left,0.5f,0.75f"},
    {"BELMONTINA_RIGHT", "Belmontina_Right,0.5f,0.8f"},
    {"BELMONTINA_LEFT", "Belmontina_Left,0.5f,0.8f"},
    {"NAVARRA_RIGHT", "Navarra_Right,0.5f,0.8f"},
    {"NAVARRA_LEFT", "Navarra_Left,0.5f,0.8f"},
    {"CHICUELINA_RIGHT", "Chicuelina_Right,0.5f,0.8f"},
    {"CHICUELINA_LEFT", "Chicuelina_Left,0.5f,0.8f"},
    {"GAONERA_RIGHT", "Gaonera_Right,0.5f,0.8f"},
    {"GAONERA_LEFT", "Gaonera_Left,0.5f,0.8f"},
    {"DELANTAL_RIGHT", "Delantal_Right,0.5f,0.8f"},
    {"DELANTAL_LEFT", "Delantal_Left,0.5f,0.8f"},
    {"LARGA_CORDOBESA_RIGHT", "Larga_Cordobesa_Right,0.5f,0.8f"},
    {"LARGA_CORDOBESA_LEFT", "Larga_Cordobesa_Left,0.5f,0.8f"},
    {"LARGA_RIGHT", "Larga_Right,0.5f,0.8f"},
    {"LARGA_LEFT", "Larga_Left,0.5f,0.8f"},
    {"FAROL_RIGHT", "Farol_Right,0.5f,0.8f"},
    {"FAROL_LEFT", "Farol_Left,0.5f,0.8f"},
    {"PORTAGAYOLA_RIGHT", "Portagayola_Right,0.5f,0.8f"},
    {"PORTAGAYOLA_LEFT", "Portagayola_Left,0.5f,0.8f"},
    {"CAPOTAZO_RIGHT", "Capotazo_Right,0.5f,0.8f"},
    {"CAPOTAZO_LEFT", "Capotazo_Left,0.5f,0.8f"},
    {"CITE_CAPOTE_RIGHT", "Cite_Capote_Right,0.5f,0.8"},
    {"CITE_CAPOTE_LEFT", "Cite_Capote_Left,0.5f,0.8"},
    {"CITE_CAPOTE_CHANGED", "Cite_Capote_Back,0.5f,0.8"},
    {"MARIPOSA_RIGHT", "Mariposa_Right,0.5f,0.8f"},
    {"MARIPOSA_LEFT", "Mariposa_Left,0.5f,0.8f"},
    {"QUITE_RIGHT", "Quite_Right,0.5f,0.8f"},
    {"QUITE_LEFT", "Quite_Left,0.5f,0.8f"},
    {"KNEES", ",0.01f,0.04f"},
    {"STAY_STILL_BANDERILLAS", "Banderillas_Neutro,"},
    {"WALK_WITHOUT_BANDERILLAS_FORWARD", "Walk_Banderillas_Forward_Alone,0.002f,0.03487f"},
    {"WALK_WITHOUT_BANDERILLAS_BACKWARD", "Walk_Banderillas_Backward,0.002f,0.02093f"},
    {"WALK_WITHOUT_BANDERILLAS_RIGHT", "Walk_Banderillas_Right,0.002f,0.016f"},
    {"WALK_WITHOUT_BANDERILLAS_LEFT", "Walk_Banderillas_Left,0.002f,0.016f"},
    {"RUN_WITHOUT_BANDERILLAS_FORWARD", "Run_Banderillas_Forward_Alone,0.011f,0.12f"},
    {"RUN_WITHOUT_BANDERILLAS_BACKWARD", "Run_Banderillas_Backward,0.0105f,0.091f"},
    {"RUN_WITHOUT_BANDERILLAS_RIGHT", "Run_Banderillas_Right,0.01f,0.1f"},
    {"RUN_WITHOUT_BANDERILLAS_LEFT", "Run_Banderillas_Left,0.01f,0.1f"},
    {"WALK_BANDERILLAS_FORWARD", "Walk_Banderillas_Forward,0.002f,0.03487f"},
    {"WALK_BANDERILLAS_BACKWARD", "Walk_Banderillas_Backward,0.002f,0.02093f"},
    {"WALK_BANDERILLAS_RIGHT", "Walk_Banderillas_Right,0.002f,0.016f"},
    {"WALK_BANDERILLAS_LEFT", "Walk_Banderillas_Left,0.002f,0.016f"},
    {"RUN_BANDERILLAS_FORWARD", "Run_Banderillas_Forward,0.011f,0.12f"},
    {"RUN_BANDERILLAS_BACKWARD", "Run_Banderillas_Backward,0.011f,0.091f"},
    {"RUN_BANDERILLAS_RIGHT", "Run_Banderillas_Right,0.016f,0.14f"},
    {"RUN_BANDERILLAS_LEFT", "Run_Banderillas_Left,0.016f,0.14f"},
    {"BANDERILLAS_RIGHT_LOW", "Banderillas_Right_Low,0.8f,0.11f"},
    {"BANDERILLAS_RIGHT_MEDIUM", "Banderillas_Right_Medium,0.75f,0.1f"},
    {"BANDERILLAS_RIGHT_HIGHT", "Banderillas_Right_High,0.75f,0.1f"},
    {"BANDERILLAS_LEFT_LOW", "Banderillas_Left_Low,0.8f,0.11f"},
    {"BANDERILLAS_LEFT_MEDIUM", "Banderillas_Left_Medium,0.75f,0.1f"},
    {"BANDERILLAS_LEFT_HIGH", "Banderillas_Left_High,0.75f,0.1f"},
    {"CITE_BANDERILLAS_RIGHT_NORMAL", "Cite_Banderillas_Right,0.5f,0.7f"},
    {"CITE_BANDERILLAS_RIGHT_FOOT", "Cite_Banderillas_Pie_Right,0.5f,0.7f"},
    {"CITE_BANDERILLAS_RIGHT_JUMP", "Cite_Banderillas_Salto_Right,0.5f,0.7f"},
    {"CITE_BANDERILLAS_LEFT_NORMAL", "Cite_Banderillas_Left,0.5f,0.7f"},
    {"CITE_BANDERILLAS_LEFT_FOOT", "Cite_Banderillas_Pie_Left,0.5f,0.7f"},
    {"CITE_BANDERILLAS_LEFT_JUMP", "Cite_Banderillas_Salto_Left,0.5f,0.7f"},
    {"WALK_MULETA_RIGHT_FORWARD", "Walk_Muleta_Right_Forward,0.02f,0.03487f"},
    {"WALK_MULETA_LEFT_FORWARD", "Walk_Muleta_Left_Forward,0.02f,0.02093f"},
    {"WALK_MULETA_RIGHT_BACKWARD", "Walk_Muleta_Right_Backward,0.02f,0.02093f"},
    {"WALK_MULETA_LEFT_BACKWARD", "Walk_Muleta_Left_Backward,0.02f,0.02093f"},
    {"WALK_MULETA_RIGHT_RIGHT", "Walk_Muleta_Right_Right,0.02f,0.016f"},
    {"WALK_MULETA_LEFT_RIGHT", "Walk_Muleta_Left_Right,0.02f,0.016f"},
    {"WALK_MULETA_RIGHT_LEFT", "Walk_Muleta_Right_Left,0.02f,0.016f"},
    {"WALK_MULETA_LEFT_LEFT", "Walk_Muleta_Left_Left,0.02f,0.016f"},
    {"RUN_MULETA_RIGHT_FORWARD", "Run_Muleta_Right_Forward,0.011f,0.12f"},
    {"RUN_MULETA_LEFT_FORWARD", "Run_Muleta_Left_Forward,0.011f,0.12f"},
    {"RUN_MULETA_RIGHT_BACKWARD", "Run_Muleta_Right_Backward,0.011f,0.061f"},
    {"RUN_MULETA_LEFT_BACKWARD", "Run_Muleta_Left_Backward,0.011f,0.061f"},
    {"RUN_MULETA_RIGHT_RIGHT", "Run_Muleta_Right_Right,0.005f,0.0316f"},
    {"RUN_MULETA_LEFT_RIGHT", "Run_Muleta_Left_Right,0.005f,0.0316f"},
    {"RUN_MULETA_RIGHT_LEFT", "Run_Muleta_Right_Left,0.005f,0.0316f"},
    {"RUN_MULETA_LEFT_LEFT", "Run_Muleta_Left_Left,0.005f,0.0316f"},
    {"VUELTA_RIGHT", "Vuelta_Right,1.0f,0.8f"},
    {"VUELTA_LEFT", "Vuelta_Left,1.0f,0.8f"},
    {"TELEFONO_RIGHT", "Telefono_Right,1.0f,0.8f"},
    {"TELEFONO_LEFT", "Telefono_Left,1.0f,0.8f"},
    {"DERECHAZO", "Derechazo,0.45f,0.8f"},
    {"NATURAL", "Natural,0.45f,0.8f"},
    {"TESTUD_LEFT", "Testud_Left,1.0f,0.8f"},
    {"TESTUD_RIGHT", "Testud_Left,1.0f,0.8f"},
    {"DESPRECIO_RIGHT", "Desprecio,0.3f,0.8f"},
    {"DESPRECIO_LEFT", "Desprecio,0.3f,0.8f"},
    {"TIRON", "Tiron_Right,0.5f,0.8f"},
    {"PEDRESINA_RIGHT", "Pedresina,0.4f,0.8f"},
    {"PEDRESINA_LEFT", "Pedresina,0.4f,0.8f"},
    {"DOBLON_RIGHT", "Doblon_Right,0.3f,0.8f"},
    {"DOBLON_LEFT", "Doblon_Left,0.3f,0.8f"},
    {"ABANICO_RIGHT", "Abanico_Right,1.0f,0.8f"},
    {"ABANICO_LEFT", "Abanico_Left,1.0f,0.8f"},
    {"DOBLON_PECHO_RIGHT", "Doblon_Pecho_Right,0.15f,0.8f"},
    {"DOBLON_PECHO_LEFT", "Doblon_Pecho_Left,0.2f,0.8f"},
    {"PASE_PECHO_RIGHT", "Pecho_Right,0.2f,0.8f"},
    {"PASE_PECHO_LEFT", "Pecho_Left,0.2f,0.8f"},
    {"MOLINETE_RIGHT", "Molinete_Right,0.2f,0.8f"},
    {"MOLINETE_LEFT", "Molinete_Left,0.2f,0.8f"},
    {"TRINCHERAZO_RIGHT", "Trincherazo,0.12f,0.8f"},
    {"TRINCHERAZO_LEFT", "Trincherazo,0.12f,0.8f"},
    {"KIKIRIKI_RIGHT", "Kikiriki,0.10f,0.8f"},
    {"KIKIRIKI_LEFT", "Kikiriki,0.10f,0.8f"},
    {"DISARMED_RIGHT", "Desarme_Right,0.5f,0.8f"},
    {"DISARMED_LEFT", "Desarme_Left,0.5f,0.8f"},
    {"COGIDA_ATRAS_FRONT", "Cogida_Atras_Front,0.5f,0.9f"},
    {"COGIDA_ATRAS_BACK", "Cogida_Atras_Back,0.5f,0.9f"},
    {"COGIDA_ATRAS_RIGHT", "Cogida_Atras_Right,0.5f,0.9f"},
    {"COGIDA_ATRAS_LEFT", "Cogida_Atras_Left,0.5f,0.9f"},
};

// Fills a fixed row buffer and always terminates it, cutting text that is longer than kIniMaxText
// bytes. The text must not lie inside the same buffer, because memcpy does not allow overlapping
// ranges.
void Copy(char (&field)[kIniMaxText + 1], std::string_view text)
{
    const std::size_t n = text.size() < kIniMaxText ? text.size() : kIniMaxText;
    std::memcpy(field, text.data(), n);
    // n is at most kIniMaxText and the buffer has one byte more, so the terminator fits even after
    // a cut.
    field[n] = '\0';
}

}  // namespace

// Keys are copied as well as values, since the section read matches on the keys held in rows_.
DAvezodParamTable::DAvezodParamTable()
{
    for (std::size_t r = 0; r < kRows; ++r) {
        Copy(rows_[r].key, kDefaults[r].key);
        Copy(rows_[r].value, kDefaults[r].value);
    }
}

bool DAvezodParamTable::Read(GIniFile& ini)
{
    // The span covers the table's own rows, so values found in the section replace the current
    // ones in place, whether those are defaults or came from an earlier read.
    return ini.ReadSection("RIREZI", std::span<GIniRow>(rows_));
}

// False covers two cases, a missing file and a file without the section; a caller cannot tell them
// apart from the result.
bool DAvezodParamTable::ReadFile(const std::string& path)
{
    // A missing file would be created by opening it.
    if (!plat::FileExists(path.c_str())) {
        return false;
    }
    GIniFile ini(path.c_str(), true);
    return Read(ini);
}

// A row outside the table is ignored without a report. The new text is stored as it is and is
// parsed only when a decoding method runs.
void DAvezodParamTable::SetValue(std::size_t row, std::string_view value)
{
    if (row < kRows) {
        Copy(rows_[row].value, value);
    }
}

// The scalar test comes first and whatever no test catches is a Record. The row is not checked
// against kRows, so a number past the end is also reported as a Record.
DAvezodParamTable::Kind DAvezodParamTable::KindOf(std::size_t row)
{
    if (row < kScalarRows) {
        return Kind::Scalar;
    }
    if (row == kKnees) {
        return Kind::Knees;
    }
    // The still-standing rows: the capote's four and the banderillas' one.
    if ((row >= 15 && row <= 18) || row == 63) {
        return Kind::Name;
    }
    return Kind::Record;
}

float DAvezodParamTable::Scalar(std::size_t row) const
{
    // The range check comes before Value, which indexes the array unchecked; a row past the end
    // reads as 0.
    return row < kRows ? DecimalFloat(Value(row)) : 0.0f;
}

std::int32_t DAvezodParamTable::LifeDec() const
{
    // Truncation comes before the range tests, so 0.7 becomes 0 and 16.9 becomes 16.
    const double loss = std::trunc(static_cast<double>(Scalar(kLifeDec)));
    // Written as a negated comparison so that a NaN, for which every ordered comparison is false,
    // also ends as 0 along with zero and negative values.
    if (!(loss > 0.0)) {
        return 0;
    }
    // The upper limit is applied before the cast, because converting a double that does not fit
    // the integer type is undefined. The default "16" gives 16, and "250" gives 100.
    return loss > 100.0 ? 100 : static_cast<std::int32_t>(loss);
}

namespace {

// The value's fields between commas; empty ones dropped, as strtok drops
// them, unless keepEmpty.
std::vector<std::string_view> Fields(std::string_view value, bool keepEmpty)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The comparison includes the end so that an empty last field is seen: for "a," the second
    // pass starts at 2, the size, and yields an empty view. An empty value likewise gives one
    // empty field when keepEmpty is set, and none otherwise.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        if (keepEmpty || comma > start) fields.push_back(value.substr(start, comma - start));
        // After the last field this is one past the size, which ends the loop.
        start = comma + 1;
    }
    return fields;
}

}  // namespace

std::array<DAvezodParamClip, DAvezodParamTable::kRows> DAvezodParamTable::DecodeClips() const
{
    std::array<DAvezodParamClip, kRows> out{};
    // What the rows so far left: a field a row lacks keeps it.
    DAvezodParamClip carried;
    for (std::size_t r = 2; r < kRows; ++r) {
        const std::string_view value(Value(r));
        const auto fields = Fields(value, false);
        // Each field is replaced only when present. The default row 15, "Capote_Right,", has one
        // field, so its name changes while f1 and f2 stay at the 0.5 and 0.9 of row 14.
        if (fields.size() > 0) carried.name.assign(fields[0]);
        if (fields.size() > 1) carried.f1 = DecimalFloat(fields[1]);
        if (fields.size() > 2) carried.f2 = DecimalFloat(fields[2]);
        DAvezodParamClip& clip = out[r];
        clip.f1 = carried.f1;
        clip.f2 = carried.f2;
        // The scalar rows still pass through the carrying above, where their text lands in the
        // carried name; leaving here keeps it out of their own entries.
        if (r < kFirstClipRow) continue;  // numbers carried on, nothing set
        clip.name = carried.name;
        // A row without any field still counts as named when an earlier row left a name.
        clip.hasName = !clip.name.empty();
        if (r == kKnees) {
            // Splitting again with empty fields kept restores the positions. The default
            // ",0.01f,0.04f" gave two fields above, so "0.01f" was taken as the name and 0.04 as
            // f1; here it gives three, with the empty name first. There is at least one field even
            // for an empty value, so all[0] exists.
            const auto all = Fields(value, true);
            if (all[0].empty()) {
                // No name of its own: not the first number read as one.
                clip.name.clear();
                clip.hasName = false;
                // The fallback is the previous row's entry and not the carried numbers, which this
                // row has already shifted by one field. The default gives f1 0.01 and f2 0.04
                // here, while carried keeps f1 0.04 and f2 0.8 for row 63, a row that KindOf marks
                // as a name only.
                clip.f1 = all.size() > 1 && !all[1].empty() ? DecimalFloat(all[1]) : out[r - 1].f1;
                clip.f2 = all.size() > 2 && !all[2].empty() ? DecimalFloat(all[2]) : out[r - 1].f2;
            }
        }
    }
    return out;
}
