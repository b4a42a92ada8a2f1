// The ".zna" text graph reader on any text: a graph file's content read
// into nodes of every registered type, written back and read again. The
// text is also read through a window of a few bytes, which must give the
// same nodes as reading it in one piece.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/GraphFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterAllNodeTypes(), true);
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    j4TextGraphReader reader;
    reader.OpenText(text);
    testkit::NodeSet nodes;
    const bool read = nodes.Read(reader);

    j4TextGraphReader narrow(7, j4TextGraphReader::kLookAhead);
    narrow.OpenText(text);
    testkit::NodeSet windowed;
    if (windowed.Read(narrow) != read || narrow.Tell() != reader.Tell() ||
        (read && testkit::GraphText(windowed) != testkit::GraphText(nodes))) {
        std::fprintf(stderr, "graph_text: a narrow window reads the text differently\n");
        std::abort();
    }

    if (read) {
        const std::string path = fuzz::ScratchFile("graph_text.zna", data, 0);
        if (testkit::WriteGraphFile(nodes, path)) {
            testkit::NodeSet again;
            testkit::ReadGraphFile(again, path);
        }
        std::remove(path.c_str());
    }
    return 0;
}
