// The picador on the generated graph under whatever the player, the bull and
// the corrida do: actions (with cursors of scale 0 or any), the bull's pica
// codes with any push, Salida, Entrada, a return to idle, freezing, Unload
// and Load, each followed by frames of 0 to 500 ms. Nothing may crash or
// hang, and: a pica result is only sent by the state that owns it (a miss
// from Aim, a pica from Picking as it ends) and is gone once sent; a level
// only comes from a Picking state that has not sent its result; nothing is
// heard from an unloaded picador; a loaded one has a current state; the main
// node stays finite.
//
// Bytes: per command an op byte and three argument bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "framework/GInputCursor.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "framework/win32/GW32BaseTime.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "gamedata/Families.h"
#include "gamedata/Picador.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeClock.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// Used instead of assert so the test also holds in builds with NDEBUG. The abort is what makes the
// fuzzer keep the input, and the printed line tells which rule broke.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "picador_run: %s\n", what);
        std::abort();
    }
}

// The camera graph and the picador, written once per process.
const std::string& DataFolder()
{
    // Built on the first call and kept for the process. A family that fails to build leaves an
    // empty string, which is kept too, so every later input stops at the first Check of the entry
    // point.
    static const std::string folder = [] {
        const std::string root = fuzz::ScratchPath("picador-data");
        gamedata::Options options;
        for (const char* family : {"camera", "picador"}) {
            if (!gamedata::BuildFamily(*gamedata::FindFamily(family), root, options).ok) {
                return std::string();
            }
        }
        return root + "/";
    }();
    return folder;
}

// Picked by byte modulo the array size: with 16 entries, byte 17 gives T_WALK_BACKWARD. Adding or
// reordering entries changes what saved inputs do.
constexpr const char* kActions[] = {
    "T_WALK_FORWARD", "T_WALK_BACKWARD", "T_WALK_RIGHT",  "T_WALK_LEFT",  "T_ROTATE_RIGHT",    "T_ROTATE_LEFT",
    "T_RUN_FORWARD",  "T_RUN_BACKWARD",  "T_RUN_RIGHT",   "T_RUN_LEFT",   "T_CITE_START",      "T_CITE_END",
    "T_ALIGN_START",  "T_CHANGE_FOLLOWER", "T_PASE1",     "T_NOTHING"};

// The ring around him: a way out with two legs of marks, a barrier wall
// facing the sand, the bull.
struct Ring {
    Ring()
    {
        exit->AppendChild(out.get());
        exit->AppendChild(in.get());
        // Marks are pushed in pairs, so even indices hang under out and odd ones under in; the
        // destructor relies on this. The out leg stands at x = 17, 15, 13 and the in leg at (13,
        // 0), (11, 2), (9, 4) in x and z.
        for (int i = 0; i < 3; ++i) {
            marks.push_back(NewNode<j4Transform>("Salida_Picador_Puerta_1"));
            marks.back()->SetTranslate(Vector3D{17.0f - 2.0f * static_cast<float>(i), 0.0f, 0.0f});
            out->AppendChild(marks.back().get());
            marks.push_back(NewNode<j4Transform>("Salida_Picador_Sitio_1"));
            marks.back()->SetTranslate(Vector3D{13.0f - 2.0f * static_cast<float>(i), 0.0f, 2.0f * static_cast<float>(i)});
            in->AppendChild(marks.back().get());
        }
        mesh->Allocate(4, 0);
        const Vector3D corners[4] = {{20, 0, -40}, {20, 0, 40}, {20, 2, -40}, {20, 2, 40}};
        mesh->SetVertexPositions(corners, 4);
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(6, 0);
        // Both triangles wind the same way: for 0, 1, 2 the edges (0, 0, 80) and (0, 2, 0) have
        // the cross product (-160, 0, 0), pointing from the wall at x = 20 back towards the
        // origin. Swapping two indices would turn a triangle's face away from the sand.
        const std::uint32_t triangles[6] = {0, 1, 2, 1, 3, 2};
        mesh->SetIndexList(triangles, 0, 6);
        mesh->ComputeBounds();
        barrier->AppendChild(mesh.get());
        // The box starts inside out, the usual empty value for bounds that are grown. The barrier
        // hangs in no graph here, so its world transform is worked out once by hand, after the
        // mesh is attached.
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        barrier->UpdateWorldTransform(Matrix4D::Identity, box, true);
        bull.node = bullNode.get();
        bullNode->SetTranslate(Vector3D{0.0f, 0.0f, 10.0f});
    }
    ~Ring()
    {
        // Children hold counts on their parents' lists only: undo the links.
        for (std::size_t i = 0; i < marks.size(); ++i) (i % 2 == 0 ? out : in)->RemoveChild(marks[i].get());
        exit->RemoveChild(out.get());
        exit->RemoveChild(in.get());
        barrier->RemoveChild(mesh.get());
    }

