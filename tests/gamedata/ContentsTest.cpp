// What the game looks up in the data set is there: the configuration's
// defaults, the tuning keys, the fonts, one file per sound id, the loading
// screen's shapes and camera, and the game scene's camera rig.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "framework/GIniFile.h"
#include "framework/GSoundData.h"
#include "framework/GWaveFile.h"
#include "gamedata/LoadingScreenLayout.h"
#include "gamedata/SoundTable.h"
#include "platform/fonts.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"
#include "tests/gamedata/GameDataFixture.h"
#include "tools/tables/GameDataOptions.h"

namespace {

namespace fs = std::filesystem;
using gamedata_test::WholeDataSet;

// Fixture for the checks on the data set's contents. Read gives a test the graphs it asks for and
// keeps a reference of its own to each one, so that TearDown can take them apart after the test
// body has dropped its handles.
class Contents : public WholeDataSet {
protected:
    void SetUp() override
    {
        // Registration comes before any Read, because the tests recognise the nodes in the
        // archives by casting them to these motion, engine and render types.
        RegisterMotionNodeTypes();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }

    // Reads a graph archive as the game does: a scene root as a scene
    // graph, a group as a plain graph.
    template <class G>
    testkit::Ref<G> Read(const std::string& gamePath)
    {
        const std::string path = File(gamePath);
        // The reader lives only as long as this call, while the graph it fills goes on to the
        // caller.
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        if (!reader) {
            // ADD_FAILURE is used because the ASSERT macros cannot leave a function that returns a
            // value. The caller gets an empty handle instead, so each one asserts the result
            // before using it.
            ADD_FAILURE() << "cannot open " << gamePath;
            return {};
        }
        testkit::Ref<G> graph = testkit::MakeNode<G>();
        if (!graph->ReadGraph(reader.get(), 0)) {
            ADD_FAILURE() << "cannot read " << gamePath;
            return {};
        }
        // This reference belongs to graphs_ and is given back by the Release in TearDown. Without
        // it the graph could be gone once the test's own handle goes out of scope, and the Clear
        // there would work on a dead pointer. A graph that failed to read returns earlier and is
        // not listed.
        graph->AddRef();
        graphs_.push_back(graph.get());
        return graph;
    }
    void TearDown() override
    {
        for (j4Graph* graph : graphs_) {
            // Clear has to run while the fixture's reference still holds the graph. Release alone
            // would leave nodes that refer to each other in a ring keeping one another alive.
            graph->Clear();  // files may tie their nodes into rings
            graph->Release();
        }
        // Resets the global current graph, so that the next test does not start out with one that
        // was released here.
        SetCurrentGraph(nullptr);
    }

