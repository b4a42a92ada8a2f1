// The rigid-body node: its file section in both forms and the bad files it
// refuses, a kinematic body following its animation, an Active curve
// handing the motion to the simulation, the node matrix from the simulated
// pose (scale, centre of mass), and the ownership of body and geometry.
#include "engine/motion/j4RBtransform.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4RBSimulator.h"
#include "testkit/MotionRig.h"
#include "testkit/RigidBodyScenes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;

// Axis i occupies elements 4i to 4i + 2. Rotation keeps lengths, so the result is the scale along
// that axis however the node is turned.
float ColumnLength(const Matrix4D& m, int i)
{
    return std::sqrt(m.m[4 * i] * m.m[4 * i] + m.m[4 * i + 1] * m.m[4 * i + 1] + m.m[4 * i + 2] * m.m[4 * i + 2]);
}

// The translation sits in elements 12 to 14.
Vector3D Origin(const Matrix4D& m) { return {m.m[12], m.m[13], m.m[14]}; }

// A graph of one box node "body" (and a field it names), lists built and
// references resolved.
Counted<j4Graph> OneBody(const std::function<void(j4RBtransform&, j4Graph&)>& setUp = {})
{
    // The box starts out kinematic, with mass 2. The callback runs before the lists are built and
    // references resolved, so nodes and connections it adds are included in both.
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
    Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    Counted<j4RBtransform> body = testkit::NewRigidBox("body", {0.5f, 1, 1.5f}, 2, {1, 2, 3}, false);
    graph->AddNode(body.get());
    graph->AppendChild(body.get());
    if (setUp) {
        setUp(*body, *graph);
        // NewRigidBox has already made a body from the node's earlier values; without making it
        // again the callback's changes to mass properties or centre would not reach it.
        body->MakeBody();  // as reading would
    }
    graph->RebuildLists();
    graph->ResolveConnections(graph.get());
    return graph;
}

// Borrowed from the graph and cast without a check, so it suits only graphs whose "body" node is a
// rigid-body node, as OneBody builds them.
j4RBtransform* Body(j4Graph& graph) { return static_cast<j4RBtransform*>(graph.FindNode(NameToID("body"))); }

