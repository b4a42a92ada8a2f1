// The script interpreter on any text, against a small graph of its own:
// the whole text, then its first lines in check mode.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/j4MELInterpreter.h"
#include "engine/core/j4Texture.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/GraphBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterAllNodeTypes(), true);
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    testkit::AddNode(*graph, testkit::NewNode<j4Transform>("a"));
    testkit::AddNode(*graph, testkit::NewNode<j4Transform>("b"));
    testkit::AddNode(*graph, testkit::NewNode<j4Texture>("tex"));
    j4MELInterpreter& interpreter = j4MELInterpreter::Get();
    interpreter.SetGraph(graph.get());
    std::int32_t result = 0;
    interpreter.ExecuteScript(text.c_str(), &result, 0);
    for (std::int32_t line = 1; line <= 3; ++line) {
        interpreter.ExecuteScript(text.c_str(), &result, line);
    }
    interpreter.SetGraph(nullptr);
    return 0;
}
