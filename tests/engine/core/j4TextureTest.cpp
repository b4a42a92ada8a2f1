// Texture nodes: animation frames, the texture matrix, binding through the
// renderer, and pixel maps saved beside a graph, read back from the texture
// folder or from a graph archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4GraphFileList.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "testkit/DebugCapture.h"
#include "testkit/PixelMapBytes.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "testkit/ZipWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives back the reference a Ref stands for by calling Release, because a counted object must not
// be deleted outright while others may still hold it.
struct Releaser {
    void operator()(j4RefClass* object) const { object->Release(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

// ReadTexture creates its node from a type name, so SetUp registers the node types before each
// test. The texture folder is global state, and TearDown clears it so that one test's folder does
// not reach the next.
class j4TextureTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }
    void TearDown() override { SetTextureFolder(nullptr); }

    static Ref<j4Texture> MakeTexture(const char* name = "tex")
    {
        Ref<j4Texture> texture(new j4Texture);
        texture->BindAttributeTable();
        texture->SetName(name);
        return texture;
    }

    // A texture of count 2 x 2 "ARGB8888" maps it owns, map i filled with i + 1.
    static Ref<j4Texture> OwnedMaps(int count)
    {
        Ref<j4Texture> texture = MakeTexture();
        EXPECT_TRUE(texture->AllocatePixelMaps(count));
        // The maps are the texture's own, so they and their renderer ids go when it does.
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = texture->Height = 2;
        for (int i = 0; i < count; ++i) {
            texture->PixelMapArray[i] = AllocatePixelMap(MipmapChainBytes(2, 2));
            // Fills level 0 only: 2 x 2 texels of 4 bytes are 16 bytes, the same 16 that the tests
            // hash to predict a map's file name.
            std::memset(texture->PixelMapArray[i], i + 1, 16);
        }
        return texture;
    }

    static void WriteNode(j4Base& node, const std::string& path)
    {
        // The writer lives only until this helper returns, so callers read the file after it is
        // gone. A failed ASSERT here leaves the helper but not the calling test.
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(node.Write(writer.get()));
    }

    // Reads one texture record from a graph file (entry: of a ".grf").
    static Ref<j4Texture> ReadTexture(const std::string& path, const char* entry = nullptr)
    {
        // This helper returns a value, so it cannot use ASSERT; it checks with EXPECT and returns
        // null itself when the file does not open.
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), entry));
        EXPECT_NE(reader, nullptr);
        if (!reader) {
            return nullptr;
        }
        char type[64] = {};
        // The type name comes first in the record because it decides which class to create. The
        // new node then reads the rest from the same reader, after its attribute table is bound.
        reader->BeginSection("BASE_ATTRIBUTES");
        EXPECT_TRUE(reader->ReadText("NodeType", type, sizeof type));
        EXPECT_STREQ(type, "j4Texture");
        Ref<j4Texture> texture(static_cast<j4Texture*>(CreateNodeByTypeName(type, 0)));
        texture->BindAttributeTable();
        EXPECT_TRUE(texture->Read(reader.get()));
        return texture;
    }

    static std::string MapName(const Bytes& texels)
    {
        // Eight hex digits, ".tga" and the terminator take 13 of the 16 bytes.
        char name[16];
        std::snprintf(name, sizeof name, "%08X.tga", NameToID(texels.data(), texels.size()));
        return name;
    }
};

TEST_F(j4TextureTest, AnimationShowsEachMapForItsShareOfACycle)
{
    Ref<j4Texture> texture = OwnedMaps(4);
    texture->AnimationCycleRate = 0.5f;  // one cycle of four maps every two seconds
    // At half a cycle per second each of the four maps shows for 0.5 s: time 1.0 is 0.5 of a
    // cycle, times 4 maps is frame 2. Negative times are cut toward zero and then wrapped: -0.25
    // gives -0.5 and so frame 0, while -0.75 gives -1.5, cut to -1, which wraps to frame 3.
    const struct {
        float time;
        std::int32_t frame;
    } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.0f, 2}, {1.5f, 3}, {1.99f, 3}, {2.0f, 0}, {2.5f, 1},
                 {-0.25f, 0}, {-0.75f, 3}};
    for (const auto& test : cases) {
        texture->SetTime(test.time);
        EXPECT_EQ(texture->AnimationFrame, test.frame) << test.time;
    }
    // Time counts from StartTime, so 1.5 is now 0.5 s into the cycle and shows frame 1.
    texture->StartTime = 1.0f;
    texture->SetTime(1.5f);
    EXPECT_EQ(texture->AnimationFrame, 1);
}

