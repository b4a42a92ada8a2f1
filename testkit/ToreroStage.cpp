/*
 * Sets up a torero with a fake bull, a camera follower and input rules, and drives his controller
 * by hand, one event or update at a time. The constructor loads the models from a data folder
 * written once per program, and starts the event log after the torero is loaded. Send and SendBull
 * hand events straight to the controller's Notify, Step moves time and runs its Update, and the
 * torero events observed on the way collect in the log for a test to read. A tool is loaded only
 * through SetTercio.
 */
#include "testkit/ToreroStage.h"

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/shell/GJ4AnimController.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "gamedata/Families.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"
#include "testkit/TempDir.h"

namespace testkit {

namespace {
constexpr std::uint32_t kFirstToreroEvent = 0x200000, kToreroEvents = 8;

const char* const kActions[] = {
    "T_WALK_FORWARD", "T_WALK_BACKWARD", "T_WALK_RIGHT", "T_WALK_LEFT", "T_ROTATE_RIGHT", "T_ROTATE_LEFT",
    "T_RUN_FORWARD", "T_RUN_BACKWARD", "T_RUN_RIGHT", "T_RUN_LEFT", "T_JUMP", "T_CITE_START", "T_CITE_END",
    "T_CHANGE", "T_PASE1", "T_PASE1_END", "T_MATAR", "COGIDA", "T_VERONICA_RIGHT", "T_VERONICA_LEFT",
    "T_LARGA_RIGHT", "T_FAROL_LEFT", "T_DERECHAZO", "T_NATURAL", "T_ABANICO_RIGHT", "T_ABANICO_LEFT",
    "T_PEDRESINA", "T_PECHO_LEFT", "T_VUELTA_RIGHT"};
}  // namespace

bool ToreroEventLog::ObserveAll()
{
    bool all = true;
    // Observe stands left of && so that one failed registration does not stop the rest. The ids
    // run from 0x200000 to 0x200007.
    for (std::uint32_t i = 0; i < kToreroEvents; ++i) all = Observe(kFirstToreroEvent + i) && all;
    return all;
}

void ToreroEventLog::Notify(const GEvent& event)
{
    ToreroEventRecord record;
    record.id = event.GetId();
    // Other event types leave just the id, with the record's remaining fields at their zero
    // defaults.
    if (const auto* torero = dynamic_cast<const DAvezodBullFightEvent*>(&event)) {
        record.pase = torero->pase;
        record.distance = torero->distance;
        record.progress = torero->progress;
        record.banderillas = torero->banderillas;
        record.result = torero->result;
    }
    events.push_back(record);
}

std::vector<std::uint32_t> ToreroEventLog::Ids() const
{
    std::vector<std::uint32_t> ids;
    for (const ToreroEventRecord& e : events) ids.push_back(e.id);
    return ids;
}

const std::string& ToreroStage::DataFolder()
{
    // Written once per test program: every stage loads the same files.
    static TempDir dir;
    // A failed builder leaves the path empty, and later calls return that same result without
    // building again.
    static const bool built = [] {
        gamedata::Options options;
        gamedata::DataSink sink(dir.Path(), options);
        return gamedata::BuildCameraGraph(sink) && gamedata::BuildTorero(sink) && gamedata::BuildCloths(sink);
    }();
    static const std::string path = built ? dir.Path().string() : std::string();
    return path;
}

ToreroStage::ToreroStage()
    : bullNode(MakeNode<j4Transform>("Toro")), bullShoulders(MakeNode<j4Transform>("Toro_Cruz"))
{
    const std::string& folder = DataFolder();
    scene.SetFolder((folder + "/Data.txt").c_str());
    scene.LoadGraph("Misc\\MO_Camera.GRF");
    group = scene.LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
    capoteGroup = scene.LoadGroupGraph(gamedata::kCapoteFile, true, 0, "CAPOTE");
    muletaGroup = scene.LoadGroupGraph(gamedata::kMuletaFile, true, 0, "MULETA");
    for (const char* action : kActions) logic.AddRule(action, "NOACTION,FALSE:B(A,1)");
    bull.node = bullNode.get();
    bull.shoulders = bullShoulders.get();
    torero.Load(&scene, "RIREZI", group);
    torero.SetClipDirectory((folder + "/Toreros/MO_TORERO_01.GRF").c_str());
    torero.SetClock(&clock);
    torero.SetBull(&bull, bull.node, bull.shoulders);
    torero.SetCameraFollower(&follower);
    torero.SetBurladeros(&burladeros);
    log.ObserveAll();
    PlaceBull(0.0f, 3.0f);
}

// Unloads while the members are all still alive. marks_ is declared after torero and so is
// destroyed before him, though his burladeros were built from those nodes.
ToreroStage::~ToreroStage()
{
    torero.Unload();
}

// phase is tested for being non-negative before the cast, so -1 cannot match an unsigned phase of
// 4294967295. Tercio 3 sets no tool clip directory.
bool ToreroStage::SetTercio(int phase)
{
    // The same tercio again changes nothing, its tool included.
    if (phase >= 0 && static_cast<std::uint32_t>(phase) == torero.GetPhase()) return true;
    if (!torero.SetTercio(phase)) return false;
    const std::string& folder = DataFolder();
    switch (phase) {
    case 2:
        if (!torero.LoadTrastoInto(&scene, "CAPOTE", capoteGroup, 0)) return false;
        torero.SetTrastoClipDirectory((folder + "/Trastos/MO_Capote_01.GRF").c_str());
        return true;
    case 3: return torero.LoadTrastoInto(&scene, "RIREZI", group, 0);
    case 4:
        if (!torero.LoadTrastoInto(&scene, "MULETA", muletaGroup, 0)) return false;
        torero.SetTrastoClipDirectory((folder + "/Trastos/MO_Muleta_01.GRF").c_str());
        return true;
    default: return true;
    }
}

GInputRule* ToreroStage::RuleFor(const char* action)
{
    std::vector<GInputRule*> rules = logic.GetRules(action);
    if (rules.empty()) {
        // Covers actions missing from kActions. The list is asked for again because the first copy
        // predates the new rule.
        logic.AddRule(action, "NOACTION,FALSE:B(A,1)");
        rules = logic.GetRules(action);
    }
    return rules.empty() ? nullptr : rules.front();
}

void ToreroStage::Send(const char* action, std::uint32_t holdPolls)
{
    GInputRule* rule = RuleFor(action);
    if (rule == nullptr || torero.GetController() == nullptr) return;
    GInputLogicEvent event(&logic, rule);
    GInputButton button("A");
    button.heldPolls = holdPolls;
    // With zero polls the event carries no button at all. The button is a local passed by pointer,
    // so it has to stay in scope until Notify returns.
    if (holdPolls != 0) event.GetData().AddButton(&button);
    torero.GetController()->Notify(event);
}

void ToreroStage::SendBull(std::uint32_t id, std::int32_t payload)
{
    if (torero.GetController() == nullptr) return;
    GBullBullFightEvent event(nullptr, id);
    event.parameter = payload;
    torero.GetController()->Notify(event);
}

void ToreroStage::Step(float dt)
{
    Data().frameStep = dt;
    // The clock counts whole milliseconds, rounded to nearest: 0.05 s gives 50, but 1/60 s gives
    // 17, so sixty such steps move it 1020 ms while the frame steps add up to 1 s. dt must not be
    // negative, as the cast is unsigned.
    fakeClock.Advance(static_cast<std::uint32_t>(dt * 1000.0f + 0.5f));
    if (torero.GetController() != nullptr) torero.GetController()->Update();
}

bool ToreroStage::StepUntilLeft(const DAvezodGenericState* state, float dt, int frames)
{
    // A state already left costs no step, and the check after the loop covers the last one. The
    // defaults allow 400 x 0.05 = 20 s.
    for (int i = 0; i < frames; ++i) {
        if (State() != state) return true;
        Step(dt);
    }
    return State() != state;
}

float ToreroStage::ClipLength(const char* clip)
{
    // Unscaled: playing raises the clip's scale, not the time it is judged on.
    GJ4AnimController* anim = torero.GetAnimController();
    j4AnimationManager* manager = anim != nullptr ? anim->GetManager() : nullptr;
    j4ClipBase* c = manager != nullptr ? manager->GetClip(manager->FindClip(clip)) : nullptr;
    // 0 stands for a missing controller, manager or clip; a clip running from 0.5 to 2 gives 1.5.
    return c != nullptr ? c->EndTime - c->StartTime : 0.0f;
}

void ToreroStage::PlaceBull(float x, float z, float yaw)
{
    bullNode->SetTranslate(Vector3D{x, 0.0f, z});
    bullNode->SetRotate(Vector3D{0.0f, yaw, 0.0f});
    // The shoulders are a node of their own, not a child of the body, so they are moved here too,
    // 1.2 above the ground.
    bullShoulders->SetTranslate(Vector3D{x, 1.2f, z});
}

void ToreroStage::PlaceTorero(float x, float z, float yaw)
{
    if (Data().root == nullptr) return;
    Data().root->SetTranslate(Vector3D{x, 0.0f, z});
    Data().root->SetRotate(Vector3D{0.0f, yaw, 0.0f});
}

GBurladero* ToreroStage::AddBurladero(float x0, float z, int count)
{
    Ref<j4Transform> marksGroup = MakeNode<j4Transform>("Burladeros_Marcas");
    Ref<j4Transform> shelter = MakeNode<j4Transform>("Burladero_Marcas");
    marksGroup->AddChild(shelter.get());
    for (int i = 0; i < count; ++i) {
        Ref<j4Transform> mark = MakeNode<j4Transform>("Burladero_Marca");
        // Marks stand one unit apart: x0 = -1 with three marks gives x = -1, 0 and 1.
        mark->SetTranslate(Vector3D{x0 + static_cast<float>(i), 0.0f, z});
        Ref<j4Transform> marker = MakeNode<j4Transform>("Burladero_Marca_Dir");
        mark->AddChild(marker.get());
        shelter->AppendChild(mark.get());
        // Keeps the nodes referenced after the locals here end.
        marks_.push_back(mark);
        marks_.push_back(marker);
    }
    marks_.push_back(shelter);
    marks_.push_back(marksGroup);
    // World matrices as the ring's scene update leaves them.
    for (const auto& node : marks_) node->ComputeWorldMatrixAt(&node->WorldTransformMatrix, 0.0f, true);
    // The size before and after tells whether Build added a burladero; if not, the result is null
    // rather than an older one.
    const std::size_t before = burladeros.Size();
    burladeros.Build(marksGroup.get());
    return burladeros.Size() > before ? burladeros.At(burladeros.Size() - 1) : nullptr;
}

}  // namespace testkit
