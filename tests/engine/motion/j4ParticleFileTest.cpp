// Fields, emitters and particle shapes in graph files: text and binary round
// trips, the one-byte event activation, the solver's time step, and files
// whose counts and indices do not describe a particle set.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/ParticleScenes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::NodeSet;
using testkit::Ref;

// Most tests here build one graph with Build, turn it into text, change a single line, and read
// the result back from a file in dir_. The strings they search for depend on the values set in
// Build, so a change there can break tests further down.
class ParticleFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
    }

    // A field, an emitter, a floor and a shape of this render type and
    // these per-particle values holding some of everything a file keeps.
    void Build(NodeSet& nodes, std::int32_t renderType, std::uint32_t perParticle)
    {
        // Values are chosen to differ from one another, so that a field read into the wrong place
        // changes the text compared after the round trip.
        Ref<j4Field> field = MakeNode<j4Field>("wind");
        field->FieldType = FieldAir;
        field->Magnitude = 3.5f;
        field->Direction = {0, 1, 2};
        field->UseSpread = true;
        field->InheritRotation = true;
        field->Phase = 0.25f;
        nodes.Add(field.get());
        Ref<j4Mesh> floor = testkit::NewParticleFloor("ground", 4);
        nodes.Add(floor.get());

        Ref<j4ParticleShape> shape = MakeNode<j4ParticleShape>("sparks");
        shape->BaseLifeSpan = 4;
        shape->Randomness = 0.5f;
        shape->IsDynamic = true;
        shape->TailFade = 0.5f;
        shape->TailSize = 0.1f;
        shape->MultiCount = 4;
        shape->pWidthRamp = {0.5f, 2, {}};
        // The capacity of 16 is what the tests find as "MaxCount 16". It is larger than the five
        // particles added, so a file can be wrong about either number separately.
        shape->AllocateArrays(16, renderType, perParticle);
        for (int i = 0; i < 5; ++i) {
            // Particle i starts at x = i with velocity i along y and a time offset of 0.01 * i.
            // Particle 4, for example, starts at {4, 2, 3} and has already lived 0.04 s.
            shape->AddParticle({1.0f * i, 2, 3}, {0, 1.0f * i, 0}, 0.01f * i);
        }
        shape->AllocateCollisionEvents(2);
        // ActivateOnEvent is left alone on this event and set to 3 on the next one. The activation
        // test relies on that: this one is written as 65535 and is the first such line in the
        // text.
        shape->CollisionEvents[0].CollisionType = CollisionEmitDie;
        shape->CollisionEvents[0].nParticles = 5;
        shape->CollisionEvents[0].Spread = 0.25f;
        shape->CollisionEvents[0].Target.Assign(shape.get());
        shape->CollisionEvents[1].CollisionType = CollisionReflect;
        shape->CollisionEvents[1].ActivateOnEvent = 3;
        // Three places with one in use, so that lowering the capacity to 0 in the text contradicts
        // the object that is listed.
        shape->AllocateCollisionObjects(3);
        shape->AddCollisionObject(floor.get(), 0.5f, 0.25f);
        shape->AddFieldConnection(field.get());
        shape->ComputeBounds();
        // Springs join particles 0 and 1, and 1 and 4. Every index is below the five live
        // particles, which reading a file requires.
        const std::int32_t from[] = {0, 1}, to[] = {1, 4};
        const float rest[] = {1, 3};
        shape->SetSprings(from, to, rest, 2);
        const float weights[] = {1, 0.5f};
        // Both map entries, 4 and 0, are below the particle count too; the failing case puts a 5
        // in front of them.
        const std::uint32_t map[] = {4, 0};
        shape->SetGoal(floor.get(), weights, 2, map, 2);
        nodes.Add(shape.get());

        Ref<j4Emitter> emitter = MakeNode<j4Emitter>("spout");
        emitter->Rate = 12;
        emitter->Color = {0.1f, 0.2f, 0.3f, 0.4f};
        emitter->pParticleShape.Assign(shape.get());
        emitter->pEmissionObject.Assign(floor.get());
        nodes.Add(emitter.get());
    }

    // Dropping the references by hand breaks that loop, which would otherwise keep the shape alive
    // after its set is gone. Tests call this for the written set and for each set they read.
    static void Release(NodeSet& nodes)
    {
        // The shape's event aims at itself.
        for (j4Base* node : nodes.Nodes()) {
            node->ReleaseReferences();
        }
    }

    const testkit::TempDir dir_;
};