TEST_F(j4TextureTest, OnlyAnimatedOrConnectedTexturesAreEvaluated)
{
    j4NodeListEntry* head = nullptr;
    Ref<j4Texture> still = OwnedMaps(1);
    // With a single map and no connections there is nothing to evaluate, so the list head stays
    // null and SetTime leaves the frame at 0.
    EXPECT_FALSE(still->AddToEvaluationList(head));
    EXPECT_EQ(head, nullptr);
    still->SetTime(3.0f);
    EXPECT_EQ(still->AnimationFrame, 0);

    Ref<j4Texture> animated = OwnedMaps(2);
    EXPECT_TRUE(animated->AddToEvaluationList(head));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->node.Get(), animated.get());
    // The list entry belongs to the caller, who deletes it while the texture is still alive.
    delete head;
}

TEST_F(j4TextureTest, BindUploadsOnceAndRefreshSendsTheMapAgain)
{
    // Declared outside the inner block so that it outlives the texture, whose end calls
    // DeleteTexture on it.
    testkit::RecordingRenderer renderer;
    {
        Ref<j4Texture> texture = OwnedMaps(2);
        texture->MinFilterMode = FilterLinearMipmapLinear;
        texture->WrapU = true;
        ASSERT_TRUE(texture->Bind(&renderer, 0, 1));
        // The second Bind finds the id stored by the first and only sets the stage again.
        ASSERT_TRUE(texture->Bind(&renderer, 0, 1));
        ASSERT_EQ(renderer.Count("UploadTexture"), 1u);
        const std::vector<double>& upload = renderer.Last("UploadTexture")->args;
        EXPECT_EQ(upload, (std::vector<double>{1, TextureARGB8888, 2, 2, 0, 1, 0, FilterLinearMipmapLinear, 0}));
        const std::int32_t id = texture->PixelMapHandleArray[0];
        EXPECT_GT(id, 0);
        EXPECT_EQ(renderer.Last("SetStageTexture")->args, (std::vector<double>{double(id), 0, 1}));

        // Refresh works once: Bind sends the texels again through ReuploadTexture rather than a
        // new upload, then clears the flag.
        texture->Refresh = true;
        texture->Bind(&renderer, 0, 1);
        EXPECT_EQ(renderer.Count("ReuploadTexture"), 1u);
        EXPECT_FALSE(texture->Refresh);

        // Each map has its own renderer id, so the first Bind that shows map 1 uploads it although
        // map 0 is already there.
        texture->AnimationFrame = 1;
        texture->Bind(&renderer, 0, 1);
        EXPECT_EQ(renderer.Count("UploadTexture"), 2u);

        // A frame past the maps binds nothing.
        renderer.ClearCalls();
        texture->AnimationFrame = 7;
        EXPECT_TRUE(texture->Bind(&renderer, 0, 1));
        EXPECT_TRUE(renderer.Calls().empty());
    }
    // The owned maps' renderer textures go with the texture.
    EXPECT_EQ(renderer.Count("DeleteTexture"), 2u);
}

