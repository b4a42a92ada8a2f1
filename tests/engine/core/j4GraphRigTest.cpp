// The camera rig fixture (a transform with a camera child and a curve driving
// its TranslateX) as a hand-written text graph file: evaluated, and through
// every file form.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/GraphBuilder.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;

// Written by hand in the text form, nodes in the order transform, camera,
// curve: the curve comes after the transform that reads it.
const char kRigFile[] = R"(ACTIVE_CAMERA 9 rigCamera
GRAPH_NODES 3
begin_section_BASE_ATTRIBUTES
  NodeType 11 j4Transform
  NodeID 2849424575
  NodeName 3 rig
  StartTime 0.000000000000
  EndTime 0.000000000000
end_section
begin_section_HIERARCHY_BASE_ATTRIBUTES
  BoundingBoxMin 0.000000000000, 0.000000000000, 0.000000000000
  BoundingBoxMax 0.000000000000, 0.000000000000, 0.000000000000
  BoundingSphereCentroid 0.000000000000, 0.000000000000, 0.000000000000
  BoundingSphereRadius 0.000000000000
  RenderMask 4294967295
  Visible 1
end_section
begin_section_TRANSLATE_ATTRIBUTES
  Translate 0.000000000000, 0.000000000000, 0.000000000000
  Rotate 0.000000000000, 0.000000000000, 0.000000000000
  Scale 1.000000000000, 1.000000000000, 1.000000000000
  Quaternion 0.000000000000, 0.000000000000, 0.000000000000, 1.000000000000
  RotateType Angle
  RotateOrder XYZ
  InheritsTransform True
  GenerateShadowMap False
end_section
begin_section_BASE_ATTRIBUTES
  NodeType 8 j4Camera
  NodeID 3351740485
  NodeName 9 rigCamera
  StartTime 0.000000000000
  EndTime 0.000000000000
end_section
begin_section_HIERARCHY_BASE_ATTRIBUTES
  BoundingBoxMin 0.000000000000, 0.000000000000, 0.000000000000
  BoundingBoxMax 0.000000000000, 0.000000000000, 0.000000000000
  BoundingSphereCentroid 0.000000000000, 0.000000000000, 0.000000000000
  BoundingSphereRadius 0.000000000000
  RenderMask 4294967295
  Visible 1
end_section
begin_section_CAMERA_ATTRIBUTES
  HorizontalFOV 60.000000000000
  VerticalFOV 45.000000000000
  AspectRatio 1.333333373070
  XMin -0.577350258827
  XMax 0.577350258827
  YMin -0.414213567972
  YMax 0.414213567972
  ZNear 0.100000001490
  ZFar 500.000000000000
  FilterTexture NULL
end_section
begin_section_BASE_ATTRIBUTES
  NodeType 16 j4AnimationCurve
  NodeID 1591698404
  NodeName 8 rigCurve
  StartTime 0.000000000000
  EndTime 0.000000000000
end_section
begin_section_ANIMATION_CURVE_ATTRIBUTES
  NumberKeys 2
  KeyTime
  0.000000000000
  1.000000000000
  KeyValue
  0.000000000000
  10.000000000000
  InTangentSlope
  10.000000000000
  10.000000000000
  OutTangentSlope
  10.000000000000
  10.000000000000
  PreInfinityWrap Constant
  PostInfinityWrap Constant
  UseCurrentTime True
  DoInterpolate True
end_section
HIERARCHY_LINKS 2
Parent rig
Child rigCamera
Parent NULL
Child rig
CONNECTIONS 1
InputNode rigCurve
InputAttributeID 9
InputIndex 0
OutputNode rig
OutputAttributeID 15
OutputIndex 0
AttributeType Float
ConversionFactor 1.000000000000
)";

