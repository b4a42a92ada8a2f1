// The picador's actions on bare nodes: the cite zone, the bull's zone, the
// bull's push and the lance tip.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/GPicadorActions.h"
#include "game/torero/GPicadorData.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

struct Rig {
    Rig() {
        data.mainNode = main.get();
        data.bullNode = bull.get();
    }
    GPicadorData data;
    Counted<j4Transform> main = NewNode<j4Transform>("Picador_Main");
    Counted<j4Transform> bull = NewNode<j4Transform>("Bull");
};

TEST(GPicadorActions, CiteZoneAndBullZone) {
    struct Case {
        float x, z;
        bool inCite;
        int zone;
    };
    // Without a barrier the picador counts as close to it: every cite is in.
    // With one far away only the angle and the bull's distance decide.
    const Case cases[] = {
        {0.0f, 5.0f, true, 0},     // 5 ahead: close enough whatever the side
        {12.0f, 0.0f, false, 1},   // positive-X side, beyond 9
        {-12.0f, 0.0f, false, 1},  // negative-X side but square: past 1.178
        {-12.0f, 12.0f, true, 0},  // negative-X side at π/4
        {0.0f, -12.0f, false, 2},  // behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.z);
        Rig rig;
        GPicadorActions actions;
        rig.bull->SetTranslate(Vector3D{c.x, 0.0f, c.z});
        EXPECT_TRUE(actions.DoAction(rig.data));  // no barrier: always close
        EXPECT_EQ(rig.data.bullClose, 1);
        EXPECT_EQ(GPicadorActions::GetBullZone(rig.data), c.zone);
    }
    // The bull exactly at 3π/8 from the forward axis is in the medium zone.
    Rig rig;
    const float a = 1.1780972f;
    rig.bull->SetTranslate(Vector3D{20.0f * std::sin(a), 0.0f, 20.0f * std::cos(a)});
    EXPECT_EQ(GPicadorActions::GetBullZone(rig.data), 1);
}

TEST(GPicadorActions, PushMovesAndTurnsByZone) {
    struct Case {
        int zone;
        Vector3D translate;
        float turn;
    };
    const float deg20 = 0.34906587f;
    for (const Case& c : {Case{0, {1.5f, 0, 0.5f}, deg20}, Case{1, {1.5f, 0, 0}, 0.0f},
                          Case{2, {1.5f, 0, 0.5f}, -deg20}, Case{5, {0, 0, 0}, 0.0f}}) {
        SCOPED_TRACE(c.zone);
        Rig rig;
        rig.data.bullZone = c.zone;
        GPicadorActions::Push(rig.data, 1.5f, 9.0f, 0.5f);
        EXPECT_FLOAT_EQ(rig.main->Translate.x, c.translate.x);
        EXPECT_FLOAT_EQ(rig.main->Translate.y, 0.0f);
        EXPECT_FLOAT_EQ(rig.main->Translate.z, c.translate.z);
        EXPECT_FLOAT_EQ(rig.main->Rotate.y, c.turn);
    }
}

TEST(GPicadorActions, LanceTipModeChangesOnlyOnAChange) {
    Rig rig;
    auto tip = NewNode<j4Transform>("Puya");
    GJ4ObjBase object(tip.get());
    rig.data.lanceTip = &object;
    tip->SetTranslate(Vector3D{4.0f, 4.0f, 4.0f});
    GPicadorActions::SetLanceTipMode(rig.data, 1);  // already 1: untouched
    EXPECT_FLOAT_EQ(tip->Translate.x, 4.0f);
    // Aiming pushes the point out along its own Y axis, here turned onto the
    // pole's Z, even before the graph has ever worked out its local matrix.
    tip->SetRotate(Vector3D{1.5707964f, 0.0f, 0.0f});
    GPicadorActions::SetLanceTipMode(rig.data, 0);
    EXPECT_EQ(rig.data.lanceTipMode, 0);
    EXPECT_NEAR(tip->Translate.y, 0.0f, 1e-3f);
    EXPECT_NEAR(tip->Translate.z, 0.75f, 1e-3f);
    GPicadorActions::SetLanceTipMode(rig.data, 1);
    EXPECT_FLOAT_EQ(tip->Translate.x, 0.0f);
    EXPECT_FLOAT_EQ(tip->Translate.z, 0.0f);
}

