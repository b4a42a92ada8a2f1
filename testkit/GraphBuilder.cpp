/*
 * Builds small graphs in code and takes graphs to and from files. The builders add nodes to the
 * graph's list, then hang them in the hierarchy and connect curves to transforms, and call
 * RebuildLists last, when the structure is complete. GraphAsText reuses SaveGraph with a temporary
 * file and reads the bytes back.
 */
#include "testkit/GraphBuilder.h"

#include <memory>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "gamedata/GraphArchive.h"
#include "testkit/TempDir.h"

namespace testkit {

Counted<j4AnimationCurve> NewCurve(const char* name, std::initializer_list<CurveKey> keys)
{
    Counted<j4AnimationCurve> curve = NewNode<j4AnimationCurve>(name);
    // The count must be set before the loop, which writes into the key arrays by index.
    curve->SetKeyCount(static_cast<std::int32_t>(keys.size()));
    int i = 0;
    for (const CurveKey& k : keys) {
        curve->Keys.Times()[i] = k.time;
        curve->Keys.Values()[i] = k.value;
        curve->Keys.InSlopes()[i] = k.inSlope;
        curve->Keys.OutSlopes()[i] = k.outSlope;
        ++i;
    }
    return curve;
}

Counted<j4Graph> BuildCameraRig()
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    graph->ActiveCameraName.Assign("rigCamera");
    j4Transform* rig = AddNode(*graph, NewNode<j4Transform>("rig"));
    j4Camera* camera = AddNode(*graph, NewNode<j4Camera>("rigCamera"));
    j4AnimationCurve* curve = AddNode(*graph, NewCurve("rigCurve", {{0, 0, 10, 10}, {1, 10, 10, 10}}));
    graph->AddChild(rig);
    rig->AddChild(camera);
    // Connect is called on the node that receives the value: the curve's output goes to rig's
    // TranslateX, unscaled because the factor is 1.
    rig->Connect(curve, kCurveCurrentValue, kTranslateX, 0, 0, 1.0f);
    graph->RebuildLists();
    return graph;
}

Counted<j4Graph> BuildAnimatedScene(int count)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "t%d", i);
        j4Transform* t = AddNode(*graph, NewNode<j4Transform>(name));
        t->SetTranslate({static_cast<float>(i), 0.0f, 0.0f});
        std::snprintf(name, sizeof name, "tx%d", i);
        const float x = static_cast<float>(i);
        // The keys are offset by the index so that the curves differ: for i = 2 the values are 2,
        // 3, 2.5 and 2 at times 0 to 3.
        j4AnimationCurve* tx = AddNode(
            *graph, NewCurve(name, {{0, x, 0, 0}, {1, x + 1, 1, 1}, {2, x + 0.5f, -1, -1}, {3, x, 0, 0}}));
        std::snprintf(name, sizeof name, "ry%d", i);
        j4AnimationCurve* ry = AddNode(
            *graph, NewCurve(name, {{0, 0, 0, 0}, {1, 1.5f, 0, 0}, {2, 3.0f, 0, 0}, {3, 6.25f, 0, 0}}));
        // Only ry gets this setting for times past its last key at 3; tx keeps the default.
        ry->Keys.postInfinity = InfinityCycle;
        graph->AddChild(t);
        t->Connect(tx, kCurveCurrentValue, kTranslateX, 0, 0, 1.0f);
        t->Connect(ry, kCurveCurrentValue, kRotateY, 0, 0, 1.0f);
    }
    graph->RebuildLists();
    return graph;
}

bool SaveGraph(j4Graph& graph, const std::string& path)
{
    return gamedata::SaveGraph(graph, path);
}

Counted<j4Graph> LoadGraph(const std::string& path)
{
    RegisterAllNodeTypes();
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader) {
        return {};
    }
    Counted<j4Graph> graph = NewNode<j4Graph>();
    if (!graph->ReadGraph(reader.get(), 0)) {
        // Returning drops the local handle's count on the partly read graph.
        return {};
    }
    return graph;
}

std::string GraphAsText(j4Graph& graph)
{
    const TempDir dir;
    const std::string path = dir.File("graph.zna");
    // Empty text means the save failed, so rule that out before taking two equal texts for equal
    // graphs.
    return SaveGraph(graph, path) ? ReadBytes(path) : std::string();
}

}  // namespace testkit
