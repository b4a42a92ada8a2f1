/*
 * Brings a torero, his cloths and one bullring from generated data files into a live scene, and
 * feeds him keys through real devices on a fake back-end. Load comes first: it fills the temporary
 * folder, then the scene, and sets the group, barrier and burladero members that Enter and
 * StartTercio hand to the torero. Enter must precede StartTercio, which picks the tool and
 * connects the controller to input. On the key side, Listen sets up the devices and bindings
 * before Hold changes keys and polls.
 */
#include "testkit/ToreroRing.h"

#include "engine/core/j4BoundingBox.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/DUdizazOZ.h"
#include "gamedata/Families.h"
#include "gamedata/GameData.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"

namespace testkit {

testing::AssertionResult ToreroRing::Load(const char* ring)
{
    gamedata::Options options;
    // The same name serves twice: as the one ring the builders are given and, below, as the file
    // name under BullRings.
    options.tables.bullRings = {ring};
    gamedata::DataSink sink(dir.Path(), options);
    if (!gamedata::BuildCameraGraph(sink) || !gamedata::BuildBullrings(sink) || !gamedata::BuildTorero(sink) ||
        !gamedata::BuildCloths(sink))
        return testing::AssertionFailure() << "the data was not built: " << sink.Reason();

    scene.SetFolder(dir.File("Data.txt").c_str());
    if (!scene.LoadGraph("Misc\\MO_Camera.GRF") ||
        !scene.LoadGroupGraph((std::string("BullRings\\") + ring).c_str(), true, 0, "BULLRING"))
        return testing::AssertionFailure() << "the camera or the ring did not load";
    group = scene.LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
    capoteGroup = scene.LoadGroupGraph(gamedata::kCapoteFile, true, 0, "CAPOTE");
    muletaGroup = scene.LoadGroupGraph(gamedata::kMuletaFile, true, 0, "MULETA");
    if (!group || !capoteGroup || !muletaGroup)
        return testing::AssertionFailure() << "the torero or a cloth did not load";
    if (!burladeros.Build(static_cast<j4HierarchyBase*>(scene.FindNode("Burladeros_Marcas"))))
        return testing::AssertionFailure() << "no burladeros";
    // The wrapper is made even when the node is not found, so the check goes through GetNode. The
    // unique_ptr keeps ownership; Enter passes on a plain pointer.
    barrier = std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(scene.FindNode("Barreras_Collision")));
    if (!barrier->GetNode())
        return testing::AssertionFailure() << "no barrera";
    return testing::AssertionSuccess();
}

testing::AssertionResult ToreroRing::Enter(DAvezod& torero, GBaseTime* clock)
{
    if (!torero.Load(&scene, "RIREZI", group))
        return testing::AssertionFailure() << "the torero did not load";
    torero.SetClock(clock);
    torero.SetClipDirectory(dir.File("Toreros/MO_TORERO_01.GRF").c_str());
    torero.SetBarriers(barrier.get());
    torero.SetBurladeros(&burladeros);
    if (!torero.AddObstacle(barrier.get()))
        return testing::AssertionFailure() << "the barrera is no obstacle";
    return testing::AssertionSuccess();
}

testing::AssertionResult ToreroRing::StartTercio(DAvezod& torero, int tercio)
{
    if (!torero.SetTercio(tercio))
        return testing::AssertionFailure() << "no tercio " << tercio;
    bool loaded = false;
    if (tercio == 2) {
        loaded = torero.LoadTrastoInto(&scene, "CAPOTE", capoteGroup, 0);
        torero.SetTrastoClipDirectory(dir.File("Trastos/MO_Capote_01.GRF").c_str());
    } else if (tercio == 3) {
        loaded = torero.LoadTrastoInto(&scene, "RIREZI", group, 0);
    } else {
        // Reached by each tercio SetTercio accepts other than 2 and 3, so 4 gets the muleta.
        loaded = torero.LoadTrastoInto(&scene, "MULETA", muletaGroup, 0);
        torero.SetTrastoClipDirectory(dir.File("Trastos/MO_Muleta_01.GRF").c_str());
    }
    if (!loaded)
        return testing::AssertionFailure() << "the tool of tercio " << tercio << " did not load";
    // Comes last, so that input arrives only once the tool is in place.
    if (!torero.GetController()->ObserveInput())
        return testing::AssertionFailure() << "the controller does not observe input";
    return testing::AssertionSuccess();
}

void ToreroRing::Refresh()
{
    scene.graph->Visit(
        [](j4HierarchyBase* node, void*) {
            if (node->IsA(j4TypeTransform))
                static_cast<j4Transform*>(node)->UpdateLocalMatrix();
            return true;
        },
        nullptr);
    // Minimum above maximum marks the box as empty; starting from zeros would pull the origin into
    // it. The world matrices are what is wanted, and the box is dropped afterwards.
    j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    scene.graph->UpdateWorldTransform(Matrix4D::Identity, box, true);
}

testing::AssertionResult ToreroKeys::Listen()
{
    if (!devices.Init(&window))
        return testing::AssertionFailure() << "the devices did not take the window";
    if (!logic.ListenToInput() || !logic.RegisterActionEvent())
        return testing::AssertionFailure() << "the input logic does not listen";
    if (!config.BuildToreroKeyBindings(&logic))
        return testing::AssertionFailure() << "the torero's bindings were not built";
    return testing::AssertionSuccess();
}

// Only listed keys are written. Holding just W presses it and releases the other twelve; a key in
// held that is neither one of these nor in extra is ignored, and an extra key left out of the next
// call keeps its last state.
void ToreroKeys::Hold(const std::set<std::string>& held, std::initializer_list<const char*> extra)
{
    for (const char* key : {"HOME", "END", "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT", "S", "A", "SPACE",
                            "X", "D", "W"})
        keys.SetButton(key, held.count(key) != 0);
    for (const char* key : extra)
        keys.SetButton(key, held.count(key) != 0);
    devices.Poll();
}

}  // namespace testkit
