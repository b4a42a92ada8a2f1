// The training cart's controller driven frame by frame on bare nodes: the
// aim, the turn threshold, a clean attempt, muting, the launch, the adorno
// and kill-failed shortcuts, the Kikirikí wait and the target drag.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "game/school/GCarretonAI.h"
#include "game/school/GCarretonParams.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "testkit/FakeTorero.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// The fixture gives the cart this fixed frame time, so a frame count times kFrame is the time that
// has passed for it, whatever the real clock does.
constexpr float kFrame = 1.0f / 60.0f;

class EventLog : public GObserver {
public:
    void Notify(const GEvent& event) override
    {
        const auto* cart = dynamic_cast<const GCarretonEvent*>(&event);
        // The id and value are copied out of the event. An event of another type is logged as -1,
        // which no count of 0 or 50 can match.
        events.emplace_back(event.GetId(), cart ? cart->value : -1);
    }
    int Count(std::uint32_t id, std::int32_t value) const
    {
        int n = 0;
        for (const auto& e : events) {
            n += e.first == id && e.second == value;
        }
        return n;
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
};

class Cart : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        ResetHeldHit();
        params.cartNode = cart.get();
        params.targetNode = target.get();
        params.torero = &torero;
        // The parameters and the controller refer to each other: ai is built on params, and params
        // gets its pointer back here. The member params must stay declared before ai.
        params.controller = &ai;
        params.frameTime = kFrame;
        params.category = 1;
        params.banner = 13;
        ASSERT_TRUE(params.RegisterEvent(kEventCartScore));
        ASSERT_TRUE(params.RegisterEvent(kEventCartAttemptOver));
        ASSERT_TRUE(log.Observe(kEventCartScore));
        ASSERT_TRUE(log.Observe(kEventCartAttemptOver));
        // A launch is only taken in noMove, so each test starts from the standing cart.
        ai.ChangeState(&ai.noMove);
    }

    void Frame()
    {
        // The target is dragged first, so that the controller steers at its place in this frame
        // and not in the one before.
        params.DragTarget();
        ai.Update();
    }

    // Frames until the attempt is reported over; -1 past the limit.
    int RunUntilOver(int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            Frame();
            // The whole log is searched, so a report left from an earlier attempt ends the run in
            // its first frame. Clear the events before a second run.
            if (log.Count(kEventCartAttemptOver, 0) > 0) {
                return i;
            }
        }
        return -1;
    }

    Ref<j4Transform> cart = MakeNode<j4Transform>("Carreton");
    Ref<j4Transform> target = MakeNode<j4Transform>("target");
    Ref<j4Transform> toreroRoot = MakeNode<j4Transform>("torero");
    testkit::FakeTorero torero;
    GCarretonParams params;
    GCarretonAI ai{params};
    EventLog log;
};