TEST_F(j4TextureTest, TextureMatrixIsBuiltFromOffsetScaleAndRotation)
{
    testkit::RecordingRenderer renderer;
    // Reads the matrix on each call, so it shows what the latest Bind sent.
    const auto stageMatrix = [&] { return renderer.State().passes[0].stages[0].textureMatrix; };

    Ref<j4Texture> scaled = OwnedMaps(1);
    scaled->UVScale = {2.0f, 2.0f};
    scaled->Bind(&renderer, 0, 0);
    EXPECT_TRUE(Matrix4D::Equals(stageMatrix(), Matrix4D::Identity));  // UseOffsetScale is off

    scaled->UseOffsetScale = true;
    scaled->Bind(&renderer, 0, 0);
    // Scaling is about the origin: 0.5 times 2 is 1.0, where scaling about the centre would have
    // left the point at 0.5.
    const Vector3D corner = Matrix4D::TransformPoint(stageMatrix(), {0.5f, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);

    Ref<j4Texture> shifted = OwnedMaps(1);
    shifted->UseOffsetScale = true;
    shifted->UVOffset = {0.25f, 0.0f};
    // A quarter turn. The offset has to come before it: 0.25 + 0.25 puts x on the centre, which
    // the turn keeps. Turning first would move the point to x = 0.5 and the offset would then
    // carry it to 0.75.
    shifted->UVRotate = 1.5707964f;
    shifted->Bind(&renderer, 0, 0);
    const Vector3D p = Matrix4D::TransformPoint(stageMatrix(), {0.25f, 0.5f, 0.0f});
    // Offset to (0.5, 0.5), the centre, which the rotation keeps.
    EXPECT_NEAR(p.x, 0.5f, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 1e-3f);

    // A time update with nothing changed leaves the matrix clean: the stored
    // identity is sent. (The first update consumes the change flag every new
    // node starts with.)
    Ref<j4Texture> idle = OwnedMaps(1);
    idle->UseOffsetScale = true;
    idle->UVScale = {2.0f, 2.0f};
    idle->SetTime(0.0f);
    EXPECT_TRUE(idle->MatrixDirty);
    idle->SetTime(0.1f);
    EXPECT_FALSE(idle->MatrixDirty);
    // Bind rebuilds the matrix only when it is dirty, so the UVScale of 2 has no effect here. The
    // textures above were bound without any SetTime and still had their first change flag.
    idle->Bind(&renderer, 0, 0);
    EXPECT_TRUE(Matrix4D::Equals(stageMatrix(), Matrix4D::Identity));
}

TEST_F(j4TextureTest, WrittenMapsAreNamedByContentAndNeverRewritten)
{
    testkit::TempDir dir;
    SetTextureFolder(dir.Path().string().c_str());
    Ref<j4Texture> texture = OwnedMaps(2);
    texture->MinFilterMode = FilterLinearMipmapNearest;
    const std::string graph = dir.File("scene.zna");
    WriteNode(*texture, graph);

    // The name is the hash of the 16 bytes of level 0, so equal texels give the same name in any
    // graph.
    const std::string name0 = MapName(Bytes(16, 1));
    const std::string name1 = MapName(Bytes(16, 2));
    EXPECT_STREQ(texture->Maps[0].Text(), name0.c_str());
    EXPECT_STREQ(texture->Maps[1].Text(), name1.c_str());
    const std::vector<j4GraphFileRecord> records = GetRecordedGraphFiles();
    // The record list is global and may hold files from earlier tests, so only its end is checked.
    // Map 1 is written after map 0 and comes last.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.back().kind, GraphFileTexture);
    EXPECT_EQ(std::string(records.back().path), dir.Path().string() + "/" + name1);

    // Written again with the names cleared: the files are left as they are.
    const std::string file0 = dir.File(name0);
    // Puts a marker in place of the real file; any rewrite of map 0 would replace it.
    dir.Write(name0, std::string("kept"));
    // Without a name the writer has to hash the texels again. It arrives at the same name, finds
    // that file present and leaves it alone.
    texture->Maps[0].Assign(nullptr);
    WriteNode(*texture, dir.File("again.zna"));
    EXPECT_EQ(testkit::ReadBytes(file0), "kept");
    // Map 0's file now holds map 1's texels, which have the same size and format, so the graph
    // loads whole. The checks below look at the texels of map 1 only.
    dir.Write(name0, testkit::ReadBytes(dir.File(name1)));  // make it readable again

    Ref<j4Texture> read = ReadTexture(graph);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsManaged);
    EXPECT_EQ(read->nAnimationPixelMaps, 2);
    EXPECT_EQ(read->Format, TextureARGB8888);
    EXPECT_EQ(read->Width, 2);
    EXPECT_EQ(read->MinFilterMode, FilterLinearMipmapNearest);
    ASSERT_NE(read->GetPixelMap(1), nullptr);
    // The chain is 16 bytes for 2 x 2 and 4 for 1 x 1. Reducing four equal texels keeps their
    // value, so all 20 bytes are 2.
    EXPECT_EQ(Bytes(read->GetPixelMap(1), read->GetPixelMap(1) + 20), Bytes(20, 2));  // level 0 and its 1 x 1
    // -1 marks a map that has no renderer texture yet.
    EXPECT_EQ(read->PixelMapHandleArray[1], -1);
}

