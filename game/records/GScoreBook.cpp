/*
 * Keeps a player's cards in memory and turns them into a checksummed score file and back. Save
 * encodes the whole book, writes it to a temporary file and renames that over the target; Load
 * reads the bytes and hands them to Decode, which checks the header before it touches the book.
 * The ear and tail counts are worked out from the cards at each call, so there are no stored
 * totals to keep in step.
 */
#include "game/records/GScoreBook.h"

#include "framework/GChecksum16.h"
#include "game/records/GRecordBytes.h"
#include "game/records/GRecordFiles.h"
#include "platform/debug.h"

namespace {

// Ring 0, which a card without general records reports, and rings above 22 pass only filter 0.
bool PassesFilter(std::uint32_t ring, std::uint32_t filter)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        return ring >= 1 && ring <= 6;
    case 2:
        return ring >= 7 && ring <= 22;
    default:
        return false;
    }
}

}  // namespace

GScoreBook::GScoreBook(std::string_view name)
{
    SetName(name);
}

void GScoreBook::SetName(std::string_view name)
{
    // Cuts to 255 bytes, the most the file's name field can hold beside its closing zero.
    name_.assign(name.substr(0, GRecordWriter::kNameField - 1));
}

bool GScoreBook::AddCard(std::unique_ptr<GScoreCard> card)
{
    if (!card || !card->GetThresholds()) {
        return false;
    }
    cards_.push_back(std::move(card));
    return true;
}

bool GScoreBook::Clear()
{
    if (cards_.empty()) {
        return false;
    }
    cards_.clear();
    return true;
}

std::uint32_t GScoreBook::CountEars(std::uint32_t filter) const
{
    std::uint32_t ears = 0;
    for (const auto& card : cards_) {
        if (PassesFilter(card->GetRing(), filter)) {
            ears += static_cast<std::uint32_t>(card->Ears());
        }
    }
    return ears;
}

std::uint32_t GScoreBook::CountTails(std::uint32_t filter) const
{
    std::uint32_t tails = 0;
    for (const auto& card : cards_) {
        if (PassesFilter(card->GetRing(), filter) && card->EarnsTail()) {
            ++tails;
        }
    }
    return tails;
}

std::vector<std::uint8_t> GScoreBook::Encode() const
{
    std::size_t size = kHeaderSize;
    for (const auto& card : cards_) {
        size += card->FileSize();
    }
    std::vector<std::uint8_t> bytes;
    GRecordWriter out(bytes);
    out.Reserve(size);
    out.U32(kMagic);
    out.U32(kVersion);
    // Holds the place of the checksum, which is known only once the name and cards are written.
    out.U16(0);
    out.Name(name_);
    for (const auto& card : cards_) {
        card->Write(out);
    }
    const std::uint16_t sum = ChecksumOf(bytes);
    // Low byte first, as U16 reads it: a sum of 0x1234 is stored as 0x34, 0x12. Filling these two
    // bytes does not alter the sum, which starts at byte 10.
    bytes[8] = static_cast<std::uint8_t>(sum);
    bytes[9] = static_cast<std::uint8_t>(sum >> 8);
    return bytes;
}

std::uint16_t GScoreBook::ChecksumOf(std::span<const std::uint8_t> file)
{
    GChecksum16 sum;
    if (file.size() > 10) {
        sum.AddBytes(file.data() + 10, file.size() - 10);
    }
    return sum.Get();
}

bool GScoreBook::Decode(std::span<const std::uint8_t> file)
{
    GRecordReader in(file.data(), file.size());
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    std::uint16_t stored = 0;
    if (!in.U32(magic) || !in.U32(version) || !in.U16(stored) || magic != kMagic || version != kVersion) {
        return false;
    }
    const std::uint16_t sum = ChecksumOf(file);
    std::string name;
    // Last check before the book changes; the name goes into a local so that a failure up to here
    // leaves the old name and cards in place.
    if (sum != stored || !in.Name(name)) {
        return false;
    }
    name_ = std::move(name);
    cards_.clear();
    // Ends for any input: a card that reads well uses at least 13 + 4 + 3 x 8 = 41 bytes, and a
    // failed one breaks out.
    while (in.Left() > 0) {
        auto card = std::make_unique<GScoreCard>();
        if (!card->Read(in)) {
            plat::DebugPrintf("GScoreBook: score file of %s stops at a card it cannot read\n", name_.c_str());
            break;
        }
        cards_.push_back(std::move(card));
    }
    checksum_ = sum;
    return true;
}

bool GScoreBook::Load(const std::string& path, GRecordFiles& files)
{
    std::vector<std::uint8_t> bytes;
    if (!files.ReadAll(path, bytes)) {
        return false;
    }
    if (!Decode(bytes)) {
        plat::DebugPrintf("GScoreBook: %s is not a valid score file\n", path.c_str());
        return false;
    }
    return true;
}

bool GScoreBook::Save(const std::string& path, GRecordFiles& files)
{
    const std::vector<std::uint8_t> bytes = Encode();
    // The temporary file lies in the target's own folder, so the rename does not have to cross to
    // another volume.
    const std::string temp = FolderOf(path) + "~BOOK.TMP";
    if (!files.WriteWhole(temp, bytes)) {
        return false;
    }
    if (!files.Rename(temp, path)) {
        plat::DebugPrintf("GScoreBook: cannot replace %s\n", path.c_str());
        files.Remove(temp);
        return false;
    }
    // Taken over only after the rename, so checksum_ keeps describing the file that is really at
    // the path when a save fails.
    checksum_ = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    return true;
}
