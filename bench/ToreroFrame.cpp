// A capote-tercio frame of the torero (frame step, neck return, the cloth
// following him and trailing his hands) against the same steps on plain
// structs: what the model, the controller and the scene nodes cost.
#include <cmath>

#include "Ratio.h"
#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "gamedata/Families.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"
#include "testkit/FakeClock.h"
#include "testkit/TempDir.h"

namespace {

void ToreroFrame(benchmark::State& state)
{
    testkit::TempDir dir;
    gamedata::Options options;
    gamedata::DataSink sink(dir.Path(), options);
    gamedata::BuildCameraGraph(sink);
    gamedata::BuildTorero(sink);
    gamedata::BuildCloths(sink);
    GJ4Scene scene;
    scene.SetFolder(dir.File("Data.txt").c_str());
    scene.LoadGraph("Misc\\MO_Camera.GRF");
    j4Graph* group = scene.LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
    j4Graph* capote = scene.LoadGroupGraph(gamedata::kCapoteFile, true, 0, "CAPOTE");
    testkit::FakeClock fake(1000);
    GW32BaseTime clock;
    DAvezod torero;
    if (!torero.Load(&scene, "RIREZI", group)) {
        state.SkipWithError("the torero did not load");
        return;
    }
    torero.ApplyParams(DAvezodParamTable{}, 0, 140);
    torero.SetClock(&clock);
    torero.SetTercio(2);
    torero.LoadTrastoInto(&scene, "CAPOTE", capote, 0);
    torero.Data().paseInProgress = 1;
    j4Transform* neck = torero.Data().neckObject->GetNode();
    std::uint32_t now = 1000;
    for (auto _ : state) {
        now += 16;
        fake.Set(now);
        neck->SetRotate({0.0f, 0.01f, 0.0f});
        torero.Data().neckReturning = 1;
        torero.Update();
    }
    benchmark::DoNotOptimize(neck->Rotate);
}
BENCHMARK(ToreroFrame);

// The same work on plain values: a frame step, the neck stepped to rest,
// the cloth's matrix from the root's translate and heading, the hands' world
// positions under it, and the locator stepped toward the middle of the hands
// and written back in its parent's space.
struct PlainTorero {
    Vector3D root{1, 0, 2}, rootRotate{0, 0.3f, 0};
    Vector3D neck{0, 0.01f, 0};
    Matrix4D cloth = Matrix4D::Identity;
    Matrix4D locatorParent = Matrix4D::Identity;
    Vector3D locator{1, 0, 2};
    Vector3D left{-0.5f, 1.1f, 0.35f}, right{0.5f, 1.1f, 0.35f};
    float step = 0, speed = 1.0f, locatorSpeed = 1.4f, offset = -0.12f;
};

Matrix4D Placement(const Vector3D& at, float heading)
{
    Matrix4D m = Matrix4D::Identity;
    const float c = std::cos(heading), s = std::sin(heading);
    m.m[0] = c;
    m.m[2] = -s;
    m.m[8] = s;
    m.m[10] = c;
    m.m[12] = at.x;
    m.m[13] = at.y;
    m.m[14] = at.z;
    return m;
}

void PlainFrame(benchmark::State& state)
{
    PlainTorero t;
    std::uint32_t last = 1000, now = 1000;
    for (auto _ : state) {
        now += 16;
        t.step = static_cast<float>(now - last) * 0.001f;
        last = now;
        t.neck = {0, 0.01f, 0};
        t.neck = StepTowardPoint(t.neck, Vector3D::Zero, t.speed, t.step);
        t.cloth = Placement(t.root, t.rootRotate.y);
        Vector3D l = Matrix4D::TransformPoint(t.cloth, t.left);
        Vector3D r = Matrix4D::TransformPoint(t.cloth, t.right);
        l.y = r.y = 0.0f;
        const Vector3D d = r - l;
        const Vector3D target = l + Vector3D::Normalize(d) * (Vector3D::Length(d) / 2.0f + t.offset);
        const Vector3D current = Matrix4D::TransformPoint(t.locatorParent, t.locator);
        const Vector3D next = StepTowardPoint(current, target, t.locatorSpeed, t.step);
        t.locator = Matrix4D::TransformPoint(Matrix4D::Inverse(t.locatorParent), next);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(PlainFrame);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {{"torero frame vs plain structs", "ToreroFrame", "PlainFrame"}});
}
