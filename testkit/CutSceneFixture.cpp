/*
 * Writes small graph files, and the text of a script that goes with them, for cut-scene tests. The
 * graphs share one path: node types are registered, nodes are built in memory, the lists are
 * rebuilt, and the graph is saved and then cleared. The script refers to nodes by name, so a name
 * changed in the fixture has to change in the script too.
 */
#include "testkit/CutSceneFixture.h"

#include <cstdint>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/SceneKit.h"
#include "gamedata/ScriptWriter.h"
#include "testkit/ClipFixture.h"
#include "testkit/GraphBuilder.h"

namespace testkit {

namespace {

// The node joins the graph and its parent in separate steps, both needed even when the parent is
// the graph itself.
j4Transform* AddTransform(j4Graph& graph, j4HierarchyBase* parent, const char* name, const Vector3D& at)
{
    j4Transform* node = AddNode(graph, NewNode<j4Transform>(name));
    node->SetTranslate(at);
    parent->AppendChild(node);
    return node;
}

// A manager driving attribute of target from clips {name, end, value at
// end}, each clip and curve kept in the graph.
struct ClipRow {
    const char* name;
    float end;
    float value;
};
void AddManager(j4Graph& graph, const char* name, j4Transform* target, std::uint32_t attribute,
                const std::vector<ClipRow>& clips)
{
    auto* manager = AddNode(graph, NewNode<j4AnimationManager>(name));
    // The counts are set before ResetArrays and the entries after it, so that the reset cannot
    // wipe them.
    manager->NumberClips = static_cast<std::int32_t>(clips.size());
    manager->NumberOutputs = 1;
    manager->ResetArrays();
    manager->ConnectedNodeIDs[0] = target->NodeID;
    manager->Clips->ConnectedAttrArray[0] = attribute;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const ClipRow& row = clips[i];
        // The tangents at both keys equal the slope between them, which makes the curve a straight
        // line. Spin goes from 0 to 3 in 2 s, so its slope is 1.5 and it stands at 1.5 after 1 s.
        // A row's end must not be 0.
        const float slope = row.value / row.end;
        const std::string curveName = std::string(row.name) + "_curve";
        j4AnimationCurve* curve =
            AddNode(graph, NewCurve(curveName.c_str(), {{0.0f, 0.0f, slope, slope}, {row.end, row.value, slope, slope}}));
        ClipSettings settings;
        settings.end = row.end;
        j4Clip* clip = AddNode(graph, NewClip(row.name, {{curve, 0}}, settings));
        manager->Clips->ClipArray[i].Assign(clip);
    }
}

}  // namespace

bool WriteCutSceneFixture(const std::string& folder, bool sceneGraph)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
    const std::string prefix = folder + "/";

    j4Graph* made = sceneGraph ? new j4SceneGraph : new j4Graph;
    made->BindAttributeTable();
    Counted<j4Graph> scene(made);
    j4Graph& g = *scene;
    j4Transform* actor = AddTransform(g, &g, "Actor", {0, 0, 0});
    AddTransform(g, &g, "Follower", {10, 0, 0});
    j4Transform* shown = AddTransform(g, &g, "Shown", {0, 1, 0});
    // Shown and its child start invisible, so that the script's VISIBLE command at 0.5 has a
    // change to make.
    shown->Visible = 0;
    j4Transform* shownChild = AddTransform(g, shown, "ShownChild", {0, 1, 0});
    shownChild->Visible = 0;
    j4Transform* hidden = AddTransform(g, &g, "Hidden", {0, 2, 0});
    AddTransform(g, hidden, "HiddenChild", {0, 1, 0});
    j4Transform* group = AddTransform(g, &g, "ShadowGroup", {0, 0, 0});
    AddTransform(g, group, "Caster", {1, 0, 0});
    AddTransform(g, group, "Anchor", {1, 0, 0});
    j4Transform* prop = AddTransform(g, &g, "Prop", {0, 0, 5});
    // Actor goes from x 0 to 4 in 4 s. The script is written for this clip, and its last command,
    // at 3.95, falls just before the end.
    AddManager(g, "SceneManager", actor, kTranslateX, {{"Scene", 4.0f, 4.0f}});
    AddManager(g, "OtherManager", prop, kRotateY, {{"Wave", 1.0f, 1.0f}, {"Spin", 2.0f, 3.0f}});
    g.RebuildLists();
    bool ok = SaveGraph(g, prefix + kCutSceneFile);
    // Reset before Clear, so that the current graph cannot be one that is being emptied.
    SetCurrentGraph(nullptr);
    g.Clear();

    Counted<j4Graph> extras = NewNode<j4Graph>();
    AddTransform(*extras, extras.get(), "Renamed", {0, 0, 0});
    AddTransform(*extras, extras.get(), "Decor", {0, 0, 0});
    extras->RebuildLists();
    // SaveGraph stands to the left of the &&, so the second file is written even when the first
    // one failed.
    ok = SaveGraph(*extras, prefix + kCutSceneExtrasFile) && ok;
    SetCurrentGraph(nullptr);
    extras->Clear();
    return ok;
}

