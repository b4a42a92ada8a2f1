// Graphs are read on the loader's worker thread while the main thread holds
// and drops references to shared nodes: counts and class tables must bear it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/j4Expression.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::Ref;

TEST(j4ObjectThreadsTest, CountsAndClassTablesAreSharedSafelyBetweenThreads)
{
    RegisterAllNodeTypes();
    Ref<j4Base> shared = testkit::MakeNode<j4Base>("shared");
    std::vector<std::string> texts;
    {
        testkit::NodeSet scene;
        Ref<j4Expression> e = testkit::MakeNode<j4Expression>("e");
        e->Expression.Assign("x = 1;");
        scene.Add(e.get());
        texts.push_back(testkit::GraphText(scene));
    }

    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            j4NodeRef hold(shared.get());
            j4TextGraphReader reader;
            reader.OpenText(texts[0]);
            testkit::NodeSet nodes;
            EXPECT_TRUE(nodes.Read(reader));
            EXPECT_EQ(nodes.Nodes().size(), 1u);
        }
    };
    std::thread loader(work);
    work();
    loader.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
}

}  // namespace
