// Whole attempts of the generated cart, read from the data set's files, in a
// headless scene: a clean run and charge past the torero, a banderilla of the
// generated torero reaching the cart's back, and the horns catching the
// torero. Each is checked by the cart's event log.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/j4Transform.h"
#include "framework/GSubject.h"
#include "framework/GSubjectRegistry.h"
#include "game/school/GCarretonAI.h"
#include "game/school/GCarretonParams.h"
#include "game/shell/GGameNumbers.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/torero/GBanderillas.h"
#include "testkit/CartArena.h"

namespace {

using testkit::CartArena;

constexpr float kFrame = 1.0f / 60.0f;

// Every 0x4000002 comes before the one attempt-over report, which then
// repeats each frame until the school resets the cart.
void ExpectOneAttempt(const testkit::CartLog& log)
{
    bool over = false;
    for (const auto& [id, value] : log.events) {
        if (id == kEventCartAttemptOver) {
            over = true;
        } else {
            EXPECT_FALSE(over) << "a score after the attempt was over";
        }
    }
    EXPECT_TRUE(over);
}

TEST(CartAttempts, ACleanRunChargesPastTheTorerosSideAndEnds)
{
    CartArena arena;
    ASSERT_TRUE(arena.Loaded());
    // The clips come from the archive, with their lengths.
    GJ4AnimController* clips = arena.Cart().Params().anim;
    ASSERT_NE(clips, nullptr);
    EXPECT_NEAR(clips->GetClipLength("Abajo"), 0.5f, 1e-5f);
    EXPECT_NEAR(clips->GetClipLength("Medio"), 0.6f, 1e-5f);
    arena.Prepare(SC_CAPOTE, 13);
    arena.Target()->SetTranslate({0.0f, 0.9f, 10.0f});   // the cloth, at his left
    arena.PlaceBody(1.2f, 10.0f);
    arena.Cart().SelectTarget(1);
    EXPECT_TRUE(arena.Cart().IsLaunched());

    bool charged = false;
    GCarretonAI* ai = arena.Cart().Controller();
    int frames = 0;
    for (; frames < 600 && ai->GetState() != &ai->wait; ++frames) {
        arena.Step();
        charged = charged || ai->GetState() == &ai->embestida;
    }
    EXPECT_TRUE(charged);
    ASSERT_EQ(ai->GetState(), &ai->wait);
    const Vector3D at = GetNodePosition(arena.Cart().GetNode());
    EXPECT_GT(at.z, 10.5f);   // through and past the cloth
    EXPECT_NEAR(at.x, 0.0f, 0.05f);
    EXPECT_GE(arena.RunUntilOver(), 0);

    const testkit::CartLog& log = arena.Log();
    ExpectOneAttempt(log);
    EXPECT_GT(log.Count(kEventCartScore, 0), 0);   // the end of the pass
    EXPECT_EQ(log.Count(kEventCartScore, 50), 0);
    EXPECT_EQ(arena.Torero().hits, 0);
    EXPECT_TRUE(arena.Cart().IsClean());
    EXPECT_FALSE(arena.Cart().IsLaunched());
    EXPECT_TRUE(arena.Torero().IsBullAttacking());
}

TEST(CartAttempts, ABanderillaReachingTheBackScoresFiftyOnce)
{
    CartArena arena;
    ASSERT_TRUE(arena.Loaded());
    GBanderillas* banderillas = arena.LoadBanderillas();
    ASSERT_NE(banderillas, nullptr);
    ASSERT_TRUE(banderillas->IsLoaded());
    // The lesson aims the cart at the torero himself, who stands with the
    // pair raised: his right banderilla hangs over the cart's path.
    auto* matador = static_cast<j4Transform*>(arena.Scene().FindNodeInGroup("Matador", "RIREZI"));
    ASSERT_NE(matador, nullptr);
    matador->SetTranslate({-0.1f, 0.0f, 10.0f});
    arena.Prepare(SC_BANDERILLAS, 0);
    arena.Cart().SetTarget(matador);
    arena.Cart().SetToolObjects(banderillas);
    arena.Cart().SelectTarget(0);
    ASSERT_GE(arena.RunUntilOver(), 0);

    const testkit::CartLog& log = arena.Log();
    ExpectOneAttempt(log);
    EXPECT_EQ(log.Count(kEventCartScore, 50), 1);
    EXPECT_EQ(arena.Torero().hits, 0);

    // The next attempt may score again: standing clears the report.
    arena.Log().events.clear();
    arena.Prepare(SC_BANDERILLAS, 0);
    arena.Cart().SelectTarget(0);
    ASSERT_GE(arena.RunUntilOver(), 0);
    EXPECT_EQ(arena.Log().Count(kEventCartScore, 50), 1);
}

TEST(CartAttempts, TheHornsCatchTheToreroInTheirWay)
{
    CartArena arena;
    ASSERT_TRUE(arena.Loaded());
    arena.Prepare(SC_MULETA, 16);
    arena.Target()->SetTranslate({0.0f, 0.9f, 10.0f});
    arena.PlaceBody(0.0f, 10.0f);   // the cloth held in front of him
    arena.Cart().SelectTarget(1);

    GCarretonAI* ai = arena.Cart().Controller();
    int caught = -1;
    for (int i = 0; i < 600 && caught < 0; ++i) {
        arena.Step();
        if (arena.Torero().hits > 0) {
            caught = i;
        }
    }
    ASSERT_GE(caught, 0);
    EXPECT_EQ(ai->GetState(), &ai->wait);
    const Vector3D at = GetNodePosition(arena.Cart().GetNode());
    EXPECT_LT(at.z, 10.0f);   // stopped at him, not through him
    const int waited = arena.RunUntilOver();
    EXPECT_NEAR(waited * kFrame, 0.95f, 3 * kFrame);   // the short wait after a catch
    EXPECT_EQ(arena.Torero().hits, 1);
    ExpectOneAttempt(arena.Log());
    EXPECT_EQ(arena.Log().Count(kEventCartScore, 50), 0);
}

// A muted cart runs through a torero in its way: the horns spoil every
// lesson but the banderillas one.
TEST(CartAttempts, HornsSpoilEveryLessonButBanderillas)
{
    struct Case {
        std::int32_t category;
        bool clean;
    };
    const Case cases[] = {{SC_BANDERILLAS, true}, {SC_CAPOTE, false}, {SC_KILL, false}, {SC_MULETA, false}};
    for (const Case& c : cases) {
        CartArena arena(CartArena::Source::kMemory);
        ASSERT_TRUE(arena.Loaded());
        arena.Prepare(c.category, 31);
        arena.Cart().SetMuted(true);
        arena.Target()->SetTranslate({0.0f, 0.9f, 10.0f});
        arena.PlaceBody(0.0f, 10.0f);
        arena.Cart().SelectTarget(1);
        ASSERT_GE(arena.RunUntilOver(), 0) << c.category;
        EXPECT_EQ(arena.Cart().IsClean(), c.clean) << c.category;
        EXPECT_EQ(arena.Torero().hits, 0) << c.category;
        EXPECT_EQ(arena.Log().Count(kEventCartScore, 0) + arena.Log().Count(kEventCartScore, 50), 0);
    }
}

// A cart whose events already have another source could never report an
// attempt: its Load fails, leaving nothing registered and the cart
// unloaded, and succeeds once the ids are free.
TEST(CartAttempts, ALoadWhoseEventsHaveAnotherSourceFailsCleanly)
{
    GSubjectRegistry& registry = GSubjectRegistry::Instance();
    for (std::uint32_t taken : {kEventCartScore, kEventCartUnused, kEventCartAttemptOver}) {
        GSubject other;
        ASSERT_TRUE(other.RegisterEvent(taken));
        CartArena arena(CartArena::Source::kMemory);
        EXPECT_FALSE(arena.Loaded()) << taken;
        EXPECT_EQ(arena.Cart().Controller(), nullptr) << taken;
        for (std::uint32_t id : {kEventCartScore, kEventCartUnused, kEventCartAttemptOver}) {
            EXPECT_EQ(registry.SourceOf(id), id == taken ? &other : nullptr) << taken << " " << id;
        }
        ASSERT_TRUE(other.UnregisterEvent(taken));
        EXPECT_TRUE(arena.Cart().Load(&arena.Scene(), "CARRETON", nullptr)) << taken;
        EXPECT_NE(arena.Cart().Controller(), nullptr) << taken;
    }
}

}  // namespace
