// A clip file on any bytes, loaded by an animation manager into its graph
// and played; bytes that begin like a text graph file are read as one.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/GraphBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The comma expression runs both registrations once per process, before the first node is made
    // or file read.
    static const bool registered = (RegisterMotionNodeTypes(), RegisterAllNodeTypes(), true);
    (void)registered;
    namespace fs = std::filesystem;
    static const fs::path dir = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                ("rirezi-fuzz-" + std::to_string(::getpid()) + "-clips");
    fs::create_directories(dir);
    const bool text = size >= 5 && std::memcmp(data, "begin", 5) == 0;
    const fs::path file = dir / (text ? "CLP_Hero_Walk.zna" : "CLP_Hero_Walk.znb");
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the manager looks for it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    j4Transform* joint = testkit::AddNode(*graph, testkit::NewNode<j4Transform>("joint"));
    j4AnimationManager* manager = testkit::AddNode(*graph, testkit::NewNode<j4AnimationManager>("Hero"));
    manager->NumberClips = 1;
    // Two outputs, but only output 0 is connected below; the other stays as ResetArrays left it.
    // The counts are set before that call and the entries filled after it.
    manager->NumberOutputs = 2;
    manager->ResetArrays();
    manager->Clips->ClipArray[0].SetFromID(NameToID("Walk"));
    manager->ConnectedNodeIDs[0] = joint->NodeID;
    manager->Clips->ConnectedAttrArray[0] = testkit::kTranslateX;
    manager->ResolveConnections(graph.get());
    // The extension follows the clip file's, so a text clip goes with "Hero.zna" and a binary one
    // with "Hero.znb".
    manager->SetClipDirectory((dir / (text ? "Hero.zna" : "Hero.znb")).string().c_str());
    const std::int32_t clip = manager->FindClip("Walk");
    if (clip >= 0) {
        manager->CrossFadeToClip(clip, 0.25f, true);
        // Steps through about 0.1, 0.3, 0.5, 0.7 and 0.9, so times on both sides of the 0.25 given
        // to the cross-fade are tried.
        for (float t = 0.1f; t < 1.0f; t += 0.2f) {
            manager->SetTime(t);
        }
        manager->UnloadClip(clip);
    }
    // Removed each time, or a later input with the other extension would find this one's file
    // beside its own.
    fs::remove(file);
    return 0;
}
