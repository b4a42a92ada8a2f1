// A scene file on any bytes: read into a scene graph with every node type of
// the engine registered (meshes, shaders, lights, deformers, skeletons,
// clips...), evaluated, drawn through the recording renderer, written back
// and read again. The first byte chooses the form: even binary, odd text.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"

namespace {

testkit::Ref<j4SceneGraph> ReadScene(const std::string& path)
{
    testkit::Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader || !scene->ReadGraph(reader.get(), 0)) {
        scene->Clear();
        return {};
    }
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string textures = fuzz::ScratchPath("textures");
    static const bool ready = (RegisterMotionNodeTypes(), RegisterAllNodeTypes(), RegisterRenderNodeTypes(),
                               SetTextureFolder(textures.c_str()), true);
    (void)ready;
    if (size == 0) {
        return 0;
    }
    std::filesystem::create_directories(textures);
    const char* name = (data[0] & 1) ? "scene_graph.zna" : "scene_graph.znb";
    const std::string path = fuzz::ScratchFile(name, data + 1, size - 1);
    if (testkit::Ref<j4SceneGraph> scene = ReadScene(path)) {
        scene->SetTime(0.04f);
        testkit::RecordingRenderer renderer;
        renderer.SetPassMask(0xFFFFFFFF);
        for (int i = 0; j4HierarchyBase* child = scene->GetChild(i); ++i) {
            child->Render(&renderer, 0, 1);
        }
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        const bool wrote = writer && scene->Write(writer.get());
        writer.reset();
        scene->Clear();
        if (wrote) {
            if (testkit::Ref<j4SceneGraph> again = ReadScene(path)) {
                again->Clear();
            }
        }
    }
    std::remove(path.c_str());
    std::filesystem::remove_all(textures);
    SetCurrentGraph(nullptr);
    return 0;
}
