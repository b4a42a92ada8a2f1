/*
 * Loads and saves a player's profile together with the score book of one game mode. Open sets
 * folder, name and mode, Load reads both files, and Save writes them afresh when that fails.
 * Checksums tie the two: the profile stores one sum per mode, and Load compares the one for the
 * open mode with the sum the book reports. Load and Save refuse a name that IsValidName rejects,
 * and Save also needs the book that Open creates.
 */
#include "game/records/GUserGameData.h"

#include "game/records/GRecordBytes.h"
#include "game/records/GRecordFiles.h"
#include "platform/debug.h"

namespace {

// Leaves bytes above 0x7F alone, so accented Windows-1252 letters that differ in case make
// different names.
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names that differ only in ASCII case are one profile, as on Windows.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, GRecordWriter::kNameField - 1));
}

}  // namespace

// The file access object is held by reference, so one passed in must outlive the profile.
GUserGameData::GUserGameData(GRecordFiles* files) : files_(files ? *files : GRecordFiles::Disk()) {}

GUserGameData::~GUserGameData() = default;

bool GUserGameData::IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > GRecordWriter::kNameField - 1 || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : name) {
        // Plain char may be signed; without the cast a byte such as 0xF3 could be negative and be
        // refused as below 0x20.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '\\' || c == '/') {
            return false;
        }
    }
    return true;
}

bool GUserGameData::Open(std::string_view baseFolder, const char* name, bool roadToTriumph)
{
    base_.assign(baseFolder);
    // ScoreFolder appends straight to the base, so a base must end in a separator. An empty one
    // stays empty and gives a relative path.
    if (!base_.empty() && base_.back() != '\\' && base_.back() != '/') {
        base_ += '\\';
    }
    if (!name) {
        return true;
    }
    if (!IsValidName(name)) {
        plat::DebugPrintf("GUserGameData: \"%.64s\" cannot be a profile name\n", name);
        return false;
    }
    roadToTriumph_ = roadToTriumph;
    name_ = name;
    // A book from an earlier Open is reused, so pointers to it stay good; it is emptied to keep
    // its cards out of the new profile's files.
    if (!book_) {
        book_ = std::make_unique<GScoreBook>();
    } else {
        book_->Clear();
        book_->SetName({});
        book_->SetChecksum(0);
    }
    if (!Load()) {
        Save();
    }
    return true;
}

std::string GUserGameData::ScoreFolder() const
{
    return base_ + "Score";
}

std::string GUserGameData::ProfilePath() const
{
    return ScoreFolder() + "\\" + name_ + ".UGD";
}

std::string GUserGameData::ScorePath(bool roadToTriumph) const
{
    return ScoreFolder() + "\\" + (roadToTriumph ? "RT" : "NS") + "_" + name_ + ".STF";
}

void GUserGameData::SetAside(const std::string& path)
{
    plat::DebugPrintf("GUserGameData: %s refused; kept as .bad\n", path.c_str());
    if (!files_.Rename(path, path + ".bad")) {
        plat::DebugPrintf("GUserGameData: cannot rename %s\n", path.c_str());
    }
}

// Reads into locals and copies them to the members after the last check, so a refused file changes
// no field.
GUserGameData::Read GUserGameData::ReadProfile()
{
    const std::string path = ProfilePath();
    if (!files_.Exists(path)) {
        return Read::Missing;
    }
    std::vector<std::uint8_t> bytes;
    GRecordReader in(nullptr, 0);
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    std::uint16_t stored = 0;
    std::string name;
    std::string nickname;
    std::uint32_t step = 0;
    std::uint16_t rt = 0;
    std::uint16_t ns = 0;
    bool ok = files_.ReadAll(path, bytes);
    if (ok) {
        in = GRecordReader(bytes.data(), bytes.size());
        // The fields must be read in the order EncodeProfile writes them; the first short read or
        // mismatch ends the chain.
        ok = in.U32(magic) && in.U32(version) && in.U16(stored) && magic == kMagic && version == kVersion &&
             stored == GScoreBook::ChecksumOf(bytes) && in.Name(name) && in.Name(nickname) && in.U32(step) &&
             in.U16(rt) && in.U16(ns);
    }
    // The stored name names the files; one that is not this profile's would
    // lead the saves elsewhere.
    if (!ok || !SameName(name, name_)) {
        SetAside(path);
        return Read::Refused;
    }
    // Takes over the stored spelling: opened as "ana" with "Ana" in the file, later paths use
    // "Ana".
    name_ = std::move(name);
    nickname_ = std::move(nickname);
    step_ = step;
    rtChecksum_ = rt;
    nsChecksum_ = ns;
    checksum_ = stored;
    return Read::Loaded;
}

