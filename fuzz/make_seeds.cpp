// Writes the seed corpus of every fuzz target: small valid inputs made with
// the testkit builders, plus a few near misses.
#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "framework/GFileCompress.h"
#include "framework/GZipArchive.h"
#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GameData.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/records/GBullRingNames.h"
#include "game/records/GScoreBook.h"
#include "game/records/GUserGameData.h"
#include "testkit/AviBytes.h"
#include "testkit/ClipFixture.h"
#include "testkit/CutSceneFixture.h"
#include "testkit/CollisionGeometry.h"
#include "testkit/GraphFixture.h"
#include "testkit/ImageBytes.h"
#include "testkit/ParticleScenes.h"
#include "testkit/MeshReference.h"
#include "testkit/PixelMapBytes.h"
#include "testkit/QuadScene.h"
#include "testkit/RigidBodyScenes.h"
#include "testkit/TempDir.h"
#include "testkit/WalkerFixture.h"
#include "testkit/WaveBuilder.h"
#include "testkit/ZipWriter.h"
#include "tools/tables/GameDataOptions.h"
#include "gamedata/GuiScreens.h"

namespace {

namespace fs = std::filesystem;
using testkit::Bytes;

void Put(const fs::path& dir, const std::string& name, const std::string& bytes)
{
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Put(const fs::path& dir, const std::string& name, const Bytes& bytes)
{
    Put(dir, name, std::string(bytes.begin(), bytes.end()));
}

// The entry names of a zip archive, in stored order.
std::vector<std::string> EntryNames(const fs::path& archive)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(archive.string().c_str());
    if (!zip) {
        return names;
    }
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
            names.emplace_back(name);
        }
    }
    unzClose(zip);
    return names;
}

// The bytes of one entry of a zip archive ("" when it cannot be read).
std::string Entry(const fs::path& archive, const std::string& name)
{
    GZipArchive zip;
    if (!zip.Open(archive.string().c_str())) {
        return {};
    }
    std::unique_ptr<GFileCompress> file(zip.OpenFile(name.c_str()));
    if (!file || !file->OpenForReading()) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(file->GetSize()), '\0');
    return bytes.empty() || file->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) ? bytes : std::string();
}

// Seeds from the game's own data set: its graph archives whole and their
// graph and pixel-map entries, its INI files and two of its sounds.
// The corrida's: a generated ring's graph (whole and cut short) for the
// ring's binding, and the ceremonies' words.
void CorridaSeeds(const fs::path& out)
{
    const testkit::TempDir dir;
    const fs::path data = dir.Path() / "Data";
    if (!gamedata::BuildFamily(*gamedata::FindFamily("bullring"), data, tools::GameDataOptions()).ok) {
        std::fprintf(stderr, "make_seeds: the bullring family could not be built\n");
        return;
    }
    const fs::path ring = data / "BullRings" / "MO_TER_RONDA.GRF";
    const std::string graph = Entry(ring, "MO_TER_RONDA.znb");
    Put(out / "bullring_graph", "ronda", graph);
    Put(out / "bullring_graph", "ronda-cut", graph.substr(0, graph.size() / 3));
    Put(out / "ceremony_action", "words",
        std::string("MOREAPPLAUSE\nwelcome\nReverence\nCAMPANILLAS\nMOREHISSING\n\n\xC7\xD1\nMOREAPPLAUSE "));
}