TEST(j4RBtransform, SectionRoundTripsInTextAndBinary)
{
    const testkit::TempDir dir;
    Counted<j4Graph> built = OneBody([](j4RBtransform& body, j4Graph& graph) {
        Counted<j4Field> wind = testkit::NewNode<j4Field>("wind");
        graph.AddNode(wind.get());
        body.AddFieldConnection(wind.get());
        body.Elasticity = 0.25f;
        body.CenterOfMass = {0.5f, 0, -0.25f};
        // A unit quaternion: 0.36 + 0.64 = 1.
        body.InitialOrientation = {0, 0.6f, 0, 0.8f};
        body.InitialVelocity = {1, 0, 0};
        body.InitialSpin = {0, 2, 0};
        body.BodyScale = {2, 1, 0.5f};
        // Only m[3] is set and m[1] is left alone, so swapping rows and columns on the way through
        // a file would show.
        body.InertiaTensor.m[3] = 0.5f;  // not diagonal: the columns keep their order
        body.Active = true;
    });
    std::vector<std::string> texts;
    for (const char* name : {"body.zna", "body.znb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        ASSERT_TRUE(testkit::SaveGraph(*built, path));
        Counted<j4Graph> loaded = testkit::LoadGraph(path);
        ASSERT_TRUE(loaded);
        // Each loaded graph is turned into text, whichever form it was read from, so the two
        // strings can be compared directly at the end.
        texts.push_back(testkit::GraphAsText(*loaded));
        const j4RBtransform& body = *Body(*loaded);
        ASSERT_TRUE(body.Body && body.Geometry);
        // The node owns body and geometry, and the two point at each other. Loading has to restore
        // both links.
        EXPECT_EQ(body.Body->Geometry, body.Geometry.get());
        EXPECT_EQ(body.Geometry->Body, body.Body.get());
        EXPECT_EQ(body.Body->Mass, 2.0f);
        EXPECT_EQ(body.Body->InertiaBody.m[3], 0.5f);
        // Six sides of two triangles each.
        EXPECT_EQ(body.Geometry->FaceCount, 12);
        EXPECT_EQ(body.FieldConnections.size(), 1u);
        EXPECT_EQ(body.FieldConnections[0].Get(), loaded->FindNode(NameToID("wind")));
        EXPECT_EQ(body.BodyScale.z, 0.5f);
        EXPECT_EQ(body.InitialOrientation.y, 0.6f);
    }
    EXPECT_EQ(texts[0], texts[1]);
}

TEST(j4RBtransform, ReadTruncatesFaceIndicesAndRefusesBadMeshesAndNumbers)
{
    const testkit::TempDir dir;
    Counted<j4Graph> built = OneBody();
    const std::string path = dir.File("body.zna");
    ASSERT_TRUE(testkit::SaveGraph(*built, path));
    const std::string text = testkit::ReadBytes(path);
    // The first face is "0, 4, 6".
    const std::string firstFace = "0.000000000000, 4.000000000000, 6.000000000000";
    ASSERT_NE(text.find(firstFace), std::string::npos);
    struct Case {
        const char* what;
        std::string from, to;
        bool reads;
    };
    // The mesh has 8 vertices, so valid indices are 0 to 7. In the first case 2.9 must become 2,
    // where rounding would give 3. The last case includes the following FieldConnections line to
    // pick out the body's own Scale line from any other in the file.
    const Case cases[] = {
        {"index 2.9", firstFace, "0.000000000000, 4.000000000000, 2.900000000000", true},
        {"index past the vertices", firstFace, "0.000000000000, 8.000000000000, 6.000000000000", false},
        {"negative index", firstFace, "-1.000000000000, 4.000000000000, 6.000000000000", false},
        {"vertex count beyond the file", "MeshNumVertices 8", "MeshNumVertices 80000000", false},
        {"negative face count", "MeshNumFaces 12", "MeshNumFaces -1", false},
        {"mass not a number", "Mass 2.000000000000", "Mass nan", false},
        {"infinite scale", "  Scale 1.000000000000, 1.000000000000, 1.000000000000\n  FieldConnections",
         "  Scale inf, 1.000000000000, 1.000000000000\n  FieldConnections", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edited = text;
        const std::size_t at = edited.rfind(c.from);
        // If the file's wording changes, this stops the test instead of letting it load an
        // unedited file.
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, c.from.size(), c.to);
        const std::string editedPath = dir.File("edited.zna");
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the load. Binary mode leaves the line ends as they were read.
        std::ofstream(editedPath, std::ios::binary) << edited;
        Counted<j4Graph> loaded = testkit::LoadGraph(editedPath);
        EXPECT_EQ(static_cast<bool>(loaded), c.reads);
        if (loaded) {
            const j4RBGeometry& g = *Body(*loaded)->Geometry;
            // The third index of the first face, the one edited to 2.9. No other case gets this
            // far, as the rest must fail to load.
            EXPECT_EQ(g.Faces[2], 2);
            EXPECT_TRUE(g.IsConsistent());
        }
    }
}

TEST(j4RBtransform, AKinematicBodyFollowsItsAnimationWithItsVelocity)
{
    Counted<j4Graph> graph = OneBody([](j4RBtransform& body, j4Graph& g) {
        // A straight line x = 10 * t, so the node moves at 10 units per second.
        Counted<j4AnimationCurve> x = testkit::NewCurve("x", {{0, 0, 10, 10}, {1, 10, 10, 10}});
        g.AddNode(x.get());
        body.Connect(x.get(), testkit::kCurveCurrentValue, testkit::kTranslateX, 0, 0, 1);
        body.Rotate = {0, 0.5f, 0};
        // The offset lies along y, the axis the node is turned about, so it raises the centre
        // without shifting its x: at 0.3 s that is still 3.
        body.CenterOfMass = {0, 1, 0};
    });
    j4RBtransform& node = *Body(*graph);
    const j4RBBody& body = *node.Body;
    testkit::EvaluateFrame(*graph, 0.1f);
    // A copy is needed because body refers to the live object, which the next evaluation moves.
    // The velocity can then be checked against two positions: (3 - 1) / 0.2 = 10.
    const Vector3D first = body.Position;
    testkit::EvaluateFrame(*graph, 0.3f);
    // The centre of mass sits where the node's world matrix puts it.
    const Vector3D centre = Origin(node.WorldTransformMatrix) + Matrix3D::TransformVector(body.Rotation, {0, 1, 0});
    EXPECT_NEAR(body.Position.x, centre.x, 1e-5f);
    EXPECT_NEAR(body.Position.y, centre.y, 1e-5f);
    EXPECT_NEAR(body.Position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(body.Velocity.x, (body.Position.x - first.x) / 0.2f, 1e-3f);
    EXPECT_NEAR(body.Velocity.x, 10.0f, 1e-3f);
    EXPECT_NEAR(body.Velocity.y, 0.0f, 1e-5f);
    // Rotate is constant, so the pose turns by nothing between the evaluations.
    EXPECT_NEAR(Vector3D::Length(body.AngularVelocity), 0.0f, 1e-4f);
}

// A solver of one body under no field, 60 Hz.
Counted<j4Graph> SimulatedBody(const std::function<void(j4RBtransform&, j4Graph&)>& setUp)
{
    // The solver lists the body before OneBody resolves the graph, so its world contains it. The
    // caller's set-up runs last and may still change the body or add fields.
    return OneBody([&](j4RBtransform& body, j4Graph& graph) {
        Counted<j4RBsolver> solver = testkit::NewNode<j4RBsolver>("solver");
        solver->StepSize = 1.0f / 60.0f;
        solver->AddRigidBody(&body);
        graph.AddNode(solver.get());
        setUp(body, graph);
    });
}

TEST(j4RBtransform, ACurveSwitchingActiveOnHandsTheMotionOnWithItsVelocity)
{
    Counted<j4Graph> graph = SimulatedBody([](j4RBtransform& body, j4Graph& g) {
        Counted<j4AnimationCurve> x = testkit::NewCurve("x", {{0, 0, 10, 10}, {1, 10, 10, 10}});
        // Off up to 0.5 s and on from 0.51 s. At 60 Hz, frame 30 falls on 0.5 and is still
        // kinematic, while frame 31 at about 0.517 is the first simulated one.
        Counted<j4AnimationCurve> active =
            testkit::NewCurve("on", {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.51f, 1, 0, 0}, {5, 1, 0, 0}});
        g.AddNode(x.get());
        g.AddNode(active.get());
        body.Connect(x.get(), testkit::kCurveCurrentValue, testkit::kTranslateX, 0, 0, 1);
        body.Connect(active.get(), testkit::kCurveCurrentValue, j4RBtransform::kActiveAttribute, 0, 0, 1);
    });
    j4RBtransform& node = *Body(*graph);
    for (int frame = 0; frame <= 30; ++frame) {
        testkit::EvaluateFrame(*graph, frame / 60.0f);
    }
    EXPECT_FALSE(node.Active);
    EXPECT_NEAR(node.Body->Velocity.x, 10.0f, 1e-2f);
    for (int frame = 31; frame <= 60; ++frame) {
        testkit::EvaluateFrame(*graph, frame / 60.0f);
    }
    EXPECT_TRUE(node.Active);
    // Simulated from about 0.51 s with the animation's speed: where the
    // animation would be, give or take the frame it switched in.
    EXPECT_NEAR(node.Body->Velocity.x, 10.0f, 1e-2f);
    // One frame at speed 10 covers 10 / 60, about 0.17, which the tolerance of 0.2 just allows.
    EXPECT_NEAR(node.Body->Position.x, 10.0f, 0.2f);
    EXPECT_NEAR(Origin(node.WorldTransformMatrix).x, node.Body->Position.x, 1e-4f);
}

TEST(j4RBtransform, TheNodeMatrixCarriesScaleAndKeepsTheCentreOfMassWhereTheBodyIs)
{
    Counted<j4Graph> graph = SimulatedBody([](j4RBtransform& body, j4Graph& g) {
        Counted<j4Field> gravity = testkit::NewNode<j4Field>("gravity");
        gravity->FieldType = FieldGravity;
        gravity->Direction = {0, -1, 0};
        gravity->Magnitude = 9.81f;
        g.AddNode(gravity.get());
        body.AddFieldConnection(gravity.get());
        body.Active = true;
        body.BodyScale = {2, 2, 2};
        body.CenterOfMass = {0.5f, 0, 0};
    });
    j4RBtransform& node = *Body(*graph);
    testkit::EvaluateFrame(*graph, 0);
    // Not turning: axis columns of length 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ColumnLength(node.TransformMatrix, i), 2.0f, 1e-5f) << i;
    }
    node.InitialSpin = {0.3f, 1, 2};
    // InitialSpin is a setting of the node; the reset is what carries the new value into a body
    // that already exists.
    node.ResetToInitial();
    testkit::EvaluateFrame(*graph, 0);  // a start-over: nothing else runs
    for (int frame = 1; frame <= 60; ++frame) {
        testkit::EvaluateFrame(*graph, frame / 60.0f);
        const Vector3D origin = Origin(node.WorldTransformMatrix);
        // The centre of mass 0.5 along the node's own x, which has length 2
        // in the matrix: the origin lies 0.5 from the body's centre.
        EXPECT_NEAR(Vector3D::Length(node.Body->Position - origin), 0.5f, 1e-4f) << frame;
    }
    // One second of fall. The field gives an acceleration, so the mass of 2 does not enter.
    EXPECT_NEAR(node.Body->Velocity.y, -9.81f, 1e-2f);
    EXPECT_GT(Vector3D::Length(node.Body->AngularVelocity), 1.0f);
}

