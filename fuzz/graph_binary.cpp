// The ".znb" binary graph reader on any bytes: a graph file's content read
// into nodes of every registered type, written back and read again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/j4NodeTypes.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/GraphFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterAllNodeTypes(), true);
    (void)registered;
    const std::string path = fuzz::ScratchFile("graph_binary.znb", data, size);
    testkit::NodeSet nodes;
    if (testkit::ReadGraphFile(nodes, path) && testkit::WriteGraphFile(nodes, path)) {
        testkit::NodeSet again;
        testkit::ReadGraphFile(again, path);
    }
    std::remove(path.c_str());
    return 0;
}