    // Gives the plain base type. Callers mostly narrow it with dynamic_cast, so that a null and a
    // node of the wrong type both end as null and fail the same assertion.
    static j4Base* Find(j4Graph& graph, const char* name) { return graph.FindNode(NameToID(name)); }

private:
    // Raw pointers, each standing for one counted reference taken in Read.
    std::vector<j4Graph*> graphs_;
};

TEST_F(Contents, TheConfigurationHoldsTheValuesOfAMissingFile)
{
    GIniFile cfg(File("RIREZI.CFG").c_str(), true);
    // Section, key and value. The values are compared as text, so a differently written number
    // such as "01" for "1" would fail.
    const std::vector<std::array<const char*, 3>> expected = {
        {"GENERAL", "SCREENRESOLUTION", "0"}, {"GENERAL", "KEY00", "HOME"},   {"GENERAL", "KEY01", "END"},
        {"GENERAL", "KEY02", "DELETE"},       {"GENERAL", "KEY03", "PAGE_DOWN"}, {"GENERAL", "KEY04", "INSERT"},
        {"GENERAL", "KEY05", "PAGE_UP"},      {"GENERAL", "KEY06", "ALT_LEFT"}, {"GENERAL", "KEY07", "S"},
        {"GENERAL", "KEY08", "A"},            {"GENERAL", "KEY09", "SPACE"},  {"GENERAL", "KEY10", "X"},
        {"GENERAL", "KEY11", "D"},            {"GENERAL", "KEY12", "W"},      {"FEATURES", "BLOOD", "1"},
        {"FEATURES", "PARTICLES", "1"},       {"FEATURES", "SHADOWOBJ", "1"}, {"FEATURES", "SHADOWBULLRING", "1"},
        {"FEATURES", "LENSFLARE", "1"},       {"FEATURES", "FOOTPRINTS", "1"}, {"FEATURES", "BUMPMAPS", "1"},
    };
    for (const auto& [section, key, value] : expected) {
        // Declared inside the loop so that no value is carried over from the key before. The
        // checks are EXPECTs, so one missing key does not hide the rest.
        std::string text;
        EXPECT_TRUE(cfg.GetValue(section, key, text)) << section << " " << key;
        EXPECT_EQ(text, value) << section << " " << key;
    }
    // Both sound settings scan as on at volume 0.5.
    for (const char* key : {"FXSOUND", "MUSICSOUND"}) {
        std::string text;
        ASSERT_TRUE(cfg.GetValue("GENERAL", key, text)) << key;
        int on = 0;
        float volume = 0;
        // The format wants the comma straight after the whole number: "1,0.5" scans as 1 and 0.5
        // and returns 2, while "1 0.5" stops after the first and returns 1.
        ASSERT_EQ(std::sscanf(text.c_str(), "%d,%f", &on, &volume), 2) << text;
        EXPECT_EQ(on, 1) << key;
        EXPECT_FLOAT_EQ(volume, 0.5f) << key;
    }
}

TEST_F(Contents, TheTuningFileHoldsTheDefaultsAndAnEmptyToreroSection)
{
    GIniFile ini(File("RIREZI.INI").c_str(), true);
    const std::map<std::string, std::string> expected = {
        {"CHEATCODELEVEL", "0"}, {"TESTMODE", "0"},
        {"DEF_BULLRING", "MO_PRI_BARCELONA.GRF"}, {"DEF_BULL", "MO_BULL_01.GRF"},
        {"DEF_TORERO", "MO_TORERO_01.GRF"}, {"DEF_BULLSKIN", "T_NEGROZAINO.TGA"},
    };
    for (const auto& [key, value] : expected) {
        std::string text;
        EXPECT_TRUE(ini.GetValue("GENERAL", key, text)) << key;
        EXPECT_EQ(text, value) << key;
    }
    const float minutes[3] = {5.0f, 4.0f, 7.0f};
    for (int n = 1; n <= 3; ++n) {
        std::string text;
        ASSERT_TRUE(ini.GetValue("GENERAL", "TIME_TERCIO" + std::to_string(n), text)) << n;
        // Compared as a number, so "5" and "5.0" both pass. Text without a number parses to 0,
        // which none of the three expected values is. The keys count from 1 and the array from 0,
        // so TIME_TERCIO3 is held against 7.
        EXPECT_FLOAT_EQ(std::strtof(text.c_str(), nullptr), minutes[n - 1]) << n;
    }
    // Both checks are needed: the failed lookup below would also come from a file that lacks the
    // section altogether.
    EXPECT_TRUE(ini.FindSection("RIREZI"));
    std::string any;
    EXPECT_FALSE(ini.GetValue("RIREZI", "WALKSPEED", any));
}

TEST_F(Contents, TheFourFontsRegisterAndMeasureText)
{
    for (const char* file : {"GTF_TIMES.TTF", "GTF_LUCON.TTF", "GTF_VOGUEN2.TTF", "GTF_SILVUS__.TTF"}) {
        const std::string path = File(std::string("Fonts\\") + file);
        // The file is registered before a font is created from it and taken out again at the end
        // of each round, so each face is tried on its own.
        ASSERT_EQ(plat::AddFontResource(path), 1) << file;
        plat::FontDesc desc;
        desc.path = path;
        desc.height = 24;
        std::unique_ptr<plat::Font> font = plat::Font::Create(desc);
        ASSERT_NE(font, nullptr) << file;
        // The word holds the single byte 0xF3, an accented o in Windows-1252. The escape ends at
        // the n because that is no hex digit; a letter from a to f there would be swallowed into
        // it.
        EXPECT_GT(font->Measure("Ver\xF3nica").width, 0) << file;
        EXPECT_GT(font->Measure("Ver\xF3nica").height, 0) << file;
        if (std::string(file) == "GTF_LUCON.TTF") {  // the console face is fixed-pitch
            // Four narrow letters and four wide ones take the same width only if each character
            // advances equally.
            EXPECT_EQ(font->Measure("iiii").width, font->Measure("MMMM").width);
        }
        EXPECT_TRUE(plat::RemoveFontResource(path));
    }
}

TEST_F(Contents, EverySoundIdFindsItsOwnFile)
{
    const std::vector<gamedata::SoundRecord> table = tools::GameTables().sounds;
    ASSERT_EQ(table.size(), 112u);
    std::set<std::uint32_t> ids;
    std::map<std::string, std::uint32_t> files;
    for (const gamedata::SoundRecord& record : table) {
        // The second member of insert's result is false when the id was already in the set, which
        // is how a duplicate shows up.
        EXPECT_TRUE(ids.insert(record.id).second) << std::hex << record.id;
        EXPECT_TRUE(fs::is_regular_file(File("Sounds\\" + record.file))) << record.file;
        // A name already present is left as it is, so the map counts distinct files. The 112
        // records give 111 because 0x100000 and 0x100001 share SN_CHANGETERCIO_01.WAV.
        files.emplace(record.file, record.id);
    }
    EXPECT_EQ(files.size(), 111u);
    EXPECT_EQ(ids.count(0x2002E), 0u);  // category 2, index 46 has no sound
    const std::map<std::uint32_t, std::string> spotChecks = {
        {0x10002, "SN_INTERFACE_03.WAV"},  {0x20009, "SN_APPLAUSEDOWN_01.WAV"}, {0x2000D, "SN_APPLAUSEDOWN_05.WAV"},
        {0x2004B, "SN_OLE_15.WAV"},        {0x8000C, "SN_COGIDA_01.WAV"},       {0x100000, "SN_CHANGETERCIO_01.WAV"},
        {0x100001, "SN_CHANGETERCIO_01.WAV"}, {0x100009, "SN_PASODOBLE_07.WAV"}, {0x200001, "SN_HORSECRASH_03.WAV"},
        {0x400004, "SN_SCHOOL_VARA.WAV"},
    };
    for (const auto& [id, file] : spotChecks) {
        const auto it = std::find_if(table.begin(), table.end(), [&](const auto& r) { return r.id == id; });
        ASSERT_NE(it, table.end()) << std::hex << id;
        EXPECT_EQ(it->file, file) << std::hex << id;
    }

    // No two files share their samples.
    std::map<std::string, std::string> bySamples;
    // Goes over the distinct files and not the table, otherwise the file shared by two ids would
    // be reported as a copy of itself.
    for (const auto& [file, id] : files) {
        GWaveFile wave;
        ASSERT_TRUE(wave.Open(File("Sounds\\" + file).c_str())) << file;
        // The buffer gets its full size before the read. A std::string may hold zero bytes, so
        // silence in the samples does not cut the comparison short.
        std::string samples(wave.DataSize(), '\0');
        ASSERT_EQ(wave.Read(samples.data(), wave.DataSize()), wave.DataSize()) << file;
        // Keyed by the samples themselves: when an earlier file had the same ones, nothing is
        // inserted and the iterator points at that file, whose name goes into the message.
        const auto [it, fresh] = bySamples.emplace(samples, file);
        EXPECT_TRUE(fresh) << file << " sounds as " << it->second;
    }
}

TEST_F(Contents, TheLoadingScreenHasItsCameraAndFourShapes)
{
    testkit::Ref<j4SceneGraph> root = Read<j4SceneGraph>("Interface\\MO_GUI#initial_setup.GRF");
    ASSERT_TRUE(root);
    auto* camera = dynamic_cast<j4Camera*>(Find(*root, "perspShape"));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(root->GetActiveCamera(), camera);
    // The camera node is a shape; its position is held by the transform above it.
    auto* place = dynamic_cast<j4Transform*>(camera->pParent);
    ASSERT_NE(place, nullptr);
    // The view's edges meet the plane z = 0 at x 0 and 8, y -6 and 0.
    const float d = place->Translate.z;
    // XMax and YMax are half the view's extent at distance 1, so multiplying by the distance gives
    // half the extent on the plane. The four conditions together put the camera at x 4 and y -3,
    // with half extents of 4 and 3.
    EXPECT_NEAR(place->Translate.x - camera->XMax * d, 0.0f, 1e-4f);
    EXPECT_NEAR(place->Translate.x + camera->XMax * d, 8.0f, 1e-4f);
    EXPECT_NEAR(place->Translate.y - camera->YMax * d, -6.0f, 1e-4f);
    EXPECT_NEAR(place->Translate.y + camera->YMax * d, 0.0f, 1e-4f);
    // The renderer's projection uses the angles: they agree with the edges.
    EXPECT_NEAR(std::tan(camera->HorizontalFOV * 0.00872664626f), camera->XMax, 1e-5f);
    // The factor is pi / 360, which halves an angle in degrees and turns it into radians. A view
    // of 90 degrees, for example, gives the tangent of 45 degrees, so an edge at 1.
    EXPECT_NEAR(std::tan(camera->VerticalFOV * 0.00872664626f), camera->YMax, 1e-5f);
    EXPECT_NE(dynamic_cast<j4Light*>(Find(*root, "directionalLightShape1")), nullptr);

    testkit::Ref<j4Graph> progress = Read<j4Graph>("Interface\\MO_GUI#026.GRF");
    ASSERT_TRUE(progress);
    using L = gamedata::LoadingScreenLayout;
    for (const char* name : {"PROGRESS_BAR1Shape", "PROGRESS_BARShape2", "PROGRESS_BARShape3", "LOADING_TEXTShape"}) {
        // Follows the chain from mesh to first shader to base map to pixels. Each link is asserted
        // because the next line dereferences it.
        auto* mesh = dynamic_cast<j4Mesh*>(Find(*progress, name));
        ASSERT_NE(mesh, nullptr) << name;
        ASSERT_FALSE(mesh->Shaders.empty()) << name;
        auto* shader = dynamic_cast<j4Shader*>(mesh->Shaders[0].Get());
        ASSERT_NE(shader, nullptr) << name;
        auto* texture = dynamic_cast<j4Texture*>(shader->TextureMaps[j4Shader::BaseMap].Texture.Get());
        ASSERT_NE(texture, nullptr) << name;
        ASSERT_NE(texture->GetPixelMap(0), nullptr) << name;
        EXPECT_EQ(texture->BytesPerPixel, 4) << name;
        // The text shape has no empty and full halves, so the checks for it end here.
        if (std::string(name) == "LOADING_TEXTShape") {
            continue;
        }
        EXPECT_TRUE(texture->WrapU) << name;
        EXPECT_TRUE(texture->UseOffsetScale) << name;
        // Left half the empty bar, right half the full one (blue, green,
        // red, alpha; a middle row).
        const std::uint8_t* row = texture->GetPixelMap(0) + 4 * texture->Width;
        // The layout's colours are indexed red, green, blue while the pixels are stored blue
        // first, so index 0 is compared with byte 2 of the leftmost pixel.
        EXPECT_EQ(row[2], L::kBarEmpty[0]) << name;
        // The green byte of the row's last pixel; with a width of 64 that is byte 4 * 63 + 1 =
        // 253. The first bar is expected to end in the full colour, the other two in the runner's.
        EXPECT_EQ(row[4 * (texture->Width - 1) + 1], std::string(name) == "PROGRESS_BAR1Shape"
                                                          ? L::kBarFull[1]
                                                          : L::kRunnerColour[1])
            << name;
    }
}

TEST_F(Contents, TheGameSceneRootHoldsTheCameraRigLightAndFog)
{
    testkit::Ref<j4SceneGraph> scene = Read<j4SceneGraph>("Misc\\MO_Camera.GRF");
    ASSERT_TRUE(scene);
    // One row for each node. The type test is a plain function pointer, so the lambdas given for
    // it must not capture anything.
    struct Expected {
        const char* name;
        const char* parent;  // null: a top-level node
        bool (*isType)(j4Base*);
    };
    auto transform = [](j4Base* n) { return dynamic_cast<j4Transform*>(n) != nullptr; };
    auto camera = [](j4Base* n) { return dynamic_cast<j4Camera*>(n) != nullptr; };
    const Expected nodes[] = {
        {"CAMERA", nullptr, transform},
        {"Camera_collision1", "CAMERA", transform},
        {"persp", "CAMERA", transform},
        {"perspShape", "persp", camera},
        {"CAMERA_VIEWPORT", nullptr, transform},
        {"Persp_ViewPortShape", "CAMERA_VIEWPORT", camera},
        {"FOCO", nullptr, transform},
        {"FOCOShape", "FOCO", [](j4Base* n) {
             // The cast is tested before LightType is read, so a node that is no light gives false
             // instead of a null dereference.
             auto* light = dynamic_cast<j4Light*>(n);
             return light && light->LightType == LightSpot;
         }},
        {"envFogMaterial", nullptr, [](j4Base* n) { return dynamic_cast<j4EnvironmentFog*>(n) != nullptr; }},
    };
    for (const Expected& e : nodes) {
        j4Base* node = Find(*scene, e.name);
        ASSERT_NE(node, nullptr) << e.name;
        EXPECT_TRUE(e.isType(node)) << e.name;
        // This cast is unchecked and relies on the listed nodes all being hierarchy nodes; a row
        // added to the table has to keep to that.
        auto* placed = static_cast<j4HierarchyBase*>(node);
        if (e.parent) {
            EXPECT_EQ(placed->pParent, Find(*scene, e.parent)) << e.name;
        } else {
            EXPECT_TRUE(placed->IsTopLevel()) << e.name;
        }
    }
    // The scene holds two cameras, and the one under persp has to be the active one, not the
    // viewport's.
    EXPECT_EQ(scene->GetActiveCamera(), Find(*scene, "perspShape"));
    // The light has to be the first child, not just any child of FOCO.
    EXPECT_EQ(static_cast<j4HierarchyBase*>(Find(*scene, "FOCO"))->GetChild(0), Find(*scene, "FOCOShape"));

    // The follower turns the rig's +Z toward what it follows: the view (the
    // camera's -Z) looks that way, 8 degrees down.
    auto* persp = static_cast<j4Transform*>(Find(*scene, "persp"));
    // The matrix is rebuilt from the node's own values first, since it is read directly below.
    persp->UpdateLocalMatrix();
    // Elements 8 to 10 are the node's z axis. Negated, it should be (0, -sin 8, cos 8) in degrees,
    // about (0, -0.139, 0.990): level to the side, slightly down, and forward along +Z.
    const float* z = &persp->TransformMatrix.m[8];
    EXPECT_NEAR(-z[0], 0.0f, 1e-3f);
    EXPECT_NEAR(-z[1], -std::sin(8.0f * 0.01745329252f), 1e-3f);
    EXPECT_NEAR(-z[2], std::cos(8.0f * 0.01745329252f), 1e-3f);
}

// The marker before each burladero mark (its first child) is dark until the
// torero is offered that shelter, and has a shape to show when it blinks.
TEST_F(Contents, BurladeroMarkersStartHiddenWithAShapeToBlink)
{
    int rings = 0;
    for (const auto& entry : fs::directory_iterator(Data() / "BullRings")) {
        // The comparison is case sensitive, so both spellings are listed; other files in the
        // directory are passed over.
        if (entry.path().extension() != ".GRF" && entry.path().extension() != ".grf") {
            continue;
        }
        const std::string file = "BullRings\\" + entry.path().filename().string();
        testkit::Ref<j4Graph> ring = Read<j4Graph>(file);
        ASSERT_TRUE(ring) << file;
        auto* marks = dynamic_cast<j4HierarchyBase*>(Find(*ring, "Burladeros_Marcas"));
        ASSERT_NE(marks, nullptr) << file;
        ++rings;
        int markers = 0;
        for (int b = 0; b < marks->GetChildCount(); ++b) {
            // The levels below the marks node are burladero, mark, marker and then the marker's
            // shapes. A mark without children fails the assertion on its first child.
            j4HierarchyBase* burladero = marks->GetChild(b);
            for (int m = 0; m < burladero->GetChildCount(); ++m) {
                j4HierarchyBase* marker = burladero->GetChild(m)->GetChild(0);
                ASSERT_NE(marker, nullptr) << file;
                EXPECT_EQ(marker->Visible, 0) << file;
                bool shape = false;
                for (int c = 0; c < marker->GetChildCount(); ++c) {
                    shape = shape || dynamic_cast<j4Mesh*>(marker->GetChild(c)) != nullptr;
                }
                EXPECT_TRUE(shape) << file;
                ++markers;
            }
        }
        // Guards against an empty pass: with no burladeros under the node, the loops above would
        // check nothing.
        EXPECT_GE(markers, 4) << file;
    }
    // Likewise for the directory, which would otherwise pass with no ring in it.
    EXPECT_GE(rings, 2);
}


// The shadow pass counts the stands' volume into the stencil, its back
// faces up and its front faces down: only a closed, consistently wound
// volume leaves zero outside it. It is never drawn as it stands.
TEST_F(Contents, TheStandsShadowVolumeIsClosedAndStartsHidden)
{
    int rings = 0;
    for (const auto& entry : fs::directory_iterator(Data() / "BullRings")) {
        if (entry.path().extension() != ".GRF" && entry.path().extension() != ".grf") {
            continue;
        }
        const std::string file = "BullRings\\" + entry.path().filename().string();
        testkit::Ref<j4Graph> ring = Read<j4Graph>(file);
        ASSERT_TRUE(ring) << file;
        auto* volume = dynamic_cast<j4HierarchyBase*>(Find(*ring, "Volume_Shadow"));
        if (volume == nullptr) {
            continue;  // the school's ring has no stands
        }
        EXPECT_EQ(volume->Visible, 0) << file;
        auto* mesh = dynamic_cast<j4Mesh*>(volume->GetChild(0));
        ASSERT_NE(mesh, nullptr) << file;
        ++rings;
        // Every edge is walked once each way by the triangles either side.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        std::size_t triangles = 0;
        // The edge map is shared by all the mesh's lists, so triangles in different lists can
        // close against each other. Corners are matched by index and not by position: two vertices
        // at the same place count as different and leave the seam open.
        for (const auto& list : mesh->IndexLists) {
            // Must hold before the loop, which reads three indices at a time and would run past
            // the end of an uneven list.
            ASSERT_EQ(list.size() % 3, 0u) << file;
            for (std::size_t t = 0; t < list.size(); t += 3, ++triangles) {
                for (int k = 0; k < 3; ++k) {
                    // The remainder closes the triangle: 0, 1, 2 gives the edges 0-1, 1-2 and 2-0.
                    // A neighbour wound 2, 1, 3 adds 2-1, the twin of 1-2. Wound 1, 2, 3 instead,
                    // it would raise 1-2 to a count of two and fail below.
                    ++edges[{list[t + k], list[t + (k + 1) % 3]}];
                }
            }
        }
        // Twelve triangles make a plain box. The limit also keeps an empty mesh from passing, as
        // it would have no edges to check.
        EXPECT_GE(triangles, 12u) << file;
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << file << ": edge " << edge.first << "-" << edge.second;
            const auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == 1)
                << file << ": edge " << edge.first << "-" << edge.second << " has no twin";
        }
    }
    // Counts only the rings that have the volume, so a new ring with stands has to raise this
    // number.
    EXPECT_EQ(rings, 22);
}