std::string CutSceneScript()
{
    // These two names must match the manager and clip built in WriteCutSceneFixture. Commands
    // without At carry no time; the timed ones are listed in rising order from 0.5.
    gamedata::ScriptWriter script("SceneManager", "Scene");
    script.Command("PATHFOLLOWER", {"Actor", "Follower"})
        .Command("CLONEGRAPH", {"Extras", "ExtrasCopy"})
        .Command("RENAMENODE", {"Extras", "Renamed", "RenamedNow"})
        .Command("CHANGETEXTURE", {"Actor", "nothing.tga"})
        .Command("NOSUCHCOMMAND", {"1", "2"})
        .At(0.5f, "VISIBLE", {"Actor", "Shown", "1"})
        .At(1.2f, "VISIBLE", {"Actor", "Hidden", "0"})
        .At(2.0f, "VISIBLEGRAPH", {"Extras", "0"})
        .At(2.5f, "SHADOW", {"ShadowGroup", "Anchor", "Caster"})
        .At(2.9f, "FOLLOWER", {"Actor"})
        .At(3.0f, "PLAYCLIP", {"OtherManager", "Wave", "1"})
        .At(3.1f, "BLENDCLIP", {"OtherManager", "Spin", "0", "0"})
        .At(3.5f, "PLAYSOUND", {std::to_string(kCutSceneSound), "0"})
        .At(3.9f, "ACTION", {"FINALE"})
        .At(3.95f, "VISIBLEVIEWPORT", {"0"});
    return script.Text();
}

// Saves a graph of one transform called name with a textured quad under it. Texture, shader and
// shape take their names from name, so graphs with different names keep theirs apart.
bool WriteTexturedGraph(const std::string& path, const char* name, bool sceneGraph)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    j4Graph* made = sceneGraph ? new j4SceneGraph : new j4Graph;
    made->BindAttributeTable();
    Counted<j4Graph> graph(made);
    {
        // The kit has a block of its own, so it is gone before the graph it works on is saved and
        // cleared.
        gamedata::GraphKit kit(*graph);
        auto* place = kit.Add<j4Transform>(name);
        std::vector<std::uint8_t> texels;
        for (int i = 0; i < 8 * 8; ++i) {
            // Red climbs by 4 per texel, from 0 to 252 over the 64 texels, so no two are alike and
            // the cast does not wrap.
            texels.insert(texels.end(), {static_cast<std::uint8_t>(i * 4), 128, 32, 255});
        }
        const std::string base(name);
        j4Texture* texture = kit.Texture((base + "_texture").c_str(), 8, 8, texels);
        j4Shader* shader = kit.UnlitShader((base + "_shader").c_str(), texture);
        kit.Quad((base + "Shape").c_str(), place, 0, 0, 1, 1, 0, {0, 0}, {1, 1}, shader);
        graph->RebuildLists();
    }
    const bool ok = SaveGraph(*graph, path);
    SetCurrentGraph(nullptr);
    graph->Clear();
    return ok;
}

}  // namespace testkit
