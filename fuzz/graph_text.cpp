// The ".zna" text graph reader on any text: a graph file's content read
// into nodes of every registered type, written back and read again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/GraphFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterAllNodeTypes(), true);
    (void)registered;
    j4TextGraphReader reader;
    reader.OpenText(std::string(reinterpret_cast<const char*>(data), size));
    testkit::NodeSet nodes;
    if (nodes.Read(reader)) {
        const std::string path = fuzz::ScratchFile("graph_text.zna", data, 0);
        if (testkit::WriteGraphFile(nodes, path)) {
            testkit::NodeSet again;
            testkit::ReadGraphFile(again, path);
        }
        std::remove(path.c_str());
    }
    return 0;
}
