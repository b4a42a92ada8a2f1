/*
 * Checks how a camera derives its view extents and bounds, and what it passes to a renderer.
 * Fields of view and aspect ratio feed the extents, either through setters or through an attribute
 * picked up at the next SetTime. World updates come down from a parent transform and must leave
 * the camera's axes at unit length. A recording renderer captures what Apply sends, and a graph
 * edited as text shows that a texture reference survives reading and cloning by its id.
 */
#include "engine/core/j4Camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/GraphBuilder.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// Degrees to radians in double precision, so the expected tangents are more exact than the floats
// they are compared with.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Type tests (IsA) need the registry's signatures.
class j4CameraTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }
};

TEST_F(j4CameraTest, FieldsOfViewSetTheExtents)
{
    Counted<j4Camera> camera = NewNode<j4Camera>("cam");
    EXPECT_EQ(camera->XMin, 1.0f);  // as constructed, until the first change

    camera->SetHorizontalFOV(90.0f);
    EXPECT_FLOAT_EQ(camera->VerticalFOV, 90.0f);
    // The extents are tangents of half the angle: tan(45 degrees) is 1 for a field of view of 90.
    EXPECT_NEAR(camera->XMax, 1.0f, 1e-6);
    EXPECT_NEAR(camera->YMax, 1.0f, 1e-6);
    EXPECT_NEAR(camera->XMin, -1.0f, 1e-6);

    camera->SetAspectRatio(2.0f);
    // The aspect divides the angle, not the tangent: 90 / 2 is 45 degrees, so YMax is tan(22.5
    // degrees), about 0.414. Dividing XMax by the aspect would give 0.5 instead.
    EXPECT_FLOAT_EQ(camera->VerticalFOV, 45.0f);
    EXPECT_NEAR(camera->YMax, std::tan(22.5 * kDegree), 1e-6);
    EXPECT_NEAR(camera->YMin, -std::tan(22.5 * kDegree), 1e-6);

    // A connected or scripted field of view takes effect at the next time.
    ASSERT_TRUE(camera->SetFloatAttribute(camera->FindAttribute("HorizontalFOV"), 60.0f));
    // Writing the attribute does not go through SetHorizontalFOV, so the derived values are worked
    // out here: 60 / 2 gives 30 degrees.
    camera->SetTime(0.0f);
    EXPECT_FLOAT_EQ(camera->VerticalFOV, 30.0f);
    EXPECT_NEAR(camera->XMax, std::tan(30.0 * kDegree), 1e-6);

    // No vertical field of view comes from an aspect of 0: the last one stays.
    camera->SetAspectRatio(0.0f);
    EXPECT_FLOAT_EQ(camera->VerticalFOV, 30.0f);
    // Dividing by the zero aspect would otherwise spread infinity into the extents.
    EXPECT_TRUE(std::isfinite(camera->YMax));
}

TEST_F(j4CameraTest, TheFarExtentBoundsTheCamera)
{
    // Either sign must end as the same negative ZFar, while the bounds use its size.
    for (const float far : {-500.0f, 500.0f}) {
        Counted<j4Camera> camera = NewNode<j4Camera>("cam");
        camera->SetFarExtent(far);
        EXPECT_EQ(camera->ZFar, -500.0f);
        EXPECT_EQ(camera->BoundingBoxMin.x, -500.0f);
        EXPECT_EQ(camera->BoundingBoxMax.z, 500.0f);
        // The sphere reaches the corners of the cube of half side 500, at 500 * sqrt(3), about
        // 866.
        EXPECT_NEAR(camera->BoundingSphereRadius, 500.0f * std::sqrt(3.0f), 1e-2);
    }
}