TEST_F(ParticleFiles, EveryRenderTypeAndFlagSetReadsBackAsWrittenInBothForms)
{
    struct Case {
        std::int32_t renderType;
        std::uint32_t perParticle;
    } cases[] = {{ParticlePoint, 0},
                 {ParticleStreak, PerParticleColor},
                 {ParticleMultiStreak, PerParticleColor | PerParticleTwist},
                 {ParticleSprite, PerParticleWidth | PerParticleHeight | PerParticleTwist},
                 {ParticleStreakSprite, PerParticleWidth},
                 {ParticleNone, PerParticleColor | PerParticleHeight}};
    for (const Case& c : cases) {
        // The extension picks the form: .zna for text and .znb for binary. Six cases in two forms
        // make twelve round trips.
        for (const char* extension : {".zna", ".znb"}) {
            SCOPED_TRACE(std::to_string(c.renderType) + extension);
            NodeSet written;
            Build(written, c.renderType, c.perParticle);
            const std::string path = dir_.File(std::string("sparks") + extension);
            ASSERT_TRUE(testkit::WriteGraphFile(written, path));
            NodeSet read;
            ASSERT_TRUE(testkit::ReadGraphFile(read, path));
            // Comparing the text of both graphs covers every node at once, but numbers pass
            // through their printed form, so the arrays are compared directly as well.
            EXPECT_EQ(testkit::GraphText(read), testkit::GraphText(written));

            // Streaks keep every head and rebuild their tails.
            auto* before = static_cast<j4ParticleShape*>(written.Find("sparks"));
            auto* after = static_cast<j4ParticleShape*>(read.Find("sparks"));
            ASSERT_EQ(after->Count, 5);
            // The stride is the number of array entries a particle takes. A streak has a head and
            // a tail, so five particles fill ten positions, and the loop covers the rebuilt tails
            // too.
            const int m = after->Stride();
            for (int i = 0; i < 5 * m; ++i) {
                EXPECT_FLOAT_EQ(after->PositionArray[i].x, before->PositionArray[i].x) << i;
                EXPECT_FLOAT_EQ(after->PositionArray[i].y, before->PositionArray[i].y) << i;
                if (c.perParticle & PerParticleColor) {
                    EXPECT_FLOAT_EQ(after->ColorArray[i].w, before->ColorArray[i].w) << i;
                }
            }
            Release(written);
            Release(read);
        }
    }
}

// The value is kept in one byte, and both 65535 and 255 have 255 as their low byte, which is -1
// when read as signed.
TEST_F(ParticleFiles, AnActivationOfMinusOneIsWritten65535AndReadFromEitherForm)
{
    NodeSet written;
    Build(written, ParticlePoint, 0);
    const std::string text = testkit::GraphText(written);
    Release(written);
    const std::string line = "ActivateOnEvent 65535";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    for (const char* value : {"65535", "255"}) {
        SCOPED_TRACE(value);
        std::string edited = text;
        // The edit starts from a fresh copy of the text each time, so the position found once
        // stays right for both values.
        edited.replace(at, line.size(), std::string("ActivateOnEvent ") + value);
        NodeSet read;
        ASSERT_TRUE(testkit::ReadGraphFile(read, dir_.Write("edited.zna", edited)));
        auto* shape = static_cast<j4ParticleShape*>(read.Find("sparks"));
        EXPECT_EQ(shape->CollisionEvents[0].ActivateOnEvent, -1);
        EXPECT_EQ(shape->CollisionEvents[1].ActivateOnEvent, 3);
        Release(read);
    }
}

// Values 1 and 2 both leave the step at 1/60 s, about 0.0167. A value of 3 brings it down to 1/72
// s, about 0.0139.
TEST_F(ParticleFiles, SolverOversamplingAboveTwoShortensTheStep)
{
    const struct {
        const char* value;
        float step;
    } cases[] = {{"1", 1 / 60.f}, {"2", 1 / 60.f}, {"3", 1 / 72.f}};
    NodeSet written;
    Build(written, ParticlePoint, 0);
    const std::string text = testkit::GraphText(written);
    Release(written);
    const std::size_t at = text.find("SolverOversampling 1");
    ASSERT_NE(at, std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string edited = text;
        // 20 is the length of "SolverOversampling 1", so the old digit is replaced along with the
        // name.
        edited.replace(at, 20, std::string("SolverOversampling ") + c.value);
        NodeSet read;
        ASSERT_TRUE(testkit::ReadGraphFile(read, dir_.Write("step.zna", edited)));
        EXPECT_FLOAT_EQ(static_cast<j4ParticleShape*>(read.Find("sparks"))->TimeStep, c.step);
        Release(read);
    }
}

