// The figures seen from the fight cameras that follow the torero and the
// picador, at the start of the first tercio with the bull out of its pen:
// the bull and the torero each project inside the 640 x 480 view and cover a
// few hundred pixels, worked out from the loaded scene's meshes, their world
// matrices and the viewport's camera. (The bull's own view looks where the
// bull looks, and the picador's camera aims at the picador, so neither need
// hold the torero.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/j4Camera.h"
#include "engine/render/j4Mesh.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GCorridaRules.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/ActorsInView.h"
#include "testkit/CorridaRig.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kGameViewport = 2;

// The pixels a figure's drawn meshes cover in the camera's view, occlusion
// left aside.
class Coverage {
public:
    explicit Coverage(const j4Camera& camera)
        : view_(Matrix4D::Inverse(camera.WorldTransformMatrix)),
          tanX_(std::tan(camera.HorizontalFOV * 3.14159265f / 360)),
          tanY_(std::tan(camera.VerticalFOV * 3.14159265f / 360)),
          near_(std::fabs(camera.ZNear)),
          covered_(static_cast<std::size_t>(kWidth) * kHeight, 0)
    {
    }

    void Add(j4HierarchyBase* node)
    {
        if (node == nullptr || node->Visible == 0) {
            return;
        }
        if (node->IsA(j4TypeMesh)) {
            AddMesh(*static_cast<j4Mesh*>(node));
        }
        for (int i = 0; i < node->GetChildCount(); ++i) {
            Add(node->GetChild(i));
        }
    }
    int Pixels() const { return static_cast<int>(std::count(covered_.begin(), covered_.end(), 1)); }

private:
    struct Point {
        float x, y;
        bool inFront;
    };
    Point Project(const Matrix4D& world, Vector3D p) const
    {
        const Vector3D q = Matrix4D::TransformPoint(view_, Matrix4D::TransformPoint(world, p));
        if (-q.z <= near_) {
            return {0, 0, false};
        }
        const float x = q.x / -q.z / tanX_, y = q.y / -q.z / tanY_;
        return {(x + 1) * 0.5f * kWidth, (1 - y) * 0.5f * kHeight, true};
    }
    void AddMesh(j4Mesh& mesh)
    {
        for (const std::vector<std::uint32_t>& list : mesh.IndexLists) {
            for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
                const Point a = Project(mesh.WorldTransformMatrix, mesh.Positions[list[t]]);
                const Point b = Project(mesh.WorldTransformMatrix, mesh.Positions[list[t + 1]]);
                const Point c = Project(mesh.WorldTransformMatrix, mesh.Positions[list[t + 2]]);
                if (a.inFront && b.inFront && c.inFront) {
                    Fill(a, b, c);
                }
            }
        }
    }
    // Every pixel whose centre lies inside the triangle, either winding.
    void Fill(Point a, Point b, Point c)
    {
        const auto edge = [](Point p, Point q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(kWidth - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(kHeight - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float e0 = edge(a, b, px, py), e1 = edge(b, c, px, py), e2 = edge(c, a, px, py);
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
                    covered_[static_cast<std::size_t>(y) * kWidth + x] = 1;
                }
            }
        }
    }

    Matrix4D view_;
    float tanX_, tanY_, near_;
    std::vector<std::uint8_t> covered_;
};

TEST(FiguresInView, TheBullAndTheToreroFillPartOfEveryFightCameraAfterTheBullIsOut)
{
    testkit::CorridaRig::Options options;
    options.realActors = true;
    // A one-minute first tercio: the bull leaves its pen at 3.3 s and the
    // fight camera takes over at 9.9 s.
    options.ini = "[GENERAL]\nCHEATCODELEVEL=0\nTIME_TERCIO1=1\nTIME_TERCIO2=1\nTIME_TERCIO3=1\n";
    testkit::CorridaRig rig(options);
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    ASSERT_TRUE(rig.RunUntilState(corrida::kStateTercio1, 5000));
    for (int i = 0; i < 12 * 60; ++i) {  // 12 s: 20 % of the tercio
        ASSERT_TRUE(rig.Frame());
    }
    GJ4Viewport* viewport = rig.ViewportAt(kGameViewport);
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(viewport->scene, nullptr);
    const auto figure = [&](const char* name) {
        j4Base* node = viewport->scene->FindNode(name);
        return node != nullptr && node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
    };
    j4HierarchyBase* bull = figure("Bull");
    j4HierarchyBase* torero = figure("Matador");
    ASSERT_NE(bull, nullptr);
    ASSERT_NE(torero, nullptr);

    struct Camera {
        const char* what;
        int mode;  // the fight's camera mode
        bool holdsTheTorero;
    };
    for (const Camera& camera : {Camera{"torero's camera", 1, true}, Camera{"picador's camera", 2, false}}) {
        ASSERT_TRUE(rig.fight->SetCameraMode(camera.mode, 3));
        for (int i = 0; i < 3 * 60; ++i) {  // the follower settles
            ASSERT_TRUE(rig.Frame());
        }
        j4Camera* view = testkit::ViewportCamera(*viewport);
        ASSERT_NE(view, nullptr);
        for (j4HierarchyBase* who : {bull, torero}) {
            if (who == torero && !camera.holdsTheTorero) {
                continue;
            }
            Coverage coverage(*view);
            coverage.Add(who);
            EXPECT_GE(coverage.Pixels(), 300) << camera.what << ": " << (who == bull ? "the bull" : "the torero");
        }
    }
}

}  // namespace