TEST_F(Cart, AimAndDistanceAreFlatAndSigned)
{
    struct Case {
        Vector3D target;
        float angle;
        float distance;
    };
    const float pi = std::numbers::pi_v<float>;
    // The cart stands at the origin facing along z, and the angle grows towards positive x: a
    // target at x 3 gives pi / 2, one at x -3 gives -pi / 2. With no flat distance there is no
    // direction, and the angle is 0, not NaN.
    const Case cases[] = {
        {{0, 0, 4}, 0.0f, 4.0f},          {{0, 7, 4}, 0.0f, 4.0f},   // height ignored
        {{3, 0, 0}, pi / 2, 3.0f},        {{-3, 0, 0}, -pi / 2, 3.0f},
        {{0, 0, -2}, pi, 2.0f},           {{0, 0, 0}, 0.0f, 0.0f},   // on the cart: straight ahead
        {{0, 5, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        target->SetTranslate(c.target);
        EXPECT_NEAR(params.AngleToTarget(), c.angle, 1e-5f) << FormatVector3(c.target);
        EXPECT_NEAR(params.DistanceToTarget(), c.distance, 1e-5f) << FormatVector3(c.target);
    }
}

TEST_F(Cart, StandingCartTurnsOnlyPastTheThresholdAndEndsFacingTheTarget)
{
    params.turnRate = 2.0f;
    for (const float off : {0.40f, -0.42f}) {
        cart->SetRotate({0, 0, 0});
        // Sine and cosine put the target ten units away at exactly the angle `off`, which is also
        // the rotation the cart needs to face it.
        target->SetTranslate({10 * std::sin(off), 0, 10 * std::cos(off)});
        for (int i = 0; i < 30; ++i) Frame();
        // The comparison is exact because a cart below the threshold must not turn at all.
        EXPECT_EQ(cart->Rotate.y, 0.0f) << off;
    }
    for (const float off : {0.9f, -1.3f}) {
        cart->SetRotate({0, 0, 0});
        target->SetTranslate({10 * std::sin(off), 0, 10 * std::cos(off)});
        ai.ChangeState(&ai.noMove);
        for (int i = 0; i < 120; ++i) Frame();
        // A turn that has begun goes on to the target's direction. It does not stop as soon as the
        // angle falls below the threshold, or the cart would be left about 0.4 short.
        EXPECT_NEAR(cart->Rotate.y, off, 0.01f) << off;
        EXPECT_LT(std::fabs(params.AngleToTarget()), 0.43f) << off;
    }
    EXPECT_TRUE(torero.IsBullAttacking());
}

TEST_F(Cart, CleanAttemptRunsChargesReportsTheEndAndIsOver)
{
    target->SetTranslate({0, 0, 12});
    ai.GetState()->OnLaunch();
    EXPECT_EQ(ai.GetState(), &ai.run);
    EXPECT_TRUE(params.launched);
    bool charged = false;
    int frames = 0;
    // The limit of 2000 frames keeps a cart that never reaches the wait from hanging the test.
    for (; frames < 2000 && ai.GetState() != &ai.wait; ++frames) {
        Frame();
        charged = charged || ai.GetState() == &ai.embestida;
    }
    EXPECT_TRUE(charged);
    EXPECT_EQ(ai.GetState(), &ai.wait);
    EXPECT_GT(cart->Translate.z, 10.5f);   // through and past the target
    EXPECT_GT(log.Count(kEventCartScore, 0), 0);
    EXPECT_EQ(log.Count(kEventCartScore, 50), 0);
    // The end of the pass and the end of the attempt are two reports. The second comes only after
    // the wait of about three seconds, or 180 frames, measured below.
    EXPECT_EQ(log.Count(kEventCartAttemptOver, 0), 0);

    const int waited = RunUntilOver();
    EXPECT_NEAR(waited * kFrame, 3.0f, 2 * kFrame);
    EXPECT_FALSE(params.launched);
    EXPECT_EQ(torero.hits, 0);
    for (const auto& e : log.events) {
        EXPECT_TRUE(std::isfinite(cart->Translate.x + cart->Translate.z));
        EXPECT_TRUE(e.second == 0) << std::hex << e.first;
    }
}

TEST_F(Cart, MutedCartStaysSilentButStillEndsTheAttempt)
{
    params.muted = true;
    target->SetTranslate({0, 0, 8});
    ai.GetState()->OnLaunch();
    // Muting holds back the scores but not the report that the attempt is over, so whoever waits
    // for that report still gets it.
    EXPECT_GE(RunUntilOver(), 0);
    EXPECT_EQ(log.Count(kEventCartScore, 0) + log.Count(kEventCartScore, 50), 0);
    ai.ChangeState(&ai.noMove);
    ai.GetState()->OnAdornoDone();   // a muted adorno scores nothing either
    EXPECT_EQ(log.Count(kEventCartScore, 50), 0);
}

TEST_F(Cart, OnlyTheStandingCartLaunchesAndTakesTheShortcuts)
{
    target->SetTranslate({0, 0, 8});
    ai.ChangeState(&ai.wait);
    ai.GetState()->OnLaunch();
    ai.GetState()->OnAdornoDone();
    // The waiting cart ignores both calls. A launch here would otherwise start a second attempt
    // before the first was reported over.
    EXPECT_EQ(ai.GetState(), &ai.wait);
    EXPECT_EQ(log.Count(kEventCartScore, 50), 0);

    ai.ChangeState(&ai.noMove);
    ai.GetState()->OnAdornoDone();
    EXPECT_EQ(ai.GetState(), &ai.wait);
    EXPECT_EQ(log.Count(kEventCartScore, 50), 1);

    ai.ChangeState(&ai.noMove);
    ai.GetState()->OnKillFailed();
    EXPECT_EQ(ai.GetState(), &ai.wait);
    // The count is still the 1 from the adorno: a failed kill also goes straight to the wait but
    // adds no score of 50.
    EXPECT_EQ(log.Count(kEventCartScore, 50), 1);
}

TEST_F(Cart, KikirikiWaitsOneSecondLonger)
{
    int waits[2];
    for (int i = 0; i < 2; ++i) {
        params.banner = i == 0 ? 13 : 20;
        // Without this, the second run would find the first run's report and return 0 at once.
        log.events.clear();
        // Going through noMove makes the cart enter the wait anew, so that the second wait is
        // timed from its start.
        ai.ChangeState(&ai.noMove);
        ai.ChangeState(&ai.wait);
        waits[i] = RunUntilOver();
    }
    // Only the difference is tested, so the usual length of the wait may change without touching
    // this test. The two frames allow for rounding to whole frames.
    EXPECT_NEAR((waits[1] - waits[0]) * kFrame, 1.0f, 2 * kFrame);
}

TEST_F(Cart, KneelingPasesDragTheTargetOutOneUnit)
{
    params.toreroRoot = toreroRoot.get();
    params.banner = 11;
    target->SetTranslate({0, 0, 3});
    params.ResetDrag();
    // The 90 frames are 1.5 seconds, longer than the drag takes, and the progress must stop at
    // exactly 1.
    for (int i = 0; i < 90; ++i) params.DragTarget();
    EXPECT_EQ(params.dragProgress, 1.0f);
    // The torero is at the origin, so the target ends one unit from him, in the direction it had
    // before: from z 3 to z 1.
    EXPECT_NEAR(target->Translate.z, 1.0f, 1e-5f);

    target->SetTranslate({0, 0, 0});   // on the torero: no direction, left alone
    params.DragTarget();
    EXPECT_EQ(target->Translate.z, 0.0f);
    EXPECT_TRUE(std::isfinite(target->Translate.x));

    params.banner = 13;   // other pases keep their target
    target->SetTranslate({0, 0, 3});
    params.ResetDrag();
    // For a pase without a drag the progress is set to its end at once, so DragTarget has nothing
    // left to do.
    EXPECT_EQ(params.dragProgress, 1.0f);
    params.DragTarget();
    EXPECT_EQ(target->Translate.z, 3.0f);
}

// The charge commits (and stops steering) only for a target beyond the
// angle limit on the positive side, or within the close distance.
TEST_F(Cart, ChargeCommitsOnlyPastTheLimitOnThePositiveSideOrClose)
{
    struct Case {
        float angle;
        float distance;
        bool commits;
    };
    // At distance 4 the angle decides: 1.3 commits and 1.2 does not, and a negative angle does
    // not, however large. At distance 1.4 even -1.3 commits, while 1.6 is already too far.
    const Case cases[] = {
        {1.3f, 4.0f, true},   {1.2f, 4.0f, false},  {-1.3f, 4.0f, false}, {-2.5f, 4.0f, false},
        {0.5f, 1.4f, true},   {-1.3f, 1.4f, true},  {0.5f, 1.6f, false},
    };
    params.turnRate = 2.0f;
    for (const Case& c : cases) {
        cart->SetTranslate({0, 0, 0});
        cart->SetRotate({0, 0, 0});
        target->SetTranslate({c.distance * std::sin(c.angle), 0, c.distance * std::cos(c.angle)});
        // The charge is entered again for each case, so that a commitment from the case before
        // does not carry over.
        ai.ChangeState(&ai.embestida);
        ai.Update();
        // Committed: the cart holds its heading; else it steers at the target.
        EXPECT_EQ(cart->Rotate.y == 0.0f, c.commits) << c.angle << " " << c.distance;
    }
}

TEST_F(Cart, OnceCommittedTheEndIsReportedEveryFrameWhileTheBudgetIsLow)
{
    // The same charge runs twice, so the muted run differs from the other in nothing but its
    // silence.
    for (const bool muted : {false, true}) {
        log.events.clear();
        params.muted = muted;
        cart->SetTranslate({0, 0, 0});
        cart->SetRotate({0, 0, 0});
        target->SetTranslate({0, 0, 1.0f});   // close: commits at once
        ai.ChangeState(&ai.embestida);
        int frames = 0;
        while (ai.GetState() == &ai.embestida && frames < 500) {
            Frame();
            ++frames;
        }
        // 1.5 of the budget at 2.576 a second: about 35 frames of reports.
        const int reports = log.Count(kEventCartScore, 0);
        if (muted) {
            EXPECT_EQ(reports, 0);
        } else {
            // One frame uses 2.576 / 60, or about 0.043 of the budget, and 1.5 / 0.043 gives the
            // 35 reports. Two more or fewer are accepted.
            EXPECT_NEAR(reports, 1.5f / (2.576f * kFrame), 2.0f);
        }
    }
}

} // namespace

#include "game/school/GCarreton.h"
#include "testkit/FakePlatform.h"

namespace {

TEST(CartModel, AnUnloadedCartIgnoresEveryCall)
{
    testkit::Log log;
    GCarreton cart;
    auto clock = std::make_unique<testkit::FakeBaseTime>(&log, "cart");
    // The cart takes over the clock in SetClock, so this plain pointer is kept to set the time and
    // must not be used after Unload.
    testkit::FakeBaseTime* time = clock.get();
    cart.SetClock(std::move(clock));
    EXPECT_FALSE(cart.Load(nullptr, "CARRETON", nullptr));
    EXPECT_FALSE(cart.IsLoaded());
    // Half a second passes, so a frame that did run would leave a frame time other than 0.
    time->ms = 500;
    cart.Update();
    EXPECT_EQ(cart.Params().frameTime, 0.0f) << "no frame of an unloaded cart runs";
    cart.SelectTarget(1);
    cart.OnKillFailed();
    cart.OnAdornoDone();
    cart.FaceTarget();
    EXPECT_TRUE(cart.Reset());
    EXPECT_TRUE(cart.Freeze());
    EXPECT_FALSE(cart.IsLaunched()) << "a target chosen without a cart launches nothing";
    EXPECT_TRUE(cart.IsClean());
    EXPECT_EQ(cart.GetNode(), nullptr);
    cart.Unload();
    // The cart itself still exists here, so the entry shows that Unload destroyed the clock and
    // did not leave it to the destructor.
    EXPECT_EQ(log, (testkit::Log{"~cart"}));   // the cart owned its clock
}

} // namespace