TEST_F(j4TextureTest, ArchivedGraphsTakeTheirMapsFromTheArchive)
{
    testkit::TempDir dir;
    Ref<j4Texture> texture = OwnedMaps(1);
    const std::string name = MapName(Bytes(16, 1));
    // A map that already has a name is taken as saved, so the only copy of its texels is the one
    // put into the archive below.
    texture->Maps[0].Assign(name.c_str());  // named: nothing is saved
    const std::string znb = dir.File("flare.znb");
    WriteNode(*texture, znb);

    testkit::RawTga tga;
    tga.width = tga.height = 2;
    tga.descriptor = 0x28;
    // The archived texels are 9 while the name is the hash of texels of 1. Reading 9 back shows
    // where the map came from, and that a file's content is not compared with its name.
    tga.texels.assign(16, 9);
    const std::string grf = dir.File("flare.grf");
    ASSERT_TRUE(testkit::WriteZip(grf, {{"flare.znb", testkit::ReadBytes(znb), true, ""},
                                        {"textures\\" + name, tga.Bytes(), true, ""}}));

    Ref<j4Texture> read = ReadTexture(grf);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetPixelMap(0), nullptr);
    EXPECT_EQ(read->GetPixelMap(0)[0], 9);
    // The id matches the hash carried by the file name, not one taken from the loaded texels of 9.
    EXPECT_EQ(read->PixelMapID, NameToID(Bytes(16, 1).data(), 16));
}

TEST_F(j4TextureTest, MapNamesAndFramesFromAFileAreChecked)
{
    testkit::TempDir dir;
    SetTextureFolder(dir.Path().string().c_str());
    testkit::RawTga small;
    small.width = small.height = 2;
    small.texels.assign(16, 3);
    testkit::RawTga large = small;
    large.width = 4;
    // 4 x 2 texels of 4 bytes are 32 bytes.
    large.texels.assign(32, 4);
    dir.Write("0000000A.tga", small.Bytes());
    dir.Write("0000000B.tga", large.Bytes());
    dir.Write("secret.tga", small.Bytes());

    Ref<j4Texture> texture = OwnedMaps(4);
    texture->AnimationFrame = 3;
    // The names are set by hand, so WriteNode stores them as they are and saves no maps. Map 0
    // loads first and sets the size and format that the later maps must match.
    texture->Maps[0].Assign("0000000A.tga");
    texture->Maps[1].Assign("0000000B.tga");  // larger than map 0
    texture->Maps[2].Assign("..\\secret.tga");
    // This begins with a well-formed name, so the whole text has to be checked and not just its
    // start.
    texture->Maps[3].Assign("0000000A.tga/../secret.tga");
    const std::string graph = dir.File("g.znb");
    WriteNode(*texture, graph);
    // The frame is written past the maps this time.
    texture->AnimationFrame = 9;
    WriteNode(*texture, dir.File("frame.znb"));

    // Must exist before the read, since the messages checked below are printed while the maps
    // load.
    testkit::DebugCapture debug;
    Ref<j4Texture> read = ReadTexture(graph);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->GetPixelMap(0), nullptr);
    EXPECT_EQ(read->GetPixelMap(1), nullptr);
    EXPECT_EQ(read->GetPixelMap(2), nullptr);
    EXPECT_EQ(read->GetPixelMap(3), nullptr);
    // The refused 4-wide map leaves the texture's size as map 0 set it.
    EXPECT_EQ(read->Width, 2);
    // The frame is checked against the number of maps, 4, and not against which of them loaded: 3
    // stays although map 3 is null.
    EXPECT_EQ(read->AnimationFrame, 3);
    EXPECT_TRUE(debug.Contains("no pixel-map file name"));
    EXPECT_TRUE(debug.Contains("differs in size or format"));

    Ref<j4Texture> framed = ReadTexture(dir.File("frame.znb"));
    ASSERT_NE(framed, nullptr);
    // Frame 9 lies past the four maps and falls back to 0.
    EXPECT_EQ(framed->AnimationFrame, 0);
}

