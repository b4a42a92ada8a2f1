// Score files read from any bytes; what loads must write back into a file
// that loads again with the same cards and trophies.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/records/GScoreBook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GScoreBook book;
    if (!book.Decode({data, size})) {
        return 0;
    }
    const std::vector<std::uint8_t> again = book.Encode();
    GScoreBook copy;
    if (!copy.Decode(again) || copy.Cards().size() != book.Cards().size() || copy.Encode() != again ||
        copy.CountEars(0) != book.CountEars(0) || copy.CountTails(2) != book.CountTails(2) ||
        copy.GetName() != book.GetName()) {
        std::abort();
    }
    return 0;
}
