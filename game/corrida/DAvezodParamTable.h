#pragma once
// The torero's tuning: 141 rows of {key, value} whose values start as the
// built-in defaults and are overwritten by section [RIREZI] of RIREZI.INI, so
// a value read once stays for later reads. Rows 0 to 9 are numbers; rows 10
// to 140 each give a clip of the torero a name and two numbers f1 and f2.
// The torero applies the decoded rows to his clip records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/GIniSection.h"

class GIniFile;

// One decoded clip row.
struct DAvezodParamClip {
    // False when the row's name field is empty: the records keep their names.
    bool hasName = false;
    std::string name;
    float f1 = 0.0f;
    float f2 = 0.0f;
};

class DAvezodParamTable {
public:
    static constexpr std::size_t kRows = 141;
    static constexpr std::size_t kScalarRows = 10;

    enum Row : std::size_t {
        kEstabilizeSpeed = 0,
        kBurladeroMinDist = 1,
        kBurladeroAngle = 2,
        kBarreraMinDist = 3,
        kBarreraAngle = 4,
        kMuerteRadius = 5,
        kMuerteAngle = 6,
        kTrapoDist = 7,
        kLifeDec = 8,
        kLocatorSpeed = 9,
        kFirstClipRow = 10,
        kKnees = 62,
    };
    // What a row sets on the torero.
    enum class Kind {
        Scalar,  // one number
        Record,  // one clip record: name, f1, f2
        Name,    // the name of a still-standing clip only
        Knees,   // the six kneeling records: four (f1 / 2, f1), two (f2, f2)
    };

    // The built-in defaults.
    DAvezodParamTable();

    // Overwrites the value of every row whose key [RIREZI] holds (keys match
    // without regard to case). False when the section is missing.
    bool Read(GIniFile& ini);
    // The same from a file, opened read-only and never written; false, the
    // values unchanged, when it is missing.
    bool ReadFile(const std::string& path);

    const char* Key(std::size_t row) const { return rows_[row].key; }
    const char* Value(std::size_t row) const { return rows_[row].value; }
    // Sets a value (cut to 255 bytes), as the file would.
    void SetValue(std::size_t row, std::string_view value);
    static Kind KindOf(std::size_t row);

    // A scalar row's whole value as a number.
    float Scalar(std::size_t row) const;
    // LIFE_DEC truncated toward zero and kept within 0 to 100.
    std::int32_t LifeDec() const;

    // Every row decoded in order. From row 2 on a value is split at commas
    // with empty fields skipped: the first field is the name, the second
    // f1, the third f2, and a field a row lacks keeps what the rows before
    // left (no name and 0.0 before any); a trailing "f" is ignored. The
    // kneeling row with an empty name field (its default ",0.01f,0.04f")
    // gives its own two numbers by position and no name, which leaves the
    // records' names alone. Entries of rows 0 to 9 are carried numbers only
    // and set nothing.
    std::array<DAvezodParamClip, kRows> DecodeClips() const;

private:
    std::array<GIniRow, kRows> rows_;
};