// Stands in for the renderer library's texture cache.
class FakeCache : public j4ManagedPixelMaps {
public:
    // Logs the request and describes the shared array as a 1 x 1 map of one byte per texel.
    std::uint8_t* FindOrLoad(std::uint32_t key, const char* path, std::int32_t* format, std::int32_t* bytesPerTexel,
                             std::int32_t* width, std::int32_t* height, std::uint8_t**) override
    {
        keys.push_back(key);
        paths.push_back(path);
        *format = TextureIntensity8;
        *bytesPerTexel = 1;
        *width = *height = 1;
        return map;
    }
    // Answers with a fixed id and makes no renderer call, so an upload seen by the test can only
    // come from the texture itself.
    std::int32_t GetGLTexture(std::uint32_t key, j4Renderer*, const std::uint8_t* pixels, std::int32_t, std::int32_t,
                              std::int32_t, const std::uint8_t*, bool, bool, std::int32_t, std::int32_t) override
    {
        keys.push_back(key);
        EXPECT_EQ(pixels, map);
        return 77;
    }
    // Handed out by pointer, so the test can tell sharing from copying by comparing addresses.
    std::uint8_t map[4] = {5};
    // Both calls add to this list, so it shows their order as well: first the load, then the bind.
    std::vector<std::uint32_t> keys;
    std::vector<std::string> paths;
};

TEST_F(j4TextureTest, ManagedMapsAndTheirRendererTexturesBelongToTheCache)
{
    // The texture in the inner block uses both the cache and the renderer, so both are declared
    // outside it. The cache is installed through a global pointer, which is cleared before the
    // cache goes out of scope.
    FakeCache cache;
    SetManagedPixelMaps(&cache);
    SetTextureFolder("Data\\Bulls\\textures");
    testkit::RecordingRenderer renderer;
    {
        Ref<j4Texture> texture = MakeTexture();
        ASSERT_TRUE(texture->AllocatePixelMaps(1));
        texture->Maps[0].Assign("00A1B2C3.tga");
        ASSERT_TRUE(texture->LoadPixelMap(nullptr, 0));
        EXPECT_EQ(texture->GetPixelMap(0), cache.map);  // shared, not copied into a chain
        EXPECT_EQ(texture->Width, 1);
        ASSERT_EQ(cache.paths.size(), 1u);
        // A folder written with backslashes is joined with a backslash, where the folder with
        // slashes in the test above is joined with a slash.
        EXPECT_EQ(cache.paths[0], "Data\\Bulls\\textures\\00A1B2C3.tga");
        texture->Bind(&renderer, 0, 0);
        EXPECT_EQ(texture->PixelMapHandleArray[0], 77);
        // The key is the file name's eight hex digits read as a number, passed once to FindOrLoad
        // and once to GetGLTexture.
        EXPECT_EQ(cache.keys, (std::vector<std::uint32_t>{0x00A1B2C3u, 0x00A1B2C3u}));
        EXPECT_EQ(renderer.Count("UploadTexture"), 0u);
    }
    // Id 77 is the cache's, so the texture ends without asking the renderer to delete it.
    EXPECT_EQ(renderer.Count("DeleteTexture"), 0u);
    SetManagedPixelMaps(nullptr);
}

TEST_F(j4TextureTest, WithoutATextureFolderMapsStayInTheCurrentFolder)
{
    testkit::TempDir dir;
    char previous[4096];
    // The current folder belongs to the whole process and must be put back for later tests. The
    // checks up to the last chdir use EXPECT, so a failed one does not return early and skip it.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.Path().string().c_str()), 0);
    SetTextureFolder("");
    Ref<j4Texture> texture = OwnedMaps(1);
    WriteNode(*texture, dir.File("g.znb"));
    const std::string name = MapName(Bytes(16, 1));
    // With no folder to join, the recorded path is the bare file name.
    EXPECT_STREQ(GetRecordedGraphFiles().back().path, name.c_str());
    EXPECT_FALSE(testkit::ReadBytes(dir.File(name)).empty());
    Ref<j4Texture> read = ReadTexture(dir.File("g.znb"));
    EXPECT_NE(read->GetPixelMap(0), nullptr);
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