    Counted<j4Transform> exit = NewNode<j4Transform>("Salida_Picador");
    Counted<j4Transform> out = NewNode<j4Transform>("Salida_Picador_Puerta");
    Counted<j4Transform> in = NewNode<j4Transform>("Salida_Picador_Sitio");
    std::vector<Counted<j4Transform>> marks;
    Counted<j4Transform> barrier = NewNode<j4Transform>("Barreras_Collision");
    Counted<j4Mesh> mesh = NewNode<j4Mesh>("Barreras_CollisionShape");
    // Declared before bull, which points at it, so the node outlives the bull when the ring is
    // destroyed.
    Counted<j4Transform> bullNode = NewNode<j4Transform>("Bull");
    testkit::FakeBull bull;
};

// What the corrida hears, checked as it arrives.
class Ear : public GObserver {
public:
    explicit Ear(GPicador& picador) : picador_(picador) {}

    // Needs the picador's event ids to be consecutive. Observe stands before "&& ok" so that one
    // refused id does not keep the later ones from being tried.
    bool Listen()
    {
        bool ok = true;
        for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) ok = Observe(id) && ok;
        return ok;
    }

    void Notify(const GEvent& event) override
    {
        // The flag is raised only after Unload returns, so events sent while unloading are still
        // accepted.
        Check(!unloaded, "an event from an unloaded picador");
        GPicadorAI* ai = picador_.GetController();
        Check(ai != nullptr && ai->GetCurrentState() != nullptr, "an event without a current state");
        // Read while the event is being delivered, so a state has to send its result before the
        // controller moves on to the next state.
        const GPicadorState* state = ai->GetCurrentState();
        switch (event.GetId()) {
        case PICADOR_PICA_LEVEL:
            Check(state == &ai->picking, "a level outside a pica");
            Check(!resultSent, "a level after the pica was done");
            break;
        case PICADOR_PICA_DONE:
            Check(state == &ai->picking, "a pica result not sent by Picking");
            // The picador has to clear pendingResult before it sends, not after, or an observer
            // would see the result both sent and pending.
            Check(picador_.Data().pendingResult == nullptr, "a sent result still pending");
            resultSent = true;
            break;
        case PICADOR_PICA_MISSED:
            Check(state == &ai->aim, "a missed pica not sent by Aim");
            Check(picador_.Data().pendingResult == nullptr, "a sent result still pending");
            break;
        default:
            break;
        }
    }

    bool unloaded = false;
    // Raised by PICADOR_PICA_DONE; lowered by a bull pica code or by a frame that ends outside
    // Picking.
    bool resultSent = false;  // by the Picking state now current

private:
    GPicador& picador_;
};

// Stands in as the sender of the bull's codes. It is built before the first load, so the ids are
// registered by the time ObserveBullEvents runs.
class BullCodes : public GSubject {
public:
    BullCodes()
    {
        for (std::uint32_t id = BULL_PICADOR_CONTACT; id <= BULL_PICADOR_PICA; ++id) RegisterEvent(id);
    }
    GBullPicadorEvent event{this};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = DataFolder();
    Check(!folder.empty(), "the data could not be written");
    testkit::FakeClock fake(1000);
    GW32BaseTime clock;
    GJ4Scene scene;
    scene.SetFolder((folder + "Data.txt").c_str());
    Check(scene.LoadGraph("Misc\\MO_Camera.GRF") != nullptr, "no camera graph");
    // Loaded once and handed to every later load, so Unload must leave the group graph fit for use
    // again.
    j4Graph* group = scene.LoadGroupGraph(gamedata::kPicadorFile, true, 0, "PICADOR");
    Check(group != nullptr, "no picador graph");

    Ring ring;
    BullCodes codes;
    GJ4Follower follower;
    GSubject actions;
    actions.RegisterEvent(kEventInputAction);
    // Declared after the scene, ring, codes and follower it is given, so it is destroyed before
    // them; the ear, which holds a reference to it, goes earlier still.
    GPicador picador;
    Ear ear(picador);
    // Also run by command 7, possibly with no Unload before it, so loading twice in a row must
    // work.
    auto load = [&] {
        picador.SetExitNode(ring.exit.get());
        Check(picador.Load(&scene, "PICADOR", group), "the generated picador does not load");
        picador.SetClock(&clock);
        picador.SetBarrierNode(ring.barrier.get());
        picador.SetClipDirectory((folder + "Toreros/MO_Picador_01.GRF").c_str());
        picador.SetBull(&ring.bull);
        picador.SetCameraFollower(&follower);
        picador.ObserveBullEvents();
        ear.Listen();
        // Lowered last: after an Unload, an event heard during the reload itself still fails.
        ear.unloaded = false;
    };
    load();
    // Guards only StartSalida, ReturnToIdle and the checks after a frame; the other commands reach
    // an unloaded picador on purpose.
    auto loaded = [&] { return picador.Data().loaded != 0; };