void GameDataSeeds(const fs::path& out)
{
    const testkit::TempDir dir;
    const fs::path data = dir.Path() / "Data";
    for (const char* name : {"startup", "loading", "camera", "sounds"}) {
        const gamedata::Family* family = gamedata::FindFamily(name);
        if (!family || !gamedata::BuildFamily(*family, data, tools::GameDataOptions()).ok) {
            std::fprintf(stderr, "make_seeds: the %s family could not be built\n", name);
            return;
        }
    }
    const std::pair<const char*, const char*> archives[] = {
        {"Interface/MO_GUI#initial_setup.GRF", "gui-root"},
        {"Interface/MO_GUI#026.GRF", "gui-progress"},
        {"Misc/MO_Camera.GRF", "camera"},
    };
    for (const auto& [file, seed] : archives) {
        const fs::path path = data / file;
        Put(out / "zip", std::string("game-") + seed, testkit::ReadBytes(path.string()));
        Put(out / "graph_binary", std::string("game-") + seed,
            Entry(path, path.stem().string() + ".znb"));
    }
    const fs::path progress = data / "Interface/MO_GUI#026.GRF";
    int n = 0;
    for (const std::string& name : EntryNames(progress)) {
        if (name.rfind("textures\\", 0) == 0) {
            const std::string bytes = Entry(progress, name);
            Put(out / "tga", "game-texture-" + std::to_string(n), bytes);
            Put(out / "pixel_map", "game-texture-" + std::to_string(n), bytes);
            ++n;
        }
    }
    Put(out / "ini", "game-cfg", testkit::ReadBytes((data / "RIREZI.CFG").string()));
    Put(out / "ini", "game-ini", testkit::ReadBytes((data / "RIREZI.INI").string()));
    Put(out / "game_config", "game-cfg", testkit::ReadBytes((data / "RIREZI.CFG").string()));
    Put(out / "wave", "game-click", testkit::ReadBytes((data / "Sounds/SN_INTERFACE_01.WAV").string()));
    Put(out / "wave", "game-notice", testkit::ReadBytes((data / "Sounds/SN_NOTICE_01.WAV").string()));
    const std::vector<gamedata::GifColour> ring = {{200, 160, 90}, {120, 20, 20}, {250, 250, 250}, {0, 0, 0}};
    gamedata::Bytes frame(16 * 8);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>((i / 3 + i / 16) % 4);
    }
    Put(out / "gif", "game-frames",
        gamedata::GifBuilder(16, 8).GlobalPalette(ring, 2).Transparent(3).Image(0, 0, 16, 8, frame, 2).Build());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out(argv[1]);

    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Put(out / "tga", "rgba-2x2", testkit::TgaBytes(2, 2, rgba));
    testkit::TgaOptions rgb;
    rgb.pixelDepth = 24;
    rgb.descriptor = 0;
    rgb.imageId = "id";
    Put(out / "tga", "rgb-2x2-id", testkit::TgaBytes(2, 2, Bytes(rgba.begin(), rgba.begin() + 12), rgb));

    const std::vector<std::array<std::uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    Put(out / "gif", "3x1", testkit::GifBuilder(3, 1).GlobalPalette(colours, 2).Image(0, 0, 3, 1, {0, 1, 2}, 2).Build());
    Put(out / "gif", "two-frames",
        testkit::GifBuilder(4, 4)
            .GlobalPalette(colours, 2)
            .Image(0, 0, 4, 4, Bytes(16, 1), 2)
            .Transparent(3)
            .Comment("c")
            .Image(1, 1, 2, 2, {3, 0, 3, 2}, 2, false, &colours, 2)
            .Build());
    Put(out / "gif", "interlaced", testkit::GifBuilder(2, 9).Image(0, 0, 2, 9, Bytes(18, 5), 3, true).Build());
    Put(out / "gif", "empty", testkit::GifBuilder(1, 1).Build());

    const std::string ini =
        "[general]\r\nscreenResolution = 800x600 \r\nKEY=[A]\r\nK=A=B\r\n=5\r\n; c=1\r\n[A]\r\nX=1\r\n[general]\r\nY=2";
    Put(out / "ini", "basic", ini);
    Put(out / "ini", "lf", std::string("[A]\nK=v\n\n[B]\rk2=w"));
    Put(out / "script", "basic", ini);
    Put(out / "script", "cutscene",
        std::string("[MAIN]\r\nANIMATORMANAGER=Anim\r\nCLIPNAME=Paseillo\r\n[COMMAND]\r\nSOUND=1.5,SN_OLE_01\r\n"
                    "SOUND=2.0,SN_OLE_02\r\nCAMERA=0,Cam1\r\n"));
    Put(out / "readline", "mixed", std::string("AB\r\nCD\nEF\rGH\r\n\r\nlast"));
    Put(out / "readline", "long", std::string(255, 'x') + "\r\n" + std::string(300, 'y'));

    const fs::path zip = out / "zip";
    fs::create_directories(zip);
    testkit::WriteZip((zip / "pack").string(), {{"Graph.znb", std::string(3000, 'g'), true, "comment"},
                                                 {"textures/00000001.tga", std::string(40, 't'), false, ""},
                                                 {"A", "a", true, ""}});
    testkit::WriteZip((zip / "one").string(), {{"b.txt", "hello", false, ""}});

    RegisterAllNodeTypes();
    for (const auto& [name, bytes] : testkit::GraphSeedFiles(".zna"))
        Put(out / "graph_text", name, bytes);
    for (const auto& [name, bytes] : testkit::GraphSeedFiles(".znb"))
        Put(out / "graph_binary", name, bytes);
    Put(out / "escape", "controls", std::string("a\ab\"\x07\x08\f\n\r\t\v'?\\end"));
    Put(out / "escape", "script", std::string("createNode j4Transform -n \"arm\";\nsetAttr \"arm.tx\" 5;\n"));
    for (const auto& [name, bytes] : testkit::WaveSeeds())
        Put(out / "wave", name, bytes);

    testkit::AviSpec movie;
    movie.width = 8;
    movie.height = 4;
    movie.frameColours = {0xFF0000, 0x00FF00};
    Put(out / "movie", "silent", testkit::BuildAvi(movie));
    movie.pcm = testkit::PcmRamp(64);
    Put(out / "movie", "with-sound", testkit::BuildAvi(movie));

    testkit::RawTga argb;
    argb.width = argb.height = 4;
    argb.descriptor = 0x28;
    for (int i = 0; i < 64; ++i) {
        argb.texels.push_back(static_cast<std::uint8_t>(i * 4));
    }
    Put(out / "pixel_map", "argb-4x4", argb.Bytes());
    testkit::RawTga grey;
    grey.imageType = 3;
    grey.depth = 8;
    grey.width = 8;
    grey.height = 2;
    grey.descriptor = 0x10;
    grey.texels.assign(16, 0x80);
    Put(out / "pixel_map", "grey-8x2", grey.Bytes());
    testkit::RawTga mapped;
    mapped.imageType = 1;
    mapped.depth = 8;
    mapped.width = 2;
    mapped.height = 2;
    mapped.mapLength = 2;
    mapped.colorMap = {1, 2, 3, 4, 5, 6};
    mapped.texels = {0, 1, 1, 0};
    mapped.imageId = "map";
    Put(out / "pixel_map", "palette-2x2", mapped.Bytes());
    testkit::RawTga rgb3x2;
    rgb3x2.depth = 24;
    rgb3x2.width = 3;
    rgb3x2.height = 2;
    rgb3x2.texels.assign(18, 0x33);
    Put(out / "pixel_map", "rgb-3x2", rgb3x2.Bytes());

    RegisterMotionNodeTypes();
    RegisterAllNodeTypes();
    {
        testkit::Counted<j4AnimationCurve> tx = testkit::NewCurve("walk_tx", {{0, 0, 1, 1}, {1, 1, 1, 1}});
        testkit::Counted<j4AnimationCurve> ty = testkit::NewCurve("walk_ty", {{0, 2, 0, 0}});
        testkit::ClipSettings loop;
        loop.loop = true;
        loop.offsetType = j4ClipBase::OffsetRelative;
        testkit::Counted<j4Clip> walk = testkit::NewClip("Walk", {{tx.get(), 0}, {ty.get(), 1}}, loop);
        Put(out / "clip_file", "walk.znb", testkit::ClipFileBytes(*walk));
        const fs::path text = out / "clip_file" / "walk.zna";
        testkit::WriteClipFile(*walk, text.string());
    }

    RegisterRenderNodeTypes();
    {
        // Scene files lead with the byte that chooses their form: 0 binary, 1 text.
        testkit::TempDir dir;
        const std::string textures = dir.File("textures");
        fs::create_directories(textures);
        SetTextureFolder(textures.c_str());
        for (const bool lit : {false, true}) {
            testkit::QuadScene quad;
            quad.texels = {0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255};
            quad.lit = quad.lampOn = lit;
            for (const char* extension : {".znb", ".zna"}) {
                const std::string path = dir.File(std::string("quad") + extension);
                if (testkit::WriteQuadScene(path, quad)) {
                    const char form = extension[3] == 'a' ? 1 : 0;
                    Put(out / "scene_graph", std::string(lit ? "lit" : "unlit") + extension,
                        std::string(1, form) + testkit::ReadBytes(path));
                }
            }
        }
        SetTextureFolder("");
        // Collision geometry: a collision mesh, a BSP of every node kind and
        // a BSP without a tree.
        for (const char* extension : {".znb", ".zna"}) {
            const std::string path = dir.File(std::string("collision") + extension);
            if (testkit::WriteCollisionScene(path)) {
                const char form = extension[3] == 'a' ? 1 : 0;
                Put(out / "scene_graph", std::string("collision") + extension,
                    std::string(1, form) + testkit::ReadBytes(path));
            }
        }
    }

    {
        // Root-motion curves of the walker's Step clip in each form; the
        // first byte chooses it.
        Put(out / "root_motion", "binary", std::string(1, '\0') + testkit::WalkerStepCurveBytes());
        for (const char* extension : {".zna", ".grf"}) {
            testkit::TempDir dir;
            testkit::WalkerFiles files;
            if (testkit::WriteWalkerFixture(dir.Path().string(), extension, files)) {
                const bool text = extension[3] == 'a';
                const std::string bytes = testkit::ReadBytes(text ? dir.File("CRV_Step.zna") : files.scene);
                Put(out / "root_motion", text ? "text" : "archive", std::string(1, text ? '\1' : '\2') + bytes);
            }
        }
    }
    // Cut-scene scripts: the fixture's, one with tokens past the field
    // widths and odd numbers, one without its clip.
    Put(out / "cut_scene", "every-command", testkit::CutSceneScript());
    Put(out / "cut_scene", "odd-tokens",
        "[MAIN]\r\nANIMATORMANAGER=SceneManager\r\nCLIPNAME=Scene\r\n[COMMAND]\r\nPLAYSOUND=1e39,99999999999,1\r\n"
        "VISIBLE=nan,Actor," + std::string(300, 'N') + ",1\r\nSHADOW=-3,,,\r\nACTION=2,a,b,c,d,e,f,g,h,i\r\n"
        "CLONEGRAPH=Extras,Extras\r\nRENAMENODE=Extras,Decor,\r\nPLAYCLIP=1,OtherManager,Nope,0\r\n");
    Put(out / "cut_scene", "no-clip", std::string("[MAIN]\r\nANIMATORMANAGER=SceneManager\r\n"));
    for (const char* name : {"Point_C_Walk_R_1.2_M_0.8_3", "Point_3", "NUM_3", "Point_M_0.8", "M_1.5_R_2_0",
                             "Mark_C__R_x_M_-1e39_2"}) {
        Put(out / "point_name", name, std::string(name));
    }
    {
        // Particles: the fountain (emitter, fields, collisions, a splash
        // event), the cloth (springs, goal, soft-body mesh), and the fountain
        // with one event of every kind, the split aimed at its own shape.
        testkit::TempDir dir;
        testkit::Counted<j4Graph> fountain = testkit::BuildFountain();
        testkit::Counted<j4Graph> cloth = testkit::BuildClothSheet();
        testkit::Counted<j4Graph> events = testkit::BuildFountain();
        auto* drops = static_cast<j4ParticleShape*>(events->FindNode(NameToID("fountainDrops")));
        auto* splash = events->FindNode(NameToID("fountainSplash"));
        drops->AllocateCollisionEvents(6);
        for (int kind = 0; kind < 6; ++kind) {
            j4CollisionEvent& event = drops->CollisionEvents[static_cast<std::size_t>(kind)];
            event.CollisionType = kind;
            event.nParticles = 3;
            event.ActivateOnEvent = static_cast<std::int8_t>(kind - 1);
            event.Spread = 0.4f;
            event.Target.Assign(kind == CollisionSplit ? static_cast<j4Base*>(drops) : splash);
        }
        events->ResolveConnections(events.get());
        const std::pair<const char*, j4Graph*> scenes[] = {
            {"fountain", fountain.get()}, {"cloth", cloth.get()}, {"events", events.get()}};
        for (const auto& [name, graph] : scenes) {
            for (const char* extension : {".znb", ".zna"}) {
                const std::string path = dir.File(std::string(name) + extension);
                if (testkit::SaveGraph(*graph, path)) {
                    const char form = extension[3] == 'a' ? 1 : 0;
                    Put(out / "scene_graph", std::string(name) + extension,
                        std::string(1, form) + testkit::ReadBytes(path));
                }
            }
        }
        events->Clear();  // the split's shape aims at itself
    }
    {
        // Rigid bodies: a stack of boxes on a floor under a solver.
        testkit::TempDir dir;
        testkit::Counted<j4Graph> stack = testkit::BuildBoxStack();
        for (const char* extension : {".znb", ".zna"}) {
            const std::string path = dir.File(std::string("box-stack") + extension);
            if (testkit::SaveGraph(*stack, path)) {
                const char form = extension[3] == 'a' ? 1 : 0;
                Put(out / "scene_graph", std::string("box-stack") + extension,
                    std::string(1, form) + testkit::ReadBytes(path));
            }
        }
    }

    Put(out / "mel_script", "declarations", std::string("int $i = 3; float $f = 2.5; vector $v = <<1,2,3>>;\n"
                                                        "string $s = \"ab\"; $i = $f; $x=abc;"));
    Put(out / "mel_script", "nodes",
        std::string("j4Transform -TranslateX 2 -RotateY 90 myNode;\nj4Transform -Rotate 0 90 0;\n"
                    "j4Transform -e -TranslateX 5 a; setAttr tex.WrapU off; setAttr \"a.Translate\" 1 2 3;\n"
                    "connectAttr a.TranslateX b.TranslateY; setAttr a.InfluenceNodeArray \"b\";"));
    Put(out / "mel_script", "commands",
        std::string("playbackOptions -animationStartTime 0 -animationEndTime 4.5; play -state on;\n"
                    "grid -toggle 1; columnLayout; showWindow a; j4Transform -ex a; nonsense 1 2;"));
    GameDataSeeds(out);
    CorridaSeeds(out);
    Put(out / "mel_script", "quotes", std::string("setAttr tex.Format '\"x' \"y\\\";\" \\; j4Texture -WrapU on t"));

    // Numeric targets read their bytes as sizes, kinds and values.
    Put(out / "lcp", "definite-8", Bytes{7, 0, 2, 16, 240, 3, 8, 200, 1, 90, 30, 17, 5, 60, 100, 128, 250});
    Put(out / "lcp", "semidefinite-6", Bytes{5, 1, 0, 2, 16, 32, 48, 240, 224, 16, 16, 64, 8, 9, 10});
    Put(out / "lcp", "indefinite-5", Bytes{4, 2, 1, 200, 16, 0, 100, 255, 3, 77, 240, 16, 32});
    // One falling body; a nail pendulum; a pinned pair with a spring; a
    // massless body on a hinge; bodies of infinite and non-number mass.
    Put(out / "rigid_world", "falling", Bytes{0, 9, 8, 8, 8, 8, 0, 32, 0, 16, 0, 0, 0, 0, 0, 10, 0});
    Put(out / "rigid_world", "pendulum", Bytes{0, 9, 8, 4, 4, 4, 16, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 0, 0, 0, 0,
                                               0, 16, 0, 0, 0, 0});
    Put(out / "rigid_world", "pin-spring", Bytes{1, 9, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 16, 8, 8, 8, 16,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 20, 2, 1, 0, 1, 0, 8, 0, 0, 0, 0, 0, 3, 0,
                                                 1, 1, 0, 0, 0, 0, 0, 0, 80, 1, 16});
    Put(out / "rigid_world", "massless-hinge", Bytes{1, 9, 248, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 8, 8, 0,
                                                     8, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 0});
    // Colliding shapes: a box dropped on an elastic floor; two boxes and a
    // spinning tetrahedron stacked over a floor; boxes of mass 0 and -1.
    Put(out / "rigid_world", "box-on-floor",
        Bytes{0, 9, 8, 2, 2, 2, 0, 16, 0, 0, 0, 0, 0, 0, 0, 10, 0, 1, 8, 0, 1, 0, 128});
    Put(out / "rigid_world", "stack-and-tetrahedron",
        Bytes{2, 9, 8, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 2, 2, 2, 0, 20, 0, 0, 0, 0, 0, 0, 0,
              9, 8, 2, 2, 2, 4, 40, 0, 0, 0, 0, 0, 16, 0, 10, 0, 53, 7, 0, 7, 0, 5, 1, 8, 0});
    Put(out / "rigid_world", "massless-shapes",
        Bytes{1, 9, 248, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 249, 2, 2, 2, 0, 16, 0, 0, 0, 0, 0, 0, 0, 10, 0,
              5, 8, 0, 8, 0, 1, 0, 0});
    Put(out / "rigid_world", "odd-masses", Bytes{2, 11, 253, 8, 8, 8, 0, 0, 0, 4, 0, 0, 0, 0, 0, 9, 254, 248, 8,
                                                 249, 16, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 8, 248, 8, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 1, 0});
    // Save files from the records' own writers: a book of three cards, and
    // profiles followed by their score file (profile target).
    {
        GScoreBook book("Ana");
        for (const std::uint32_t ring : {7u, 1u, 23u}) {
            auto card = CreateScoreCard(ring, nullptr);
            card->GetGeneralRecords().Add(26, 0, 0, 0, 0);
            card->GetTercioScore(1)->GetRecords().Add(35, 0x10, 0, 0, 0x81);
            card->GetTercioScore(2)->GetRecords().Add(54, 0, 0, 0x41, 0);
            card->GetTercioScore(3)->GetRecords().Add(70, 0x12, 0, 0, 0x82);
            book.AddCard(std::move(card));
        }
        const Bytes score = book.Encode();
        Put(out / "score_file", "three-cards", score);
        Put(out / "score_file", "empty", GScoreBook("Ana").Encode());
        Bytes cut = score;
        cut.resize(cut.size() - 5);
        Put(out / "score_file", "cut-unsealed", cut);

        testkit::TempDir dir;
        GUserGameData profile;
        profile.SetNickname("El Rubio");
        profile.Open(dir.Path().string() + "/", "Fuzz", false);
        for (const std::uint32_t ring : {7u, 1u}) {
            profile.GetScoreBook()->AddCard(CreateScoreCard(ring, nullptr));
        }
        profile.Save();
        const std::string ugd = testkit::ReadBytes(dir.File("Score/Fuzz.UGD"));
        const std::string stf = testkit::ReadBytes(dir.File("Score/NS_Fuzz.STF"));
        Put(out / "profile", "bound", ugd + stf);
        Put(out / "profile", "profile-only", ugd);
        Put(out / "profile", "copied-score", ugd + std::string(reinterpret_cast<const char*>(score.data()), score.size()));
    }

    // RIREZI.INI texts: the parameter table's own rows, and [GENERAL] keys.
    {
        const DAvezodParamTable table;
        std::string rows;
        for (std::size_t r = 0; r < DAvezodParamTable::kRows; ++r) {
            rows += std::string(table.Key(r)) + "=" + table.Value(r) + "\r\n";
        }
        Put(out / "rirezi_values", "defaults", rows);
        Put(out / "rirezi_values", "odd", std::string("olivo=,,0.5\r\nKNEES=K,1e999,nan\r\nLIFE_DEC=-16.9\r\n"
                                                       "VERONICA_RIGHT=V,,,\r\nESTABILIZESPEED=0x10\r\n"));
        // The torero's records from [RIREZI]: the defaults and rows that
        // push the decoding (empty fields, extra commas, long values, numbers
        // that are not finite, a negative loss per catch).
        Put(out / "torero_params", "defaults", rows);
        Put(out / "torero_params", "empty", std::string("OLIVO=\r\nCOGIDA_FRONT=,,\r\nKNEES=,\r\nLIFE_DEC=\r\n"));
        Put(out / "torero_params", "commas", std::string("VERONICA_RIGHT=,,,,,\r\nNATURAL=N,0.1,0.2,0.3,x\r\n"
                                                          "KNEES=,0.01f,0.04f\r\n"));
        Put(out / "torero_params", "long", "DERECHAZO=" + std::string(300, 'D') + ",0.4,0.8\r\n");
        Put(out / "torero_params", "not-finite",
            std::string("ESTABILIZESPEED=nan\r\nLOCATOR_SPEED=inf\r\nTIRON=T,nan,-inf\r\n"
                        "KNEES=K,1e999,-1e999\r\nTRAPO_DIST=1e39\r\n"));
        Put(out / "torero_params", "negative-life", std::string("LIFE_DEC=-16\r\n"));
        Put(out / "general_values", "keys",
            std::string("CHEATCODELEVEL=4\r\nTIME_TERCIO1=0.05\r\nTIME_TERCIO2=2.5f\r\nTIME_TERCIO3=-7\r\n"
                        "TESTMODE=1\r\nDEF_BULLRING=mo_ter_ronda.grf\r\nDEF_BULLSKIN=t_sardo_s.tga\r\n"));
        Put(out / "general_values", "bad", std::string("TIME_TERCIO1=inf\r\nCHEATCODELEVEL=99999999999\r\n"
                                                       "DEF_BULLSKIN=\r\nTESTMODE=x\r\n"));
    }

    // Names and ring files.
    int seed = 0;
    for (const char* name : {"Ana", "Jos\xE9", "..", "a\\b", "a/b", "\x1F", "A.B"}) {
        Put(out / "profile_name", "name-" + std::to_string(++seed), std::string(name));
    }
    Put(out / "game_config", "bad",
        std::string("[GENERAL]\r\nSCREENRESOLUTION=7\r\nFXSOUND=1,nan\r\nMUSICSOUND=1,1e9\r\nKEY00=A,B\r\n"
                    "KEY01=\r\nKEY02=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n[FEATURES]\r\nBLOOD=yes\r\n"));
    seed = 0;
    for (const char* key : {"\x06SPACE", "\x00HOME", "\x03" "B(X)", "\x05", "\x0C\xD1", "\x07NOBUTTON"}) {
        Put(out / "key_names", "key-" + std::to_string(++seed), std::string(key, 1 + std::strlen(key + 1)));
    }
    for (std::string_view ring : kBullRingNames) {
        Put(out / "ring_id", std::string(ring), std::string("Data\\BullRings\\") + std::string(ring));
    }
    Put(out / "ring_id", "lower", std::string("c:/x/mo_pri_madrid.grf"));
    {
        // Frame archives: numbered TGA frames and a GIF, as the game's packs.
        testkit::TempDir dir;
        const std::string pack = dir.File("frames.zip");
        const gamedata::FrameImage red{2, 2, Bytes{255, 0, 0, 255, 255, 0, 0, 128, 255, 0, 0, 0, 255, 0, 0, 255}};
        const gamedata::FrameImage green{2, 2, Bytes(16, 0x80)};
        if (gamedata::AddTgaFrames(pack, "F", {red, green}) && gamedata::AddGifFrames(pack, "F.GIF", {red, green})) {
            Put(out / "frame_archive", "tga-and-gif", testkit::ReadBytes(pack));
        }
        const std::string gifOnly = dir.File("gif.zip");
        if (gamedata::AddGifFrames(gifOnly, "F.GIF", {green})) {
            Put(out / "frame_archive", "gif-only", testkit::ReadBytes(gifOnly));
        }

        // Flare archives: the data set's, and one without Flare_5.tga.
        gamedata::Options options;
        gamedata::DataSink sink(dir.Path(), options);
        if (gamedata::BuildLensFlare(sink)) {
            Put(out / "flare_archive", "complete", testkit::ReadBytes(dir.File("BitMaps/flare.grf")));
        }
        const std::string partial = dir.File("partial.grf");
        const gamedata::FrameImage white{2, 2, Bytes(16, 255)};
        bool ok = true;
        for (const char* entry : {"Shine_0.tga", "Shine_1.tga", "Shine_2.tga", "Flare_0.tga", "Flare_1.tga",
                                  "Flare_2.tga", "Flare_3.tga", "Flare_4.tga"}) {
            ok = gamedata::AddTgaEntry(partial, entry, white) && ok;
        }
        if (ok) {
            Put(out / "flare_archive", "no-flare-5", testkit::ReadBytes(partial));
        }
    }
    // Two meshes and segments: a builder's strips against its list, placed
    // and unplaced; a degenerate strip running past its vertices; huge and
    // non-number values.
    {
        std::mt19937 random(7);
        for (const bool placed : {false, true}) {
            testkit::Ref<j4Mesh> a = testkit::RandomMesh(random, 4, true, 2.0f);
            testkit::Ref<j4Mesh> b = testkit::RandomMesh(random, 3, false, 2.0f);
            Bytes bytes{static_cast<std::uint8_t>(placed ? 0x0D : 0x01)};
            const auto value = [&](float v) {
                bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(v * 16.0f))));
            };
            for (const j4Mesh* mesh : {a.get(), b.get()}) {
                const int n = std::min(mesh->NumberVertices, 15);
                bytes.push_back(static_cast<std::uint8_t>(n));
                for (int i = 0; i < n; ++i) {
                    value(mesh->Positions[i].x);
                    value(mesh->Positions[i].y);
                    value(mesh->Positions[i].z);
                }
                const std::vector<std::uint32_t>& list = mesh->IndexLists[0];
                const std::size_t count = std::min<std::size_t>(list.size(), 23);
                bytes.push_back(static_cast<std::uint8_t>(count));
                for (std::size_t i = 0; i < count; ++i) {
                    bytes.push_back(static_cast<std::uint8_t>(list[i]));
                }
                if (placed) {
                    for (const float v : {0.5f, -1.0f, 2.0f, 0.25f, 0.0f, -0.5f}) {
                        value(v);
                    }
                }
            }
            for (int s = 0; s < 6; ++s) {
                for (int k = 0; k < 6; ++k) {
                    value(static_cast<float>((s * 7 + k * 5) % 9) * 0.5f - 2.0f);
                }
                bytes.push_back(static_cast<std::uint8_t>(s * 16));
            }
            Put(out / "mesh_tests", placed ? "placed" : "unplaced", bytes);
        }
    }
    Put(out / "mesh_tests", "degenerate-strip", Bytes{0x03, 4, 0, 0, 0, 16, 0, 0, 32, 0, 0, 0, 16, 0, 4, 0, 4, 2, 9,
                                                      3, 0, 0, 0, 16, 0, 16, 0, 16, 16, 3, 0, 1, 2, 8, 8, 16, 8, 8,
                                                      240, 0});
    Put(out / "mesh_tests", "huge-and-nan", Bytes{0x1F, 3, 254, 8, 8, 8, 250, 8, 8, 8, 255, 2, 0, 3, 3, 8, 8, 8, 16,
                                                  8, 8, 8, 16, 8, 3, 0, 1, 2, 1, 2, 3, 253, 8, 8, 1, 2, 3, 8, 8,
                                                  254, 8, 8, 8, 255, 8, 8, 64});
    // bull_run: a seed, then the torero walking up, a target, a fixed move,
    // a tercio, slow motion, a reset.
    Put(out / "bull_run", "walk-up", Bytes{0, 0, 0, 7, 11, 0, 89, 0, 0, 40, 0, 0, 40, 1, 1, 60, 0, 0, 0});
    Put(out / "bull_run", "fixed-move-tercio", Bytes{0, 0, 1, 3, 3, 0, 30, 2, 0, 60, 6, 1, 20, 9, 0, 40, 1, 4, 30});
    Put(out / "bull_run", "frozen-and-blocked", Bytes{0, 0, 0, 9, 7, 0, 20, 4, 0, 30, 8, 0, 30, 5, 0, 89});
    // school_cart: category, banner, muted, then a launch and its frames; a
    // kneeling pase's drag; a target gone to not-a-number and infinity; the
    // adorno and kill shortcuts around a reset.
    Put(out / "school_cart", "clean-capote", Bytes{1, 13, 0, 2, 59, 2, 59, 2, 59, 2, 59});
    Put(out / "school_cart", "kneeling-drag", Bytes{1, 11, 0, 2, 59, 0, 30, 20, 60, 2, 59, 2, 59});
    Put(out / "school_cart", "lost-target", Bytes{3, 16, 0, 0, 20, 0xFE, 0xFE, 2, 59, 0, 40, 0xFD, 0xFC, 3, 10, 2, 59});
    Put(out / "school_cart", "adorno-and-kill", Bytes{0, 0, 1, 4, 10, 3, 5, 4, 10, 5, 10, 3, 5, 2, 59, 2, 59});
    // picador_run: op, then three argument bytes. Salida, a cite, a pica with
    // pushes and presses, the end of the charge; a second charge missed; the
    // way out with Unload and Load on the way; zero-scale cursors.
    Put(out / "picador_run", "salida-cite-pica",
        Bytes{2, 0, 7, 20, 2, 0, 7, 200, 8, 0, 60, 0, 0, 10, 0, 20, 0, 11, 0, 20, 1, 5, 3, 20,
              1, 0, 8, 20, 1, 1, 9, 20, 0, 14, 1, 20, 1, 2, 3, 20, 1, 4, 0, 25});
    Put(out / "picador_run", "missed-then-entrada",
        Bytes{1, 0, 8, 20, 1, 5, 0, 20, 1, 1, 4, 20, 1, 4, 0, 20, 3, 0, 7, 200, 3, 0, 7, 250, 6, 0, 0, 10, 7, 0, 3, 10,
              2, 0, 7, 250});
    Put(out / "picador_run", "cursors-zero-scale",
        Bytes{0, 4, 1, 5, 0, 0, 4, 5, 0, 6, 1, 9, 9, 0, 0, 0, 0, 5, 2, 50, 5, 0, 0, 0, 0, 1, 7, 0, 5, 1, 0, 0});
    // key_capture: op % 3 is press (slot op / 3), capture (name op / 3) or
    // DEFAULT: Q into slot 0, SPACE refused in slot 1, HOME taken by slot 4,
    // DEFAULT, W refused in slot 3, DEFAULT again.
    Put(out / "key_capture", "capture-refuse-default",
        Bytes{0, 40, 3, 28, 12, 1, 2, 9, 37, 5});
    // The menus' node and shader names; key sequences typing the text
    // fields' names (one key a line, an empty line between input events).
    for (const gamedata::GuiScreen& screen : gamedata::GuiScreens()) {
        for (const gamedata::GuiWidget& widget : screen.widgets) {
            const std::string id = std::to_string(screen.number) + "-" + std::to_string(&widget - &screen.widgets[0]);
            Put(out / "gui_note", "node-" + id, widget.name);
            Put(out / "gui_note", "shader-" + id, gamedata::GuiShaderName(widget));
            if (widget.kind == gamedata::GuiKind::TextField && screen.number == 7) {
                std::string keys = "CAPS_LOCK\n";
                for (const char c : widget.name) {
                    keys += c == '_' ? std::string("SPACE") : std::string(1, c);
                    keys += "\n\n";
                }
                Put(out / "text_field", "type-" + id, keys + "HOME\nBACK_SPACE\nLEFT\nRIGHT\nEND\nBACK_SPACE\n");
            }
        }
    }
    // torero_frames: the tercio, then per frame a time byte, an action count
    // and per action (action, cursor, hold). Walks, runs, turns and stops;
    // looks around with cursor terms of scale 0; cites, changes and jumps
    // with frames of 0 and 500 ms.
    {
        Bytes walk{0};
        for (int f = 0; f < 20; ++f) walk.insert(walk.end(), {8, 3, 0, 0, 1, 4, 0, 1, 8, 0, 1});
        for (int f = 0; f < 20; ++f) walk.insert(walk.end(), {8, 0});
        Put(out / "torero_frames", "walk-run-turn-stop", walk);
        Bytes neck{2, 8, 1, 10, 0, 1};
        for (int f = 0; f < 30; ++f) neck.insert(neck.end(), {8, 2, 11, 0x41, 3, 33, 0, 4});
        neck.insert(neck.end(), {8, 1, 12, 0, 1, 0, 0, 250, 0});
        Put(out / "torero_frames", "neck-cursor-scale-0", neck);
        Bytes cites{1, 8, 1, 13, 0, 1, 0, 1, 13, 0, 2, 250, 1, 14, 0, 1, 8, 1, 15, 0, 1, 250, 0, 8, 1, 16, 0, 1,
                    8, 1, 17, 0, 1, 250, 0, 8, 2, 20, 0, 12, 21, 0, 12, 250, 1, 18, 0, 1};
        Put(out / "torero_frames", "cites-changes-jumps", cites);
    }
    // torero_play: capote pases, the desarme, the knees and a quick return;
    // a banderillas run changed to the muleta mid-sweep; the kill, caught
    // before its end.
    Put(out / "torero_play", "capote",
        Bytes{9, 1, 48, 2, 16, 23, 2, 18, 2, 6, 0, 0, 5, 8, 10, 2, 16, 20, 5, 8, 23, 8, 1, 5});
    Put(out / "torero_play", "banderillas-sweep",
        Bytes{0, 1, 0, 9, 1, 96, 3, 0, 17, 4, 0, 17, 6, 1, 2, 0, 2, 5, 8, 1, 1});
    Put(out / "torero_play", "kill-caught",
        Bytes{0, 2, 0, 5, 3, 0, 11, 0, 0, 9, 48, 0, 5, 4, 0, 10, 50, 3, 3, 0, 0, 4, 10, 23, 3, 0, 0, 6, 2, 0,
              7, 30, 23, 8, 0, 0});
    // Ring list state names; typed torero names, dots and separators.
    for (const char* texture : {"R_bilbao", "R_valencia", "default", "R", "xx"}) {
        Put(out / "gui_note", std::string("ring-") + texture, std::string(texture));
    }
    Put(out / "torero_name", "ana", std::string("SHIFT_LEFT\nA\n\nN\n\nA\n"));
    Put(out / "torero_name", "dots", std::string("POINT\n\nDECIMAL\n\nA\n"));
    Put(out / "torero_name", "slash", std::string("A\n\nSLASH\n\nDIVIDE\n\nB\n"));
    // clip_folder: an archive, a folder of clips, a name without extension,
    // a lower-case extension and a name with two dots.
    Put(out / "clip_folder", "archive", std::string("MO_TORERO_01.GRF"));
    Put(out / "clip_folder", "clips", std::string("Rirezi.abc"));
    Put(out / "clip_folder", "bare", std::string("Rirezi"));
    Put(out / "clip_folder", "lower", std::string("mo_peon_01.grf"));
    Put(out / "clip_folder", "two-dots", std::string("a.b.GRF"));
    // The charges: the picador's horse with the lance in and a strength that
    // is no number, the banderillas' sticks on the bull's back, the kill
    // with the sword following.
    Put(out / "bull_run", "picador", Bytes{0, 0, 0, 7, 0, 0, 89, 4, 0, 30, 14, 0, 10, 11, 3, 10, 1, 2, 60,
                                           1, 2, 60, 1, 2, 89, 11, 0, 89, 0, 0, 89});
    Put(out / "bull_run", "banderillas", Bytes{181, 225, 171, 35, 5, 29, 59, 0, 209, 140, 1, 2, 156, 0, 159, 194,
                                               12, 160, 8, 2, 251, 250, 11, 255, 219, 14, 235, 173, 0, 250, 191, 1,
                                               4, 163, 11, 212, 232, 11, 98, 112});
    {
        // Out of the pen and into the third tercio, the torero 2.9 before the
        // standing bull's head and facing it, the kill asked for, the sword
        // brought near and then in.
        Bytes kill{0, 0, 0, 7};
        for (int i = 0; i < 21; ++i) {
            kill.insert(kill.end(), {6, 0, 89});
        }
        kill.insert(kill.end(), {2, 0, 89, 2, 0, 89});
        for (int i = 0; i < 4; ++i) {
            kill.insert(kill.end(), {6, 0, 89});
        }
        kill.insert(kill.end(), {0, 0xFF, 120, 10, 0, 0, 1, 4, 0, 13, 13, 1, 13, 2, 1});
        for (int i = 0; i < 3; ++i) {
            kill.insert(kill.end(), {6, 0, 89});
        }
        Put(out / "bull_run", "kill", kill);
    }
    // school_lessons: op, then two argument bytes. A Veronica chosen and
    // played to its practice with a pase and the cart's reports; a pause
    // and resume around the banner; the career with a kill scored, a
    // not-a-number distance and a name of one byte.
    Put(out / "school_lessons", "veronica",
        Bytes{6, 1, 0, 8, 39, 0, 8, 39, 0, 8, 39, 0, 1, 35, 40, 3, 0, 0, 3, 2, 0, 8, 20, 0});
    Put(out / "school_lessons", "pause-help", Bytes{4, 0, 0, 8, 2, 0, 0, 1, 0, 5, 0, 0, 0, 0, 0, 8, 5, 0});
    Put(out / "school_lessons", "career-kill",
        Bytes{7, 1, 0, 8, 30, 0, 6, 2, 2, 3, 0, 60, 1, 70, 0xFE, 6, 9, 250, 7, 0, 0, 8, 10, 0});
    return 0;
}
