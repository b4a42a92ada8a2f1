// Whole graph files: one graph through every form and back, and the list of
// files met while graphs are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/j4Expression.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphFileList.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4ZipFile.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::NodeSet;
using testkit::Ref;

// Builds two nodes that feed each other, so whichever is stored first, one connection names a node
// that comes later in the file. The ASSERTs need a void function, and a failing one leaves only
// this helper: the calling test goes on.
void BuildScene(NodeSet& graph)
{
    graph.activeCamera = "perspShape";
    Ref<j4Base> clock = MakeNode<j4Base>("clock");
    clock->StartTime = 0.25f;
    clock->EndTime = 12.5f;
    Ref<j4Expression> wave = MakeNode<j4Expression>("wave expression");
    wave->Expression.Assign("out = sin(time);\nout2 = \"x\";");
    Ref<j4Base> unnamed = MakeNode<j4Base>();
    ASSERT_TRUE(wave->Connect(clock.get(), 4, 4, 0, 0, 1));
    // Attribute 7 of the clock, its EndTime, goes into attribute 6 of the wave, its StartTime, at
    // half its value.
    ASSERT_TRUE(wave->Connect(clock.get(), 7, 6, 0, 0, 0.5f));
    // Attribute 12 is the expression text, so this connection copies a string where the others
    // carry numbers.
    ASSERT_TRUE(clock->Connect(wave.get(), 12, 1, 0, 0, 1));
    graph.Add(clock.get());
    graph.Add(wave.get());
    graph.Add(unnamed.get());
}

// Used after each read, so it checks only what must survive any of the forms, including the order
// of nodes and connections.
void ExpectScene(NodeSet& graph)
{
    EXPECT_EQ(graph.activeCamera, "perspShape");
    ASSERT_EQ(graph.Nodes().size(), 3u);
    j4Base* clock = graph.Find("clock");
    auto* wave = static_cast<j4Expression*>(graph.Find("wave expression"));
    ASSERT_TRUE(clock && wave);
    EXPECT_EQ(clock->EndTime, 12.5f);
    EXPECT_EQ(wave->NodeID, NameToID("wave expression"));
    EXPECT_STREQ(wave->Expression.Text(), "out = sin(time);\nout2 = \"x\";");
    // The node without a name keeps the ID 0 and its place as the third node.
    EXPECT_EQ(graph.Nodes()[2]->NodeID, 0u);
    ASSERT_EQ(wave->GetConnectionCount(), 2);
    // The halved connection was made second but is found at index 0 after a read, and stays there
    // through the further cycles.
    const j4Connection* scaled = wave->GetConnection(0);
    EXPECT_EQ(scaled->Source.Get(), clock);
    EXPECT_EQ(scaled->InputAttributeID, 7u);
    EXPECT_EQ(scaled->OutputAttributeID, 6u);
    EXPECT_EQ(scaled->ConversionFactor, 0.5f);
    ASSERT_EQ(clock->GetConnectionCount(), 1);
    EXPECT_EQ(clock->GetConnection(0)->CopyKind, static_cast<std::uint32_t>(AttributeString));
}

// Each form is written from what the previous one gave back, not from the original, so a loss in
// any step is carried on to the end. Comparing the final text with the first one then also covers
// the fields ExpectScene does not look at.
TEST(j4GraphFileTest, AGraphGoesThroughTextBinaryAndArchiveAndComesBackEqual)
{
    RegisterAllNodeTypes();
    testkit::TempDir dir;
    NodeSet original;
    BuildScene(original);
    const std::string text = testkit::GraphText(original);

    const std::string zna = dir.File("scene.zna");
    ASSERT_TRUE(testkit::WriteGraphFile(original, zna));
    NodeSet fromText;
    ASSERT_TRUE(testkit::ReadGraphFile(fromText, zna));
    ExpectScene(fromText);

    const std::string znb = dir.File("scene.znb");
    ASSERT_TRUE(testkit::WriteGraphFile(fromText, znb));
    NodeSet fromBinary;
    ASSERT_TRUE(testkit::ReadGraphFile(fromBinary, znb));
    ExpectScene(fromBinary);

    const std::string grf = dir.File("MO_GUI#027.GRF");
    // The graph goes into the archive as an entry named after the archive, with the extension
    // .znb; the texture is an extra entry beside it.
    ASSERT_TRUE(testkit::WriteGraphArchive(fromBinary, grf, {{"textures\\00A1B2C3.tga", "pixels"}}));
    NodeSet fromArchive;
    ASSERT_TRUE(testkit::ReadGraphFile(fromArchive, grf));
    ExpectScene(fromArchive);
    EXPECT_EQ(testkit::GraphText(fromArchive), text);

    // The connections read work: the clock's end time, halved, starts the wave.
    j4Base* wave = fromArchive.Find("wave expression");
    wave->PullInputs(0);
    // 12.5 * 0.5 = 6.25.
    EXPECT_EQ(wave->StartTime, 6.25f);

    Ref<j4ZipEntryFile> texture(new j4ZipEntryFile);
    ASSERT_TRUE(texture->Open(grf.c_str(), "MO_GUI#027.znb", j4ZipEntryFile::ModeRead));
    // The same object is opened again without a Close between, and the entry is found although the
    // case of its name differs from the one stored.
    ASSERT_TRUE(texture->Open(grf.c_str(), "textures\\00a1b2c3.TGA", j4ZipEntryFile::ModeRead));
    char pixels[6];
    EXPECT_EQ(texture->Read(pixels, 6), 6u);
    EXPECT_EQ(std::string(pixels, 6), "pixels");
}

