// The occlusion pass drawn by the generic OpenGL renderer into a headless
// pixel buffer: a wall hides a box behind it, and the box shows again when
// it moves in front of the wall or the wall moves beyond the map's far plane.
#include "engine/render/j4OcclusionMap.h"

#include <gtest/gtest.h>

#include "engine/core/j4Transform.h"
#include "engine/render/j4GLRenderer.h"
#include "testkit/HeadlessGL.h"
#include "VisibilityFixture.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// A square facing the camera, x and y from -half to half at depth z, drawn
// in the coordinates of its transform.
class Square : public j4HierarchyBase {
public:
    void Render(j4Renderer* renderer, int, int) override
    {
        positions_[0] = {-half, -half, z};
        positions_[1] = {half, -half, z};
        positions_[2] = {-half, half, z};
        positions_[3] = {half, half, z};
        renderer->SetPositions(positions_, 4);
        renderer->SetNormals(nullptr);
        renderer->SetColors(colors_);
        renderer->SetIndices(indices_, 6);
        renderer->ApplyModelView();
        renderer->DrawIndexedMesh(PrimitiveTriangleList);
    }
    float half = 1;
    float z = -5;

protected:
    ~Square() override = default;

private:
    Vector3D positions_[4] = {};
    Vector4D colors_[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    uint32_t indices_[6] = {0, 1, 2, 2, 1, 3};
};

class j4OcclusionMapGLTest : public visibility::VisibilityTest {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        VisibilityTest::SetUp();
        ASSERT_TRUE(surface_.Ok());
        plat::GLDrawable drawable = surface_.Drawable();
        plat::WindowId window = plat::WindowId::None;
        ASSERT_EQ(renderer_.Init(&drawable, &window, kSize, kSize, 32, 24, 8, 1, false), RenderOk);
        renderer_.SetDepthTest(DepthBufferZ, CompareLequal, true);
        renderer_.SetCullMode(CullNone);

        scene_ = Counted<visibility::Scene>(new visibility::Scene);
        scene_->BindAttributeTable();
        camera_ = testkit::AddNode(*scene_, NewNode<j4Camera>("camera"));
        camera_->SetHorizontalFOV(90);
        camera_->SetAspectRatio(1);
        camera_->ZNear = -1;
        camera_->ZFar = -100;  // the map sees 20 deep
        scene_->camera = camera_;
        wall_ = Add("wall", 5, -5);
        box_ = Add("box", 1, -10);
        map_ = Counted<j4OcclusionMap>(new j4OcclusionMap(scene_.get(), 64, 64, true));
    }

    // A transform around a square of the given half size at depth z.
    j4Transform* Add(const char* name, float half, float z)
    {
        j4Transform* t = testkit::AddNode(*scene_, NewNode<j4Transform>(name));
        Counted<Square> square(new Square);
        t->AddChild(square.get());
        scene_->AddChild(t);
        Place(t, half, z);
        return t;
    }

    // Moves the square and its transform's box (one unit deep behind it).
    static void Place(j4Transform* t, float half, float z)
    {
        auto* square = static_cast<Square*>(t->GetChild(0));
        square->half = half;
        square->z = z;
        t->BoundingBoxMin = {-half, -half, z - 1};
        t->BoundingBoxMax = {half, half, z};
        t->BoundingSphereCentroid = {0, 0, z - 0.5f};
        t->BoundingSphereRadius = 2 * half;
    }

    bool Pass() { return map_->Render(&renderer_, scene_->pChildListRoot); }

    testkit::HeadlessSurface surface_{kSize, kSize};
    j4GLRenderer renderer_;
    Counted<visibility::Scene> scene_;
    j4Camera* camera_ = nullptr;
    j4Transform* wall_ = nullptr;
    j4Transform* box_ = nullptr;
    Counted<j4OcclusionMap> map_;
};

TEST_F(j4OcclusionMapGLTest, AWallHidesABoxBehindItUntilTheBoxComesInFront)
{
    ASSERT_TRUE(Pass());
    // The wall fills the map at a quarter of the map's depth.
    const std::uint32_t centre = map_->Pixels()[32 * kSize + 32];
    EXPECT_EQ(centre & 0xFFFFu, 0xFFFFu);
    EXPECT_NEAR(static_cast<int>(centre >> 16 & 0xFFu), 64, 2);
    EXPECT_TRUE(box_->Occluded);
    EXPECT_FALSE(wall_->Occluded);  // its own face does not hide it
    EXPECT_EQ(box_->Visible, 1);

    Place(box_, 1, -3);
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(box_->Occluded);
    EXPECT_FALSE(wall_->Occluded);  // the box covers only part of it
}

TEST_F(j4OcclusionMapGLTest, GeometryBeyondAFifthOfTheFarDistanceHidesNothing)
{
    Place(wall_, 50, -30);
    Place(box_, 1, -40);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(map_->Pixels()[32 * kSize + 32] & 0xFFFFu, 0u);  // nothing drawn
    EXPECT_FALSE(box_->Occluded);

    // A wall near enough, but beside the box, leaves it visible too.
    Place(wall_, 5, -5);
    wall_->WorldTransformMatrix = Matrix4D::MakeTranslation(20, 0, 0);
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(box_->Occluded);
}

}  // namespace
