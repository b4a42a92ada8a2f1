/*
 * Runs the training cart in a small scene with a target and a torero's body. The constructor gets
 * the cart's graph from generated files or from memory, and both ways end in a group named
 * "CARRETON" that the cart loads from. A test then calls Prepare and PlaceBody and advances with
 * Step or RunUntilOver, which reads the log to see the attempt end. The scene's clock and the
 * cart's clock both read now_, which only Step changes, so time stands still between frames.
 */
#include "testkit/CartArena.h"

#include <algorithm>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Mesh.h"
#include "framework/GBaseTime.h"
#include "game/school/GCarretonParams.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/GBanderillas.h"
#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"
#include "gamedata/SchoolGraph.h"
#include "gamedata/Torero.h"
#include "tools/tables/GameDataOptions.h"

namespace testkit {

namespace {

// Reads the arena's manual tick count.
class ArenaClock : public GBaseTime {
public:
    // Keeps a reference and no time of its own, so clocks made by CreateClock agree with this one.
    // The counter has to outlive them; now_ is the arena's first member and is therefore destroyed
    // last.
    explicit ArenaClock(const std::uint32_t& now) : now_(now) {}
    GBaseTime* CreateClock() override { return new ArenaClock(now_); }
    uint32_t GetMilliseconds() override { return now_; }

private:
    const std::uint32_t& now_;
};

// A box of twelve triangles from (-half.x, y0, -half.z) to (half.x, y1, half.z).
j4Mesh* Box(gamedata::GraphKit& kit, const char* name, j4HierarchyBase* parent, Vector3D half, float y0, float y1)
{
    auto* mesh = kit.Add<j4Mesh>(name, parent);
    mesh->Allocate(8, 1);
    Vector3D corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the side in x, bit 1 the height, bit 2 the side in z. half.y is not
        // read, since y0 and y1 give the height.
        corners[i] = {(i & 1) ? half.x : -half.x, (i & 2) ? y1 : y0, (i & 4) ? half.z : -half.z};
    }
    mesh->SetVertexPositions(corners, 8);
    mesh->ComputeBounds();
    // Two triangles a face, in the order -z, +z, bottom, top, -x, +x, each counter-clockwise seen
    // from outside.
    const std::uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(36, 0);
    mesh->SetIndexList(t, 0, 36);
    return mesh;
}

void RefreshGraph(j4Graph* graph)
{
    graph->Visit(
        [](j4HierarchyBase* node, void*) {
            if (node->IsA(j4TypeTransform)) {
                static_cast<j4Transform*>(node)->UpdateLocalMatrix();
            }
            return true;
        },
        nullptr);
    // An inside-out box, the usual empty start for growing bounds; its final value is not used.
    j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    graph->UpdateWorldTransform(Matrix4D::Identity, box, true);
}

}  // namespace

void CartLog::Notify(const GEvent& event)
{
    // The pointer form of the cast gives null for an event of another type, which is then logged
    // with the value -1 instead of being dropped.
    const auto* cart = dynamic_cast<const GCarretonEvent*>(&event);
    events.emplace_back(event.GetId(), cart ? cart->value : -1);
}

bool CartLog::Watch()
{
    // Stops at the first refusal, so a false result can mean that the second event was not even
    // asked for.
    return Observe(kEventCartScore) && Observe(kEventCartAttemptOver);
}

int CartLog::Count(std::uint32_t id, std::int32_t value) const
{
    return static_cast<int>(std::count(events.begin(), events.end(), std::make_pair(id, value)));
}

