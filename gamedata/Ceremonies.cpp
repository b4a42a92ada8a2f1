// The ceremonies' data: the five scripts in "Scripts\" (each plays one clip
// of the ring's "Ceremonias" manager and names its crowd and president cues
// in ACTION entries) and the graphs of the alguacil on his horse, the
// alguacil on foot with the trophies, and the mules ("Toreros\").
#include <string>
#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "gamedata/CorridaLayout.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"
#include "gamedata/ScriptWriter.h"

namespace gamedata {

namespace {

using namespace corrida;

// One ACTION entry: its time in seconds, on the same scale as kCeremonySeconds, and the word it
// carries.
struct Cue {
    float at;
    const char* word;
};
// A script to write: the file it goes to, the clip it plays and the cues in the order they are
// added to it.
struct Ceremony {
    const char* file;
    const char* clip;
    std::vector<Cue> cues;
};

// Takes red, green, blue but stores blue first, then an opaque alpha. The sixteen texels (64
// bytes) must match the 4 by 4 size that Figure gives the texture.
std::vector<std::uint8_t> Flat(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < 16; ++i) {
        bgra.insert(bgra.end(), {b, g, r, 255});
    }
    return bgra;
}

// One figure: a transform with a flat panel of the given size and colour.
j4Transform* Figure(GraphKit& kit, const char* name, j4HierarchyBase* parent, Vector3D at, float w, float h,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto* node = kit.Add<j4Transform>(name, parent);
    node->Translate = at;
    const std::string base(name);
    j4Texture* texture = kit.Texture((base + "_tex").c_str(), 4, 4, Flat(r, g, b));
    // The panel is centred across the node and rises from it, so the node's position is the
    // figure's foot: a width of 0.5 spans -0.25 to 0.25, and the height starts at 0.
    kit.Quad((base + "Shape").c_str(), node, -w / 2, 0, w / 2, h, 0, {0, 0}, {1, 1},
             kit.UnlitShader((base + "_sh").c_str(), texture));
    return node;
}

// Takes a plain function pointer, so the builders passed in must be lambdas that capture nothing.
// The lists are rebuilt once the builder has added its last node, and the graph is saved after
// that.
bool WriteActors(DataSink& sink, const char* file, void (*build)(GraphKit&))
{
    Ref<j4Graph> graph(new j4Graph);
    graph->BindAttributeTable();
    {
        GraphKit kit(*graph);
        build(kit);
        graph->RebuildLists();
    }
    return SaveGraphFile(sink, file, *graph);
}

}  // namespace

bool BuildCeremonies(DataSink& sink)
{
    const float end = kCeremonySeconds;
    const Ceremony ceremonies[5] = {
        {"Scripts\\PASEILLO.SCP", "Paseillo", {{0.5f, "WELCOME"}, {1.5f, "MoreApplause"}, {2.5f, "REVERENCE"}}},
        {"Scripts\\VUELTARUEDO.SCP", "VueltaRuedo", {{0.5f, "MOREAPPLAUSE"}, {2.0f, "MOREAPPLAUSE"}}},
        {"Scripts\\ENTREGAPREMIOS.SCP", "EntregaPremios", {{1.0f, "MOREAPPLAUSE"}}},
        {"Scripts\\SALIDAMULILLAS.SCP", "SalidaMulillas", {{0.2f, "CAMPANILLAS"}, {1.0f, "MOREHISSING"}}},
        {"Scripts\\SALIDAHOMBROS.SCP", "SalidaHombros", {{0.5f, "MOREAPPLAUSE"}, {2.0f, "MOREAPPLAUSE"}}},
    };
    for (const Ceremony& ceremony : ceremonies) {
        ScriptWriter script(kCeremonyManager, ceremony.clip);
        for (const Cue& cue : ceremony.cues) {
            // A cue must fall before the clip ends. The latest one here is at 2.5 of 3 seconds;
            // with kCeremonySeconds at 2, that cue and the ones at exactly 2.0 would be left out
            // without an error.
            if (cue.at < end) {
                script.At(cue.at, "ACTION", {cue.word});
            }
        }
        if (!sink.WriteText(ceremony.file, script.Text())) {
            return false;
        }
    }

    // The graphs are written in turn, and the first failure keeps the later ones from being tried.
    return WriteActors(sink, "Toreros\\MO_Caballo_Alguacilillo_01.GRF",
                       [](GraphKit& kit) {
                           auto* rider = Figure(kit, "Caballo_Alguacil_Surface", nullptr, {2, 0, 0}, 2.2f, 1.6f, 90,
                                                60, 40);
                           // Placed relative to the horse: 1.4 up, a little below the top of its
                           // 1.6 high panel, so the two overlap and no gap shows.
                           Figure(kit, "Alguacilillo", rider, {0, 1.4f, 0}, 0.5f, 0.9f, 20, 20, 20);
                       }) &&
           WriteActors(sink, "Toreros\\MO_Alguacil_02.GRF",
                       [](GraphKit& kit) {
                           auto* man = Figure(kit, "Alguacil_Surface", nullptr, {-2, 0, 0}, 0.5f, 1.75f, 20, 20, 20);
                           // The trophies hang on the man's node and stand 0.1 off his panel's
                           // plane. His half width is 0.25, so an ear centred at 0.3 begins just
                           // at his edge.
                           Figure(kit, "Oreja1", man, {-0.3f, 1.2f, 0.1f}, 0.1f, 0.15f, 60, 40, 30);
                           Figure(kit, "Oreja2", man, {0.3f, 1.2f, 0.1f}, 0.1f, 0.15f, 60, 40, 30);
                           Figure(kit, "Rabo", man, {0.4f, 0.9f, 0.1f}, 0.05f, 0.5f, 40, 30, 20);
                       }) &&
           WriteActors(sink, "Toreros\\MO_Mulillas_01.GRF", [](GraphKit& kit) {
               // A low strip is the root. The team's panel shares its origin and is a metre
               // narrower, which leaves half a metre of strip on either side.
               auto* team = Figure(kit, "Tiro_Mulillas_Surface", nullptr, {0, 0, 6}, 4.0f, 0.05f, 170, 130, 90);
               Figure(kit, "Tiro_Mulillas", team, {0, 0, 0}, 3.0f, 1.5f, 80, 70, 60);
           });
}

}  // namespace gamedata