TEST_F(ParticleFiles, CountsAndIndicesThatDescribeNoParticleSetFailTheRead)
{
    NodeSet written;
    Build(written, ParticlePoint, 0);
    const std::string text = testkit::GraphText(written);
    Release(written);
    // Each edit contradicts one thing in Build: MaxCount 4 is less than the five particles, and
    // nMaxCollisionObjects 0 less than the one in use. The added 7 becomes the first spring's end;
    // it would fit the capacity of 16 but not the five live particles, so indices are held to the
    // live count. Likewise 5 is the first index past particles 0 to 4.
    const struct {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"capacity past the limit", "MaxCount 16", "MaxCount 2000000"},
        {"more particles than room", "MaxCount 16", "MaxCount 4"},
        {"more collision objects than room", "nMaxCollisionObjects 3", "nMaxCollisionObjects 0"},
        {"a spring to a dead particle", "SpringPoint1\n", "SpringPoint1\n        7\n"},
        {"a goal index past the particles", "IndexMap\n", "IndexMap\n        5\n"},
        {"a negative count", "nSprings 2", "nSprings -2"},
        {"a count past the file", "nCollisionEvents 2", "nCollisionEvents 90000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edited = text;
        const std::size_t at = edited.find(c.from);
        ASSERT_NE(at, std::string::npos) << text;
        edited.replace(at, std::strlen(c.from), c.to);
        // The capture has to exist before the read, because a refused file must also leave a
        // message that says so.
        testkit::DebugCapture debug;
        NodeSet read;
        EXPECT_FALSE(testkit::ReadGraphFile(read, dir_.Write("bad.zna", edited)));
        EXPECT_FALSE(debug.Text().empty());
        Release(read);
    }
}

// Too many connections do not fail the read, unlike the bad counts above: the surplus is dropped
// with a message.
TEST_F(ParticleFiles, FieldConnectionsPastEightAreDropped)
{
    NodeSet written;
    Build(written, ParticlePoint, 0);
    std::string text = testkit::GraphText(written);
    Release(written);
    // The count and its list are replaced together, so the file is consistent and nine is simply
    // more than the shape can hold. The one-name list also depends on Build adding a single field.
    const std::string one = "FieldConnections 1\n  wind\n";
    const std::size_t at = text.find(one);
    ASSERT_NE(at, std::string::npos);
    std::string nine = "FieldConnections 9\n";
    for (int i = 0; i < 9; ++i) {
        nine += "  wind\n";
    }
    text.replace(at, one.size(), nine);
    testkit::DebugCapture debug;
    NodeSet read;
    ASSERT_TRUE(testkit::ReadGraphFile(read, dir_.Write("fields.zna", text)));
    auto* shape = static_cast<j4ParticleShape*>(read.Find("sparks"));
    EXPECT_EQ(shape->nFieldConnections, 8);
    // Index 7 is the last of the eight places, so this shows that the list was filled to its end.
    EXPECT_EQ(shape->FieldConnections[7].Get(), read.Find("wind"));
    EXPECT_EQ(shape->nSprings, 2);  // what follows still reads in its place
    EXPECT_TRUE(debug.Contains("the first 8 kept"));
    Release(read);
}

TEST_F(ParticleFiles, AttributesKeepTheIndicesConnectionsInFilesName)
{
    Ref<j4Field> field = MakeNode<j4Field>("field");
    Ref<j4Emitter> emitter = MakeNode<j4Emitter>("emitter");
    Ref<j4ParticleShape> shape = MakeNode<j4ParticleShape>("shape");
    // Files name connections by these numbers, so adding an attribute anywhere but at the end
    // would shift them. UseComponentOnly, pEmissionObject and ColorA pin the end of each table,
    // with an index one less than the count.
    const struct {
        j4Base* node;
        const char* name;
        std::int32_t index;
        std::uint32_t count;
    } cases[] = {
        {field.get(), "FieldType", 36, 60},          {field.get(), "UseComponentOnly", 59, 60},
        {emitter.get(), "Type", 36, 52},             {emitter.get(), "DirectionZ", 41, 52},
        {emitter.get(), "pEmissionObject", 51, 52},  {shape.get(), "PositionArray", 20, 70},
        {shape.get(), "nFieldConnections", 56, 70},  {shape.get(), "ColorA", 69, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node->FindAttribute(c.name), c.index);
        EXPECT_EQ(c.node->GetAttributeTable()->Count(), c.count);
    }
    // The particle positions are counted by the capacity, which only the
    // shape itself sets.
    EXPECT_EQ(shape->GetAttributeTable()->Entry(20)->countAttribute, 52u);
    // If this write were accepted, the count could claim more positions than the array holds.
    EXPECT_FALSE(shape->SetLongAttribute(52, 5));
}

}  // namespace