// The flare's shines are drawn 10.5 across (size 7 x 1.5) at a quarter of
// the sun's distance from the origin: a sun near the ring made its glow
// cover the view whenever a camera looked its way. From the ring it stays
// within a third of the fight camera's half view.
TEST_F(Contents, TheSunStandsFarEnoughThatTheFlaresGlowStaysSmall)
{
    testkit::Ref<j4SceneGraph> scene = Read<j4SceneGraph>("Misc\\MO_Camera.GRF");
    ASSERT_TRUE(scene);
    auto* sun = dynamic_cast<j4Transform*>(Find(*scene, "FOCO"));
    auto* view = dynamic_cast<j4Camera*>(Find(*scene, "perspShape"));
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(view, nullptr);
    const Vector3D& s = sun->Translate;
    const float distance = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    // The angle between the sun and the glow's edge, in degrees. At a distance of 420 it is the
    // arctangent of 10.5 / 105, about 5.7 degrees; at 100 it would be 10.5 / 25, about 22.8. A sun
    // at the origin divides by zero, gives 90 degrees and fails.
    const float glowDegrees = std::atan(10.5f / (0.25f * distance)) * 57.29578f;
    // Half the view's angle, then a third of that: a view of 54 degrees would allow 9.
    EXPECT_LT(glowDegrees, view->HorizontalFOV / 2.0f / 3.0f) << "sun at " << distance << " m";
    // It shines from above the stands, not from the sand.
    EXPECT_GT(s.y, 20.0f);
}

}  // namespace