// False can still leave cards in the book, which Open then saves. With a book, true needs both
// files to be read and their checksums to agree.
bool GUserGameData::Load()
{
    if (!IsValidName(name_)) {
        return false;
    }
    const Read profile = ReadProfile();
    // After FreeScoreBook the profile alone decides the result.
    if (!book_) {
        return profile == Read::Loaded;
    }
    // The score file is read by its own checks even when the profile was
    // refused or missing, so that its cards are saved again with the new
    // profile instead of an empty book over them.
    const std::string score = ScorePath(roadToTriumph_);
    bool scoreLoaded = false;
    if (files_.Exists(score)) {
        scoreLoaded = book_->Load(score, files_);
        if (!scoreLoaded) {
            SetAside(score);
        }
    }
    if (profile != Read::Loaded || !scoreLoaded) {
        return false;
    }
    const std::uint16_t bound = roadToTriumph_ ? rtChecksum_ : nsChecksum_;
    if (book_->GetChecksum() != bound) {
        // Another profile's file, or one saved without its profile: its
        // cards stay in the book and are saved as this profile's.
        SetAside(score);
        return false;
    }
    return true;
}

// Builds 4 + 4 + 2 + 256 + 256 + 4 + 2 + 2 = 530 bytes. The checksum field at offset 8 starts as
// zero and is filled in, low byte first, once the rest is written.
std::vector<std::uint8_t> GUserGameData::EncodeProfile(std::uint16_t rtChecksum, std::uint16_t nsChecksum) const
{
    std::vector<std::uint8_t> bytes;
    GRecordWriter out(bytes);
    out.Reserve(kFileSize);
    out.U32(kMagic);
    out.U32(kVersion);
    out.U16(0);
    out.Name(name_);
    out.Name(nickname_);
    out.U32(step_);
    out.U16(rtChecksum);
    out.U16(nsChecksum);
    const std::uint16_t sum = GScoreBook::ChecksumOf(bytes);
    bytes[8] = static_cast<std::uint8_t>(sum);
    bytes[9] = static_cast<std::uint8_t>(sum >> 8);
    return bytes;
}

// The new sums stay in locals until both renames succeed, so after a failure the three checksum
// members keep their old values.
bool GUserGameData::Save()
{
    if (!IsValidName(name_) || !book_) {
        plat::DebugPrintf("GUserGameData: nothing saved for \"%.64s\"\n", name_.c_str());
        return false;
    }
    book_->SetName(name_);
    const std::vector<std::uint8_t> score = book_->Encode();
    const auto scoreSum = static_cast<std::uint16_t>(score[8] | (score[9] << 8));
    // The sum of the mode that is not open is carried over, which keeps that mode's score file
    // bound.
    const std::uint16_t rt = roadToTriumph_ ? scoreSum : rtChecksum_;
    const std::uint16_t ns = roadToTriumph_ ? nsChecksum_ : scoreSum;
    const std::vector<std::uint8_t> profile = EncodeProfile(rt, ns);

    const std::string folder = ScoreFolder();
    if (!files_.CreateFolder(folder)) {
        plat::DebugPrintf("GUserGameData: cannot create %s\n", folder.c_str());
        return false;
    }
    const std::string scoreTemp = folder + "\\~SCORE.TMP";
    const std::string profileTemp = folder + "\\~PROFILE.TMP";
    if (!files_.WriteWhole(scoreTemp, score)) {
        return false;
    }
    if (!files_.WriteWhole(profileTemp, profile)) {
        files_.Remove(scoreTemp);
        return false;
    }
    // Score file first: should the profile then fail, the next Open finds a
    // valid score file that the old profile does not bind and keeps its cards.
    if (!files_.Rename(scoreTemp, ScorePath(roadToTriumph_))) {
        plat::DebugPrintf("GUserGameData: cannot replace the score file of %s\n", name_.c_str());
        files_.Remove(scoreTemp);
        files_.Remove(profileTemp);
        return false;
    }
    // The score file is already replaced, so the book takes the new sum even if the profile rename
    // fails next.
    book_->SetChecksum(scoreSum);
    if (!files_.Rename(profileTemp, ProfilePath())) {
        plat::DebugPrintf("GUserGameData: cannot replace the profile of %s\n", name_.c_str());
        files_.Remove(profileTemp);
        return false;
    }
    rtChecksum_ = rt;
    nsChecksum_ = ns;
    checksum_ = static_cast<std::uint16_t>(profile[8] | (profile[9] << 8));
    return true;
}

bool GUserGameData::SetNickname(const char* nickname)
{
    if (!nickname) {
        return false;
    }
    nickname_ = Cut(nickname);
    return true;
}

// Pointers from GetScoreBook dangle after this, and Save refuses until Open makes a new book.
bool GUserGameData::FreeScoreBook()
{
    book_.reset();
    return true;
}