TEST(j4RBtransform, AClonesGeometryIsItsOwnAndItsBodyIsMadeWhenResolved)
{
    Counted<j4Graph> graph = OneBody();
    j4RBtransform& node = *Body(*graph);
    Counted<j4RBtransform> copy(static_cast<j4RBtransform*>(node.Clone(nullptr)));
    ASSERT_TRUE(copy->Geometry);
    EXPECT_NE(copy->Geometry.get(), node.Geometry.get());
    // Asserted, since element 7 is read next.
    ASSERT_EQ(copy->Geometry->LocalVertices.size(), 8u);
    EXPECT_EQ(copy->Geometry->LocalVertices[7].z, node.Geometry->LocalVertices[7].z);
    EXPECT_EQ(copy->Geometry->Faces, node.Geometry->Faces);
    EXPECT_EQ(copy->Body, nullptr);
    // The copy is not in the graph, so resolving the graph would not reach it. It is resolved by
    // itself, with the graph passed for looking up references.
    copy->ResolveConnections(graph.get());
    ASSERT_TRUE(copy->Body);
    EXPECT_EQ(copy->Geometry->Body, copy->Body.get());
    // Making the copy's body must not redirect the original geometry's link.
    EXPECT_EQ(node.Geometry->Body, node.Body.get());
    // The copy was never added to the graph, so the test drops its references itself.
    copy->ReleaseReferences();
}

}  // namespace
