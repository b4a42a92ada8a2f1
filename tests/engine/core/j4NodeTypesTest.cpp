// The node type registry: fixed ids, signatures and kind tests, factories by
// name without regard to case.
#include "engine/core/j4NodeTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/core/j4Base.h"
#include "engine/core/j4Expression.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::Ref;

using Signature = std::array<std::uint8_t, kTypeSignatureSize>;

// Returns a copy in a std::array, so that EXPECT_EQ compares the ids by value and a signature
// taken before a second registration can be held against the table afterwards.
Signature SignatureOf(std::uint8_t id)
{
    Signature s;
    std::memcpy(s.data(), NodeTypeSignature(id), s.size());
    return s;
}

// A node of any class of the table, as far as its type goes.
class TypedNode : public j4Base {
public:
    explicit TypedNode(std::uint8_t id) : id_(id) {}
    // The kind tests see the node through this override, so a bare id is enough to take on the
    // ancestry of its row in the table.
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(id_); }

private:
    std::uint8_t id_;
};

class j4NodeTypesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }
};

TEST_F(j4NodeTypesTest, EveryClassGetsItsFixedIdAndItsAncestorsInItsSignature)
{
    struct Case {
        std::uint8_t id;
        // Own id first, then the parent and so on up to j4TypeBase (1), with zeros filling the
        // rest. A mesh reads 5, 4, 3, 1, 0, 0.
        Signature signature;
    };
    const Case cases[] = {
        {j4TypeBase, {1, 0, 0, 0, 0, 0}},
        {j4TypeMesh, {5, 4, 3, 1, 0, 0}},
        {j4TypeSoftBodyMesh, {6, 5, 4, 3, 1, 0}},
        {j4TypeCluster, {18, 9, 8, 1, 0, 0}},
        {j4TypeGraphLoader, {31, 30, 3, 1, 0, 0}},
        {j4TypeConstraint, {22, 21, 3, 1, 0, 0}},
        {j4TypeReflectionMesh, {44, 5, 4, 3, 1, 0}},
        {j4TypeTrigger, {51, 3, 1, 0, 0, 0}},
        {j4TypeNone, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SignatureOf(c.id), c.signature) << NodeTypeName(c.id);
    }
    // A row that was left unbuilt would start with 0 and fail here. The counter is an int so that
    // a failure prints it as a number.
    for (int id = 1; id <= j4TypeLast; ++id) {
        EXPECT_EQ(NodeTypeSignature(static_cast<std::uint8_t>(id))[0], id) << NodeTypeName(id);
    }

    // Copied before the second registration; a pointer into the table would merely be compared
    // with itself. Registering again must not hand out new ids.
    const Signature mesh = SignatureOf(j4TypeMesh);
    RegisterAllNodeTypes();
    EXPECT_EQ(SignatureOf(j4TypeMesh), mesh);
    // An id past the end of the table gives a signature that starts with 0, not a null pointer.
    EXPECT_EQ(NodeTypeSignature(200)[0], 0);
}

TEST_F(j4NodeTypesTest, KindTestsFollowTheSignature)
{
    struct Case {
        std::uint8_t node;
        std::uint8_t kind;
        bool isA;
    };
    // The last pair matters most: the signature of j4TypeNone is all zeros, so a plain search for
    // the byte 0 would find it, yet kind 0 must not match.
    const Case cases[] = {
        {j4TypeJoint, j4TypeTransform, true},       {j4TypeField, j4TypeTransform, true},
        {j4TypeTransform, j4TypeTransform, true},   {j4TypeCamera, j4TypeTransform, false},
        {j4TypeLight, j4TypeShape, true},           {j4TypeCluster, j4TypeClusterMesh, true},
        {j4TypeCluster, j4TypeDeformerNode, true},  {j4TypeMesh, j4TypeBase, true},
        {j4TypeNone, j4TypeBase, false},            {j4TypeNone, 0, false},
    };
    for (const Case& c : cases) {
        Ref<TypedNode> node(new TypedNode(c.node));
        EXPECT_EQ(node->IsA(c.kind), c.isA) << int(c.node) << " IsA " << int(c.kind);
    }
    // IsA accepts an ancestor, IsExactType does not: a joint is a transform by kind, but its own
    // id differs.
    Ref<TypedNode> joint(new TypedNode(j4TypeJoint));
    EXPECT_TRUE(joint->IsExactType(j4TypeJoint));
    EXPECT_FALSE(joint->IsExactType(j4TypeTransform));
    EXPECT_EQ(joint->GetTypeId(), j4TypeJoint);
}