TEST_F(j4CameraTest, TheWorldMatrixDropsTheParentsScale)
{
    Counted<j4Transform> parent = NewNode<j4Transform>("parent");
    Counted<j4Camera> camera = NewNode<j4Camera>("cam");
    parent->AddChild(camera.get());
    parent->SetTranslate({1, 2, 3});
    // Three different scales, so that an axis which keeps its scale shows up with a length of 2, 3
    // or 4.
    parent->SetScale({2, 3, 4});
    parent->SetRotate({0.0f, 0.7f, 0.0f});
    camera->ZFar = 40.0f;  // the stored far distance is kept as it is
    parent->SetTime(0.0f);
    // Inverted bounds stand for an empty box, ready to be widened by whatever the update adds.
    j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    parent->UpdateWorldTransform(Matrix4D::Identity, bounds, false);

    const Matrix4D& m = camera->WorldTransformMatrix;
    for (int column = 0; column < 3; ++column) {
        // Axes are stored as consecutive groups of four floats, with the translation starting at
        // m[12].
        const float* axis = &m.m[column * 4];
        EXPECT_NEAR(std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]), 1.0f, 1e-6);
    }
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    // Unlike SetFarExtent, assigning the field keeps the positive sign, and the update must not
    // normalise it.
    EXPECT_EQ(camera->ZFar, 40.0f);
    EXPECT_EQ(camera->BoundingBoxMax.y, 40.0f);
    EXPECT_EQ(camera->BoundingSphereCentroid.x, 0.0f);
    // The camera adds nothing to its parent's box.
    EXPECT_EQ(parent->BoundingBoxMin.x, 1e9f);
}

TEST_F(j4CameraTest, ApplyHandsProjectionViewAndMaskToTheRenderer)
{
    Counted<j4Camera> camera = NewNode<j4Camera>("cam");
    camera->SetHorizontalFOV(80.0f);
    camera->SetAspectRatio(1.6f);
    camera->ZNear = 0.5f;
    camera->ZFar = 250.0f;
    camera->CameraRenderMask = 0x30;
    camera->WorldTransformMatrix = Matrix4D::MakeTranslation(0, 0, 10);

    testkit::RecordingRenderer renderer;
    camera->Apply(&renderer);
    // The whole list is compared, so an extra recorded call or a changed order fails as well.
    EXPECT_EQ(renderer.Ops(), (std::vector<std::string>{"SetPerspective", "SetCameraMatrix", "SetRenderMask"}));
    // The vertical field of view is the horizontal one over the aspect.
    EXPECT_EQ(renderer.Last("SetPerspective")->args, (std::vector<double>{80.0f, 50.0f, 0.5f, 250.0f}));
    float nearZ = 0, farZ = 0;
    renderer.GetClipDistances(&nearZ, &farZ);
    // SetPerspective took positive distances, but the renderer reports them as negative positions
    // along the view axis.
    EXPECT_EQ(nearZ, -0.5f);
    EXPECT_EQ(farZ, -250.0f);
    Matrix4D view;
    renderer.GetViewMatrix(&view);
    // The view matrix is the inverse of the camera's world matrix, so a camera at z 10 shifts the
    // world by -10.
    EXPECT_EQ(view.m[14], -10.0f);
    EXPECT_EQ(renderer.GetRenderMask(), 0x30u);
}

TEST_F(j4CameraTest, AFilterTextureIsReadAsTheIdItNames)
{
    Counted<j4Graph> graph = testkit::BuildCameraRig();
    const std::string text = testkit::GraphAsText(*graph);
    std::string named = text;
    const std::string from = "FilterTexture NULL";
    // If the text is not found, find returns npos and replace throws, so the test cannot go on
    // with an unchanged graph.
    named.replace(named.find(from), from.size(), "FilterTexture sandTexture");

    j4TextGraphReader reader;
    reader.OpenText(named);
    Counted<j4Graph> read = NewNode<j4Graph>();
    ASSERT_TRUE(read->ReadGraph(&reader, 0));
    // The cast is unchecked and relies on rigCamera being a camera; the null check covers a
    // missing node only.
    auto* camera = static_cast<j4Camera*>(read->FindNode(NameToID("rigCamera")));
    ASSERT_NE(camera, nullptr);
    // An id without a matching node is kept instead of being reset, which lets the name survive
    // although nothing can be bound to it.
    EXPECT_FALSE(camera->FilterTexture.IsResolved());  // no texture in the graph
    EXPECT_EQ(camera->FilterTexture.GetID(), NameToID("sandTexture"));

    Counted<j4Camera> copy(static_cast<j4Camera*>(camera->Clone(nullptr)));
    // Cloning has to carry the id itself, since there is no texture pointer to copy.
    EXPECT_EQ(copy->FilterTexture.GetID(), NameToID("sandTexture"));
    EXPECT_FALSE(copy->Active);
}

}  // namespace
