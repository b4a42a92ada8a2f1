// Writes the seed corpus of every fuzz target: small valid inputs made with
// the testkit builders, plus a few near misses.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/AviBytes.h"
#include "testkit/ClipFixture.h"
#include "testkit/CollisionGeometry.h"
#include "testkit/GraphFixture.h"
#include "testkit/ImageBytes.h"
#include "testkit/ParticleScenes.h"
#include "testkit/PixelMapBytes.h"
#include "testkit/QuadScene.h"
#include "testkit/RigidBodyScenes.h"
#include "testkit/TempDir.h"
#include "testkit/WaveBuilder.h"
#include "testkit/ZipWriter.h"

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
    return 0;
}