TEST_F(j4NodeTypesTest, FactoriesAreFoundByNameInAnyCase)
{
    for (const char* name : {"j4Expression", "J4EXPRESSION", "j4expression"}) {
        EXPECT_EQ(FindNodeFactory(name), &j4Expression::CreateNode) << name;
    }
    Ref<j4Base> node(CreateNodeByTypeName("J4BASE", 0));
    ASSERT_TRUE(node);
    EXPECT_STREQ(node->GetTypeName(), "j4Base");
    EXPECT_EQ(node->GetAttributeTable(), nullptr);  // made unbound
    // The Ref holds the one reference there is, so neither the factory nor the registry may keep
    // another.
    EXPECT_EQ(node->GetRefCount(), 1);
    Ref<j4Base> expression(CreateNodeByTypeName("j4Expression", 0));
    ASSERT_TRUE(expression);
    EXPECT_TRUE(expression->IsExactType(j4TypeExpression));

    EXPECT_EQ(FindNodeFactory("j4PVSTree"), nullptr);
    EXPECT_EQ(CreateNodeByTypeName("j4NoSuchNode", 0), nullptr);
    EXPECT_EQ(FindNodeFactory(nullptr), nullptr);
}

// Returns a node whose signature agrees with the slot it is put in, so that the IsA check on the
// created node has an ancestry to follow.
j4Base* MakeTrigger(std::uint32_t)
{
    return new TypedNode(j4TypeTrigger);
}

TEST_F(j4NodeTypesTest, AFactorySlotFilledLaterIsRegisteredAtOnce)
{
    // 0 and j4TypeLast + 1 are the nearest ids on either side of the valid range 1 to j4TypeLast.
    EXPECT_FALSE(SetNodeFactory(0, &MakeTrigger));
    EXPECT_FALSE(SetNodeFactory(j4TypeLast + 1, &MakeTrigger));
    ASSERT_TRUE(SetNodeFactory(j4TypeTrigger, &MakeTrigger));
    EXPECT_EQ(FindNodeFactory("J4TRIGGER"), &MakeTrigger);
    // Registering everything again must keep the factory that was set by hand.
    RegisterAllNodeTypes();
    EXPECT_EQ(FindNodeFactory("j4trigger"), &MakeTrigger);
    Ref<j4Base> trigger(CreateNodeByTypeName("j4Trigger", 0));
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->IsA(j4TypeHierarchyBase));

    // The name differs in case from the one looked up next, so finding null there shows that the
    // old entry was overwritten and not joined by a second one.
    RegisterNodeType("J4Trigger", nullptr, j4TypeTrigger);  // replaces the entry
    EXPECT_EQ(FindNodeFactory("j4Trigger"), nullptr);
}

TEST(j4TypeSignatureBuilderTest, IdsFollowTheOrderOfFirstBuildAndParentsMustFit)
{
    j4TypeSignatureBuilder builder;
    std::uint8_t root[kTypeSignatureSize] = {};
    std::uint8_t child[kTypeSignatureSize] = {};
    std::uint8_t grandchild[kTypeSignatureSize] = {};
    // The root is built with itself as parent and takes id 1. Child and grandchild follow with 2
    // and 3, and building the grandchild a second time succeeds without changing its id.
    EXPECT_TRUE(builder.Build(root, root));
    EXPECT_TRUE(builder.Build(child, root));
    EXPECT_TRUE(builder.Build(grandchild, child));
    EXPECT_TRUE(builder.Build(grandchild, child));
    EXPECT_EQ(Signature({grandchild[0], grandchild[1], grandchild[2], grandchild[3], grandchild[4], grandchild[5]}),
              Signature({3, 2, 1, 0, 0, 0}));

    std::uint8_t full[kTypeSignatureSize] = {9, 8, 7, 6, 5, 4};
    std::uint8_t other[kTypeSignatureSize] = {};
    EXPECT_FALSE(builder.Build(full, grandchild));
    EXPECT_TRUE(builder.Build(other, nullptr));
    // Neither the repeated build nor the refused one used up an id, so the next new signature gets
    // 4.
    EXPECT_EQ(other[0], 4);
}

}  // namespace