class RigFile : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }

    // The rig read from the hand-written text.
    static Counted<j4Graph> ReadRig()
    {
        j4TextGraphReader reader;
        reader.OpenText(kRigFile);
        Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
        EXPECT_TRUE(graph->ReadGraph(&reader, 0));
        return graph;
    }

    // Written in the form of extension and read back.
    Counted<j4Graph> Cycle(j4Graph& graph, const std::string& extension)
    {
        const std::string path = dir_.File("rig" + std::to_string(++files_) + extension);
        EXPECT_TRUE(testkit::SaveGraph(graph, path)) << path;
        Counted<j4Graph> back = testkit::LoadGraph(path);
        EXPECT_TRUE(back) << path;
        return back ? back : testkit::NewNode<j4Graph>();
    }

    testkit::TempDir dir_;
    int files_ = 0;
};

TEST_F(RigFile, TheCurveMovesTheTransformAndItsCamera)
{
    Counted<j4Graph> graph = ReadRig();
    ASSERT_EQ(graph->GetNodeCount(), 3);
    EXPECT_STREQ(graph->ActiveCameraName.Text(), "rigCamera");
    auto* rig = static_cast<j4Transform*>(graph->FindNode(NameToID("rig")));
    auto* camera = static_cast<j4Camera*>(graph->FindNode(NameToID("rigCamera")));
    ASSERT_TRUE(rig && camera);
    EXPECT_EQ(rig->GetChild(0), camera);
    EXPECT_EQ(graph->GetChild(0), rig);

    // The first clock time only starts the graph's clock: graph time 0.5.
    graph->SetTime(1.0f);
    graph->SetTime(1.5f);
    EXPECT_FLOAT_EQ(graph->CurrentTime, 0.5f);
    EXPECT_FLOAT_EQ(rig->Translate.x, 5.0f);

    j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    graph->UpdateWorldTransform(Matrix4D::Identity, bounds, false);
    EXPECT_FLOAT_EQ(rig->WorldTransformMatrix.m[12], 5.0f);
    EXPECT_FLOAT_EQ(camera->WorldTransformMatrix.m[12], 5.0f);
    EXPECT_FLOAT_EQ(camera->BoundingBoxMax.x, 500.0f);  // the far distance

    // Viewed through the rig's camera.
    testkit::RecordingRenderer renderer;
    camera->CameraRenderMask = 4;
    camera->Apply(&renderer);
    EXPECT_EQ(renderer.Ops(), (std::vector<std::string>{"SetPerspective", "SetCameraMatrix", "SetRenderMask"}));
    EXPECT_EQ(renderer.Last("SetPerspective")->args, (std::vector<double>{60.0f, 45.0f, 0.1f, 500.0f}));
    EXPECT_EQ(renderer.Last("SetRenderMask")->args, std::vector<double>{4});
    Matrix4D view;
    renderer.GetViewMatrix(&view);
    EXPECT_FLOAT_EQ(view.m[12], -5.0f);
}

TEST_F(RigFile, EveryFormReadsBackTheSameGraph)
{
    Counted<j4Graph> graph = ReadRig();
    // Reading puts each node first in the list, so one read and write
    // reverses the order of the records; two give the file back.
    for (const char* extension : {".zna", ".znb", ".grf"}) {
        Counted<j4Graph> once = Cycle(*graph, extension);
        EXPECT_EQ(testkit::GraphAsText(*once), kRigFile) << extension;
    }
    Counted<j4Graph> twice = Cycle(*Cycle(*graph, ".zna"), ".zna");
    const std::string path = dir_.File("twice.zna");
    ASSERT_TRUE(testkit::SaveGraph(*Cycle(*twice, ".zna"), path));
    EXPECT_EQ(testkit::ReadBytes(path), kRigFile);
}

TEST_F(RigFile, TheBuiltRigMatchesTheFile)
{
    Counted<j4Graph> built = testkit::BuildCameraRig();
    auto* camera = static_cast<j4Camera*>(built->FindNode(NameToID("rigCamera")));
    camera->SetHorizontalFOV(60.0f);
    camera->SetAspectRatio(60.0f / 45.0f);
    camera->ZNear = 0.1f;
    camera->ZFar = 500.0f;
    // The builder adds the curve last: as read, it is first in the list.
    Counted<j4Graph> read = ReadRig();
    EXPECT_EQ(testkit::GraphAsText(*built), testkit::GraphAsText(*read));
}

}  // namespace