    fuzz::ByteReader in(data, size);
    int commands = 0;
    // At most 64 commands of up to 8 frames each, so an input runs 512 frames at most however long
    // it is.
    while (!in.Done() && commands++ < 64) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t a = in.Byte();
        const std::uint8_t b = in.Byte();
        const std::uint8_t c = in.Byte();
        switch (op % 10) {
        case 0: {
            GInputRule rule;
            rule.name = kActions[a % std::size(kActions)];
            GInputLogicEvent event(&actions, &rule);
            GInputCursor cursor("MOUSE");
            // b % 3 chooses no cursor, a cursor of scale 0, or one of scale c % 4. With b = 200
            // and c = 6 the cursor is at (-56, 6) with scale 2.
            if (b % 3 != 0) {
                cursor.x = static_cast<float>(static_cast<std::int8_t>(b));
                cursor.y = static_cast<float>(static_cast<std::int8_t>(c));
                cursor.scale = b % 3 == 1 ? 0.0f : static_cast<float>(c % 4);
                event.GetData().AddCursor(&cursor);
            }
            picador.OnAction(event, 0);
            break;
        }
        case 1: {
            // The same bytes feed several fields: a = 200 gives the third code and a progress of
            // 99, b = 200 a push of -3.5 in x, c = 40 a push of 2.5 in z lasting 4.0.
            const std::uint32_t id = BULL_PICADOR_CONTACT + a % 6;
            codes.event.SetId(id);
            codes.event.push = Vector3D{static_cast<float>(static_cast<std::int8_t>(b)) / 16.0f, 0.0f,
                                        static_cast<float>(static_cast<std::int8_t>(c)) / 16.0f};
            codes.event.pushTime = static_cast<float>(c) / 10.0f;
            codes.event.picaProgress = a % 101;
            SendEvent(codes.event);
            // A pica code may have started a new pica.
            if (id == BULL_PICADOR_PICA) ear.resultSent = false;
            break;
        }
        case 2:
            if (loaded()) picador.StartSalida();
            break;
        case 3: picador.RequestEntrada(); break;
        case 4:
            if (loaded()) picador.ReturnToIdle();
            break;
        case 5:
            if (a % 2 == 0) picador.Freeze();
            else picador.Unfreeze();
            break;
        case 6:
            picador.Unload();
            ear.unloaded = true;
            break;
        case 7: load(); break;
        case 8:
            // Reaches from about -21.3 to 21.2 on both axes, so the bull can also stand beyond the
            // barrier at x = 20.
            ring.bullNode->SetTranslate(Vector3D{static_cast<float>(static_cast<std::int8_t>(a)) / 6.0f, 0.0f,
                                                 static_cast<float>(static_cast<std::int8_t>(b)) / 6.0f});
            break;
        case 9:
            // A quarter of the values of c stop time altogether; the others run from 1/64 to just
            // under 4.
            picador.SetTimeScale(c % 4 == 0 ? 0.0f : static_cast<float>(c) / 64.0f);
            break;
        }
        const int frames = 1 + b % 8;
        for (int f = 0; f < frames; ++f) {
            // The remainder keeps steps within 0 to 500 ms and mixes extremes: c = 250 gives 500
            // ms on the first frame and 0 on the second.
            fake.Advance((static_cast<std::uint32_t>(c) * 2u + static_cast<std::uint32_t>(f)) % 501u);
            picador.Update();
            if (loaded()) {
                GPicadorAI* ai = picador.GetController();
                Check(ai != nullptr && ai->GetCurrentState() != nullptr, "loaded without a current state");
                // Looked at after Update, once the state may have changed: a frame that ends
                // outside Picking closes that pica, so the next may send levels again.
                if (ai->GetCurrentState() != &ai->picking) ear.resultSent = false;
                const j4Transform* main = picador.Data().mainNode;
                Check(std::isfinite(main->Translate.x) && std::isfinite(main->Translate.y) &&
                          std::isfinite(main->Translate.z) && std::isfinite(main->Rotate.y),
                      "non-number on Picador_Main");
            }
        }
    }
    // Done while the scene, ring and ear still exist; after command 6 this is a second Unload in a
    // row, which must do no harm.
    picador.Unload();
    return 0;
}