TEST(j4GraphFileTest, ATextGraphWithWindowsLineEndsReadsTheSame)
{
    RegisterAllNodeTypes();
    testkit::TempDir dir;
    NodeSet original;
    BuildScene(original);
    std::string crlf;
    // Only the line ends change: the newline inside the expression is stored as a backslash and an
    // n, so it gets no carriage return and must still read back as a plain newline.
    for (char c : testkit::GraphText(original)) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    NodeSet read;
    ASSERT_TRUE(testkit::ReadGraphFile(read, dir.Write("windows.zna", crlf)));
    ExpectScene(read);
}

TEST(j4GraphFileTest, ConnectionsNamingMissingNodesOrAttributesAreDropped)
{
    RegisterAllNodeTypes();
    testkit::DebugCapture debug;
    testkit::TempDir dir;
    // Three connections out of node a: the first goes to a node that is not there, the second
    // reads attribute 4000000, beyond the table, and the third is good. Both nodes store NodeID 0,
    // so the third finds b by its name.
    const std::string file =
        "ACTIVE_CAMERA 0 \n"
        "GRAPH_NODES 2\n"
        "begin_section_BASE_ATTRIBUTES\n  NodeType 6 j4Base\n  NodeID 0\n  NodeName 1 a\n"
        "  StartTime 0\n  EndTime 0\nend_section\n"
        "begin_section_BASE_ATTRIBUTES\n  NodeType 6 j4Base\n  NodeID 0\n  NodeName 1 b\n"
        "  StartTime 0\n  EndTime 0\nend_section\n"
        "HIERARCHY_LINKS 0\n"
        "CONNECTIONS 3\n"
        "InputNode a\nInputAttributeID 4\nInputIndex 0\nOutputNode missing\nOutputAttributeID 4\n"
        "OutputIndex 0\nAttributeType Float\nConversionFactor 1\n"
        "InputNode a\nInputAttributeID 4000000\nInputIndex 0\nOutputNode b\nOutputAttributeID 4\n"
        "OutputIndex 0\nAttributeType Float\nConversionFactor 1\n"
        "InputNode a\nInputAttributeID 6\nInputIndex 0\nOutputNode b\nOutputAttributeID 7\n"
        "OutputIndex 0\nAttributeType Float\nConversionFactor 2\n";
    NodeSet graph;
    // Bad connections are dropped one by one and do not fail the read.
    ASSERT_TRUE(testkit::ReadGraphFile(graph, dir.Write("bad.zna", file)));
    // A connection is kept by the node that receives it, so a has none although it is the source
    // of the good one.
    EXPECT_EQ(graph.Find("a")->GetConnectionCount(), 0);
    ASSERT_EQ(graph.Find("b")->GetConnectionCount(), 1);
    EXPECT_EQ(graph.Find("b")->GetConnection(0)->OutputAttributeID, 7u);
    EXPECT_TRUE(debug.Contains("not in its table"));
}