TEST(GPicadorActions, ResultIsSentOnceAndOnlyWhenPrepared) {
    Rig rig;
    GPicadorActions::SendResult(rig.data, true);  // nothing pending: nothing
    GPicadorActions::PrepareResult(rig.data);
    GPicadorActions::SetResultTime(rig.data, 2.3456f);
    EXPECT_EQ(rig.data.pendingResult->value, 2345);
    GPicadorActions::SetResultTime(rig.data, std::nanf(""));
    EXPECT_EQ(rig.data.pendingResult->value, 0);
    GPicadorActions::SendResult(rig.data, true);
    EXPECT_EQ(rig.data.pendingResult, nullptr);
}


// A barrier wall in the plane x = 20, facing the ring's centre.
Counted<j4Transform> WallAtX20(Counted<j4Mesh>& mesh) {
    auto wall = NewNode<j4Transform>("Barreras_Collision");
    mesh = NewNode<j4Mesh>("WallShape");
    mesh->Allocate(4, 0);
    const Vector3D corners[4] = {{20, 0, -40}, {20, 0, 40}, {20, 2, -40}, {20, 2, 40}};
    mesh->SetVertexPositions(corners, 4);
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(6, 0);
    const std::uint32_t triangles[6] = {0, 1, 2, 1, 3, 2};
    mesh->SetIndexList(triangles, 0, 6);
    mesh->ComputeBounds();
    wall->AppendChild(mesh.get());
    // World matrices and boxes, as the scene's update leaves them.
    j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    wall->UpdateWorldTransform(Matrix4D::Identity, box, true);
    return wall;
}

TEST(GPicadorActions, CiteZoneWithTheBarrierFarAndNear) {
    struct Case {
        float picadorX;
        float bullX, bullZ;  // from the picador, who faces +z
        bool inCite;
        std::uint8_t close;
    };
    const Case cases[] = {
        {5.0f, 12.0f, 3.0f, false, 0},                                      // positive-X side, beyond 9
        {5.0f, -12.0f * std::sin(0.5f), 12.0f * std::cos(0.5f), true, 0},  // negative-X side at 0.5
        {5.0f, -4.0f, 3.0f, true, 1},                                       // within 9
        {18.5f, 12.0f, 3.0f, true, 1},                                      // the barrier within 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picadorX * 100 + c.bullX);
        Rig rig;
        Counted<j4Mesh> mesh;
        auto wall = WallAtX20(mesh);
        rig.data.barrierNode = wall.get();
        rig.main->SetTranslate(Vector3D{c.picadorX, 0.0f, 0.0f});
        rig.bull->SetTranslate(Vector3D{c.picadorX + c.bullX, 0.0f, c.bullZ});
        GPicadorActions actions;
        EXPECT_EQ(actions.DoAction(rig.data), c.inCite);
        EXPECT_EQ(rig.data.bullClose, c.close);
        wall->RemoveChild(mesh.get());
    }
    // Measured to where the way out crosses the wall, whole units.
    Rig rig;
    Counted<j4Mesh> mesh;
    auto wall = WallAtX20(mesh);
    rig.data.barrierNode = wall.get();
    rig.main->SetTranslate(Vector3D{5.0f, 0.0f, 0.0f});
    EXPECT_EQ(GPicadorActions::DistanceToBarrier(rig.data), 15.0f);
    GPicadorActions::CheckNearBarrier(rig.data);
    EXPECT_EQ(rig.data.nearBarrier, 0);
    rig.main->SetTranslate(Vector3D{15.0f, 0.0f, 0.0f});
    GPicadorActions::CheckNearBarrier(rig.data);
    EXPECT_EQ(rig.data.nearBarrier, 1);
    wall->RemoveChild(mesh.get());
}

}  // namespace