CartArena::CartArena(Source source)
{
    RegisterMotionNodeTypes();
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    root_ = (dir_.Path() / "Data").string();
    // On failure the constructor just returns and loaded_ stays false; scene_ and cart_ may then
    // be null, so the other methods need Loaded() to be true first.
    if (source == Source::kFiles) {
        const gamedata::Family* family = gamedata::FindFamily("school");
        if (family == nullptr || !gamedata::BuildFamily(*family, root_, tools::GameDataOptions()).ok) {
            return;
        }
    }
    scene_ = std::make_unique<GJ4Scene>();
    scene_->graph = new GJ4ShadowSceneGraph;
    scene_->graph->BindAttributeTable();
    scene_->loaded = true;
    scene_->clock = std::make_unique<ArenaClock>(now_);
    {
        gamedata::GraphKit kit(*scene_->graph);
        target_ = kit.Add<j4Transform>("Target");
        body_ = kit.Add<j4Transform>("Torero");
        Box(kit, "Torero_Collision", body_, {0.25f, 0.0f, 0.25f}, 0.0f, 1.8f);
    }
    // Far away until a test places them.
    target_->SetTranslate({0.0f, 0.0f, 50.0f});
    body_->SetTranslate({0.0f, 0.0f, -50.0f});
    if (source == Source::kFiles) {
        scene_->SetFolder((root_ + "\\Data.txt").c_str());
        if (scene_->LoadGroupGraph(gamedata::kCartFile, true, 0, "CARRETON") == nullptr) {
            return;
        }
    } else {
        gamedata::Ref<j4SceneGraph> cart = gamedata::MakeCartGraph();
        cart->SetName("CARRETON");
        // The extra count remains when the local Ref lets go at the end of this branch, so the
        // graph lives on in the scene.
        cart->AddRef();
        if (!scene_->AttachGraph(cart.get(), true)) {
            return;
        }
        scene_->graph->AttachNode(cart.get());   // under the main graph, as a read group is
    }
    cart_ = std::make_unique<GCarreton>();
    if (!cart_->Load(scene_.get(), "CARRETON", nullptr)) {
        return;
    }
    if (source == Source::kFiles) {
        cart_->SetClipDirectory((root_ + "\\" + gamedata::kCartFile).c_str());
    }
    cart_->SetClock(std::make_unique<ArenaClock>(now_));
    cart_->SetTorero(&torero_, body_);
    cart_->SetTarget(target_);
    bodyObject_ = std::make_unique<GJ4ObjBase>(body_);
    // Set last, so true means that the data, the cart and the log's two subscriptions all
    // succeeded.
    loaded_ = log_.Watch();
    RefreshWorld();
}

CartArena::~CartArena()
{
    // Torn down explicitly because torero_ and bodyObject_, handed to the cart as raw pointers,
    // are declared after cart_ and would otherwise be destroyed first.
    if (cart_) {
        cart_->Unload();
    }
    cart_.reset();
    if (banderillas_) {
        banderillas_->Unload();
    }
    banderillas_.reset();
}

void CartArena::RefreshWorld()
{
    RefreshGraph(scene_->graph);
}

void CartArena::Step()
{
    ++frames_;
    // Time moves before anything updates, so scene and cart see the same instant. Starting from
    // 1000, the first frames read 1017, 1034 and 1050.
    now_ += frames_ % 3 == 0 ? 16 : 17;  // 50 ms in three frames
    scene_->Update();
    RefreshWorld();
    cart_->Update();
    RefreshWorld();
}

int CartArena::RunUntilOver(int limit)
{
    for (int i = 0; i < limit; ++i) {
        Step();
        // Looks for the event with value 0 in the whole log, which is not emptied here: one left
        // from an earlier attempt ends the run after a single step.
        if (log_.Count(kEventCartAttemptOver, 0) > 0) {
            return i;
        }
    }
    return -1;
}

void CartArena::Prepare(std::int32_t category, std::int32_t banner, float x, float z)
{
    GCarreton& cart = *cart_;
    cart.SetCategory(category);
    cart.SetBanner(banner);
    cart.SetTurnRate(2.0f);
    cart.SetMuted(false);
    cart.GetNode()->SetTranslate({x, 0.0f, z});
    cart.GetNode()->SetRotate({0.0f, 0.0f, 0.0f});
    RefreshWorld();
    // Comes after the refresh so that the controller is reset with the cart's new place already in
    // the world matrices.
    cart.ResetController();
}

void CartArena::PlaceBody(float x, float z, bool catchable)
{
    body_->SetTranslate({x, 0.0f, z});
    // The flag keeps the body from being added to the cart twice when a test moves it repeatedly.
    if (catchable && !bodyCatchable_) {
        cart_->AddHitObject(bodyObject_.get(), true);
        bodyCatchable_ = true;
    }
    RefreshWorld();
}

GBanderillas* CartArena::LoadBanderillas()
{
    // A second call returns the object already loaded and writes nothing again; an arena that
    // failed to load gives null.
    if (!loaded_ || banderillas_) {
        return banderillas_.get();
    }
    const gamedata::Options options = tools::GameDataOptions();
    gamedata::DataSink sink(root_, options);
    if (!gamedata::WriteTorero(sink, gamedata::kToreroFile)) {
        return nullptr;
    }
    toreroGroup_ = scene_->LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
    if (toreroGroup_ == nullptr) {
        return nullptr;
    }
    // Held in a local until Load succeeds, so banderillas_ is either null or fully loaded.
    auto banderillas = std::make_unique<GBanderillas>();
    if (!banderillas->Load(scene_.get(), "RIREZI", nullptr)) {
        return nullptr;
    }
    banderillas_ = std::move(banderillas);
    RefreshWorld();
    return banderillas_.get();
}

}  // namespace testkit
