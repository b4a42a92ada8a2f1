// The picador's pica as a player makes it, with the default keys, in a whole
// corrida on the generated data with the real torero, bull and picador.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullEvent.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/corrida/GTercio1.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "testkit/ActorsInView.h"
#include "testkit/CorridaRig.h"

namespace {

using testkit::CorridaRig;

// The default keys: HOME and END walk (and tilt the lance down and up),
// DELETE and PAGE_DOWN turn left and right (and swing it), SPACE cites, D
// pushes the lance.
constexpr const char* kTiltDown = "HOME";
constexpr const char* kTiltUp = "END";
constexpr const char* kLeft = "DELETE";
constexpr const char* kRight = "PAGE_DOWN";
constexpr const char* kCite = "SPACE";
constexpr const char* kPush = "D";

class PicaEar : public GObserver {
public:
    PicaEar()
    {
        for (std::uint32_t id : {PICADOR_PICA_DONE, PICADOR_PICA_MISSED}) Observe(id);
    }
    void Notify(const GEvent& event) override { heard.push_back(event.GetId()); }
    std::vector<std::uint32_t> heard;
};

template <class Node>
Vector3D At(const Node* node)
{
    const float* m = node->WorldTransformMatrix.m;
    return {m[12], m[13], m[14]};
}

// The signed angle on the ground from a node's heading to a point; positive
// to his right.
float AngleTo(const j4Transform* node, const Vector3D& to)
{
    const float* m = node->WorldTransformMatrix.m;
    const float fx = m[8], fz = m[10];
    const float tx = to.x - m[12], tz = to.z - m[14];
    return std::atan2(fx * tz - fz * tx, fx * tx + fz * tz);
}

// The player turns the horse until the bull is ahead on his right and holds
// SPACE through the cite; while the yellow marker shows he first tilts the
// lance down with HOME, then brings its point onto the bull's withers a tap
// at a time (the turn keys swing it, HOME and END tilt it); once the bull
// takes the lance he keeps pushing with D. The camera shows him from behind
// the horse: he, his marker and the bull stay in view while he aims, and
// the pica counts as good.
TEST(PicadorPica, TheDefaultKeysAimAndPlaceAGoodPica)
{
    CorridaRig::Options options;
    options.realActors = true;
    options.ini = "[GENERAL]\nCHEATCODELEVEL=0\nTIME_TERCIO1=1.5\nTIME_TERCIO2=2\nTIME_TERCIO3=2\n";
    CorridaRig rig(options);
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    ASSERT_TRUE(rig.RunUntilState(corrida::kStateTercio1, 5000));
    for (int i = 0; i < 6000 && rig.fight->GetControlledActor() != 2; ++i) rig.Frame();
    ASSERT_EQ(rig.fight->GetControlledActor(), 2) << "the picador's camera once he is in his place";
    EXPECT_FALSE(rig.fight->GetCameraFollower()->IsAlongLine()) << "behind the horse, off the bull's line";

    auto* picador = dynamic_cast<GPicador*>(rig.fight->GetPicador());
    auto* bull = dynamic_cast<GBull*>(rig.fight->GetBull());
    ASSERT_NE(picador, nullptr);
    ASSERT_NE(bull, nullptr);
    GPicadorData& d = picador->Data();
    j4Transform* horse = d.mainNode;
    j4Transform* withers = bull->Blackboard()->banderillasTargetShape;
    j4Camera* camera = testkit::ViewportCamera(*rig.ViewportAt(2));
    ASSERT_NE(camera, nullptr);
    PicaEar ear;
    std::set<std::string> held;
    auto hold = [&](std::set<std::string> keys) {
        for (const std::string& k : held)
            if (!keys.count(k)) rig.keys.SetButton(k.c_str(), false);
        for (const std::string& k : keys) rig.keys.SetButton(k.c_str(), true);
        held = std::move(keys);
    };

    int citeFrames = 0, aimFrames = 0, tiltedDown = 0, seenAiming = 0, picking = 0;
    float tipAtAim = 0.0f, lowestTip = 1e9f;
    for (int i = 0; i < 4000 && ear.heard.empty(); ++i) {
        const std::string state = picador->GetController()->GetCurrentState()->GetName();
        const Vector3D b = At(bull->GetNode());
        const Vector3D tip = picador->GetPuya()->GetWorldPosition();
        if (state == "Aim") {
            if (aimFrames++ == 0) tipAtAim = tip.y;
            lowestTip = std::min(lowestTip, tip.y);
            const testkit::ActorsInView seen = testkit::ViewOfActors(*rig.fight, *rig.ViewportAt(2));
            // In the view and not behind the horse (his wide contact box).
            const Vector3D eye = At(camera), chest{b.x, b.y + 1.0f, b.z};
            GHitInfo hit;
            const bool hidden = picador->GetWideCollisionObject()->IntersectSegment(eye, chest, hit);
            seenAiming += seen.picador && seen.bull && !hidden && d.lanceTargetNode->Visible != 0 &&
                          testkit::InCameraView(*camera, At(d.lanceTargetNode));
            const Vector3D rider = picador->GetRiderObject()->GetWorldPosition();
            const Vector3D aim = At(withers);
            const float ax = tip.x - rider.x, az = tip.z - rider.z;
            const float bx = aim.x - rider.x, bz = aim.z - rider.z;
            const float swing = std::atan2(ax * bz - az * bx, ax * bx + az * bz);
            if (tiltedDown < 4) {
                hold({kTiltDown});
                ++tiltedDown;
            } else if (i % 2 == 1) {
                hold({});  // taps
            } else if (std::fabs(swing) > 0.05f) {
                hold({swing > 0 ? kRight : kLeft});
            } else if (std::fabs(tip.y - aim.y) > 0.1f) {
                hold({tip.y > aim.y ? kTiltDown : kTiltUp});
            } else {
                hold({});
            }
        } else if (state == "Picking") {
            ++picking;
            hold(i % 20 < 5 ? std::set<std::string>{kPush} : std::set<std::string>{});
        } else if (state == "NoMove" || state == "Move" || state == "Cite") {
            const float angle = AngleTo(horse, b);
            if (citeFrames > 0) {
                hold({kCite});
                --citeFrames;
            } else if (angle < 0.2f) {
                hold({kLeft});
            } else if (angle > 0.9f) {
                hold({kRight});
            } else {
                hold({});
                citeFrames = 70;  // past the cite clip's call-off point
            }
        } else {
            hold({});
        }
        rig.Frame();
    }
    hold({});

    EXPECT_EQ(ear.heard, std::vector<std::uint32_t>{PICADOR_PICA_DONE});
    EXPECT_EQ(rig.fight->GetTercio1()->GetPicaCount(1), 1u);
    ASSERT_GT(aimFrames, 0);
    EXPECT_LT(lowestTip, tipAtAim - 0.1f) << "HOME tilts the lance down";
    EXPECT_GT(picking, 0);
    EXPECT_GE(seenAiming * 4, aimFrames * 3) << seenAiming << " of " << aimFrames << " aiming frames";
}

}  // namespace
