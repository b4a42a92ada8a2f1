// The bull's outgoing event objects are reused: a sender that sets only the
// id resends the payload the previous sender left; the picador hands his pica
// strength back through the event he receives; the blackboard's code is its
// id.
#include <gtest/gtest.h>

#include <vector>

#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/bull/GBullEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullPicadorEvent.h"

namespace {

struct Seen {
    std::uint32_t id;
    std::int32_t parameter;
    Vector3D position;
};

class FightObserver : public GObserver {
public:
    // The downcast is unchecked, so this observer may only observe ids that are sent as a
    // GBullBullFightEvent. It copies the fields because the sender alters and resends the same
    // object, and a kept reference would show only the last payload.
    void Notify(const GEvent& event) override
    {
        const auto& fight = static_cast<const GBullBullFightEvent&>(event);
        seen.push_back({fight.GetId(), fight.parameter, fight.position});
    }
    std::vector<Seen> seen;
};

class Picador : public GObserver {
public:
    // The event arrives const, yet the strength set here lands in the sender's own object, which
    // is how the answer gets back without a return value. Level 70 gives 0.01 * 70 = 0.7.
    void Notify(const GEvent& event) override
    {
        static_cast<const GBullPicadorEvent&>(event).SetPicaStrength(0.01f * level);
    }
    int level = 0;
};

TEST(GBullEvents, TheReusedFightEventKeepsThePreviousPayload)
{
    GSubject bull;
    for (std::uint32_t id : {BULL_FIGHT_BANDERILLAS_PLACED, BULL_FIGHT_CONTACT, BULL_FIGHT_ABORT}) {
        ASSERT_TRUE(bull.RegisterEvent(id));
    }
    FightObserver corrida;
    for (std::uint32_t id : {BULL_FIGHT_BANDERILLAS_PLACED, BULL_FIGHT_CONTACT, BULL_FIGHT_ABORT}) {
        ASSERT_TRUE(corrida.Observe(id));
    }
    GBullBullFightEvent event(&bull);
    event.SetId(BULL_FIGHT_BANDERILLAS_PLACED);
    event.parameter = 2;
    event.position = {1, 0, 1};
    EXPECT_TRUE(SendEvent(event));
    event.SetId(BULL_FIGHT_CONTACT);  // only the id
    EXPECT_TRUE(SendEvent(event));
    event.SetId(BULL_FIGHT_ABORT);
    event.position = {0, 0, 2};
    EXPECT_TRUE(SendEvent(event));

    ASSERT_EQ(corrida.seen.size(), 3u);
    EXPECT_EQ(corrida.seen[1].id, BULL_FIGHT_CONTACT);
    // The contact was sent with neither parameter nor position set, so 2 and x = 1 can only come
    // from the banderillas send before it.
    EXPECT_EQ(corrida.seen[1].parameter, 2);
    EXPECT_FLOAT_EQ(corrida.seen[1].position.x, 1);
    // The abort replaced the position but not the parameter, so each field keeps its own last
    // written value.
    EXPECT_EQ(corrida.seen[2].parameter, 2);
    EXPECT_FLOAT_EQ(corrida.seen[2].position.z, 2);
    EXPECT_EQ(event.GetSource(), &bull);
}

TEST(GBullEvents, ThePicadorWritesHisStrengthIntoTheEventAndTheBlackboardCodeIsItsId)
{
    GSubject bull;
    ASSERT_TRUE(bull.RegisterEvent(BULL_PICADOR_PUSH));
    ASSERT_TRUE(bull.RegisterEvent(BULL_PICADOR_LIFT));
    Picador picador;
    ASSERT_TRUE(picador.Observe(BULL_PICADOR_PUSH));
    ASSERT_TRUE(picador.Observe(BULL_PICADOR_LIFT));
    GBullPicadorEvent event(&bull);
    event.SetId(BULL_PICADOR_PUSH);
    picador.level = 70;
    EXPECT_TRUE(SendEvent(event));
    EXPECT_FLOAT_EQ(event.GetPicaStrength(), 0.7f);
    // The same object goes out again still holding 0.7, so reading 0.2 afterwards shows that the
    // picador overwrites the value on the second send.
    event.SetId(BULL_PICADOR_LIFT);
    picador.level = 20;
    EXPECT_TRUE(SendEvent(event));
    EXPECT_FLOAT_EQ(event.GetPicaStrength(), 0.2f);

    GBullEvent blackboard(nullptr, &bull, BULL_MOVE);
    EXPECT_EQ(blackboard.GetCode(), BULL_MOVE);
    blackboard.timeStep = 0.5f;
    // Changing the code must change the id and leave the source and time step alone.
    blackboard.SetCode(BULL_CHARGE);
    EXPECT_EQ(blackboard.GetId(), BULL_CHARGE);
    EXPECT_EQ(blackboard.GetSource(), &bull);
    EXPECT_FLOAT_EQ(blackboard.timeStep, 0.5f);
}

}  // namespace