TEST(j4GraphFileTest, ABinaryGraphCutShortAnywhereFailsToRead)
{
    RegisterAllNodeTypes();
    testkit::DebugCapture debug;
    testkit::TempDir dir;
    // Transforms, curves with their keys, hierarchy links and connections:
    // a cut falls inside each kind of record.
    constexpr int kTransforms = 3;
    testkit::Counted<j4Graph> scene = testkit::BuildAnimatedScene(kTransforms);
    const std::string whole = dir.File("whole.znb");
    ASSERT_TRUE(testkit::SaveGraph(*scene, whole));
    const std::string bytes = testkit::ReadBytes(whole);
    ASSERT_GT(bytes.size(), 100u);
    // The expected text comes from a graph that was read once, not from the built scene, because
    // reading reverses the order of the nodes. The archive at the end is also read once, so the
    // two can be compared.
    const std::string expected = testkit::GraphAsText(*testkit::LoadGraph(whole));
    ASSERT_FALSE(expected.empty());

    // The file ends with the links (8 bytes each: no parent, the transform),
    // the connection count and the connections (32 bytes each). A count the
    // rest of the file cannot hold reads no record of its kind.
    const std::size_t connectionsAt = bytes.size() - 2 * kTransforms * 32;
    const std::string cut = dir.File("cut.znb");
    // Walks the node list and adds up the connections; as each is kept by its receiving node
    // alone, none is counted twice.
    auto connectionCount = [](j4Graph& graph) {
        std::int32_t n = 0;
        for (j4NodeListEntry* e = graph.GetNodeList(); e; e = e->next) {
            n += e->node.Get()->GetConnectionCount();
        }
        return n;
    };
    // Starts at length 0: a reader opens even on an empty file, and it is ReadGraph that must
    // fail.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        dir.Write("cut.znb", bytes.substr(0, length));
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(cut.c_str(), nullptr));
        ASSERT_TRUE(reader);
        testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
        EXPECT_FALSE(graph->ReadGraph(reader.get(), 0)) << "cut at " << length;
        EXPECT_LE(reader->Tell(), static_cast<std::int64_t>(length));
        // Once the file reaches the connection count, the links are whole and the three transforms
        // are children of the graph, even though the read then fails. One byte less and the link
        // count asks for more than is left, so none is linked.
        EXPECT_EQ(graph->GetChildCount(), length >= connectionsAt - 4 ? kTransforms : 0) << "cut at " << length;
        // Even the longest cut, one byte short, connects nothing: the count asks for 192 bytes and
        // 191 are left, although five records are whole.
        EXPECT_EQ(connectionCount(*graph), 0) << "cut at " << length;
    }

    // A record that fails inside the list (its attribute type has no name)
    // stops the read; the records before it are still connected, however
    // many of them wait for their look-ups then.
    for (int bad = 0; bad < 2 * kTransforms; ++bad) {
        std::string broken = bytes;
        // The attribute type lies 24 bytes into a 32-byte record. For bad = 2 the changed byte is
        // at connectionsAt + 88.
        const std::size_t type = connectionsAt + static_cast<std::size_t>(bad) * 32 + 24;
        broken[type] = '\x7f';
        dir.Write("cut.znb", broken);
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(cut.c_str(), nullptr));
        ASSERT_TRUE(reader);
        testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
        EXPECT_FALSE(graph->ReadGraph(reader.get(), 0)) << "bad record " << bad;
        // Here the file keeps its full length, so the count passes and the records are read one by
        // one: with bad = 2, records 0 and 1 are connected and the rest are not.
        EXPECT_EQ(connectionCount(*graph), bad) << "bad record " << bad;
    }

    // The archive's entry reads to its exact end.
    const std::string archive = dir.File("scene.grf");
    ASSERT_TRUE(testkit::SaveGraph(*scene, archive));
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(archive.c_str(), nullptr));
    ASSERT_TRUE(reader);
    // The length is that of the graph's entry, equal to the plain binary file, and not that of the
    // archive around it.
    EXPECT_EQ(reader->Remaining(), bytes.size());
    testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    ASSERT_TRUE(graph->ReadGraph(reader.get(), 0));
    EXPECT_EQ(reader->Tell(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(reader->Remaining(), 0u);
    EXPECT_EQ(testkit::GraphAsText(*graph), expected);
}

TEST(j4GraphFileListTest, RecordsFilesInOrderAndRefusesOverlongPaths)
{
    testkit::DebugCapture debug;
    // The list is shared by the whole process and other tests may have added to it, so the checks
    // count from its present size.
    const std::size_t before = GetRecordedGraphFiles().size();
    EXPECT_TRUE(RecordGraphFile(GraphFileTexture, "Data\\textures\\00A1B2C3.tga"));
    EXPECT_TRUE(RecordGraphFile(GraphFileClip, "CLP_anim_walk.znb"));
    // A path has room for 256 characters with its terminator, so 255 is the longest that fits and
    // 256 is refused.
    EXPECT_FALSE(RecordGraphFile(GraphFileCurves, std::string(256, 'x').c_str()));
    EXPECT_FALSE(RecordGraphFile(GraphFileCurves, nullptr));
    const auto records = GetRecordedGraphFiles();
    // The two refused calls leave no record.
    ASSERT_EQ(records.size(), before + 2);
    EXPECT_EQ(records[before].kind, 2u);
    EXPECT_STREQ(records[before].path, "Data\\textures\\00A1B2C3.tga");
    EXPECT_EQ(records[before].path[255], '\0');
    EXPECT_EQ(records[before + 1].kind, 4u);
}

}  // namespace
