// A clip's root-motion ("CRV_") file on any bytes, read by the animation
// controller and applied to a node. The first byte chooses the form: 0 a
// binary file, 1 a text file, 2 a whole ".grf" archive whose entry
// "CLIPS\CRV_Step.znb" holds the curves.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/GJ4AnimController.h"
#include "testkit/ClipFixture.h"
#include "testkit/GraphBuilder.h"

// Writes the input after its first byte to a scratch file, then builds a small graph in which a
// manager plays one clip on a transform. The controller is pointed at that file or its folder,
// starts the clip and applies root motion at rising times. The graph must be fully connected
// before the controller is made, and the controller is gone before the graph is cleared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A static initialiser runs once a process, so repeated inputs do not register the types
    // again.
    static const bool registered = (RegisterMotionNodeTypes(), RegisterAllNodeTypes(), true);
    (void)registered;
    if (size < 1) {
        return 0;
    }
    namespace fs = std::filesystem;
    // The process id keeps fuzzers running side by side out of each other's files.
    static const fs::path dir = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                ("rirezi-fuzz-" + std::to_string(::getpid()) + "-motion");
    fs::create_directories(dir);
    const int form = data[0] % 3;
    const char* names[3] = {"CRV_Step.znb", "CRV_Step.zna", "Walker.grf"};
    const fs::path file = dir / names[form];
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    j4Transform* walker = testkit::AddNode(*graph, testkit::NewNode<j4Transform>("Walker"));
    j4AnimationManager* manager = testkit::AddNode(*graph, testkit::NewNode<j4AnimationManager>("Hero"));
    testkit::Counted<j4AnimationCurve> swing = testkit::NewCurve("swing", {{0, 0, 1, 1}, {2, 2, 1, 1}});
    testkit::ClipSettings settings;
    settings.end = 2.0f;
    testkit::Counted<j4Clip> clip = testkit::NewClip("Step", {{swing.get(), 0}}, settings);
    graph->AddNode(clip.get());
    graph->AddNode(swing.get());
    manager->NumberClips = 1;
    manager->NumberOutputs = 1;
    // Follows the two counts and precedes the writes to element 0 of the arrays.
    manager->ResetArrays();
    manager->Clips->ClipArray[0].SetFromID(NameToID("Step"));
    manager->ConnectedNodeIDs[0] = walker->NodeID;
    manager->Clips->ConnectedAttrArray[0] = testkit::kRotateY;
    manager->ResolveConnections(graph.get());
    {
        GJ4AnimController controller(manager, walker);
        // In the archive form the path of the archive itself stands in for the folder.
        controller.SetClipDirectory((form == 2 ? file : dir).string().c_str());
        if (form == 1) {
            // Replaces the folder just set with a ".zna" path beside the curve file; Hero.zna
            // itself is not written here.
            controller.SetClipDirectory((dir / "Hero.zna").string().c_str());
        }
        controller.StartClip("Step", false);
        // Seven times from 0 to 2.4, the last past the clip's end at 2; the flag turns true from
        // 1.2 on.
        for (float t = 0.0f; t < 2.5f; t += 0.4f) {
            controller.SetManagerClipTime("Step", t);
            controller.ApplyRootMotion("Step", t > 1.0f);
        }
        controller.ResetRootMotion(nullptr, true, 0.5f, true);
        controller.ApplyRootMotion(nullptr, false);
    }
    graph->Clear();
    fs::remove(file);
    return 0;
}
