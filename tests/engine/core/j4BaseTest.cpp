// The object model: counts and references, attribute access, connections,
// evaluation order, cloning and the base section.
#include "engine/core/j4Base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/j4DebugText.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// A node with one attribute of each kind that connections treat differently.
class Probe : public j4Base {
    J4_NODE_ATTRIBUTES(Probe)

public:
    // The base class fills ids 0 to 7, so these begin at 8. An id is a position in the attribute
    // table, and this order must match the order of the Add calls in InitAttributeTable; inserting
    // into one without the other would shift the ids that follow.
    enum : std::uint32_t {
        kCount = 8,
        kValues,
        kScalar,
        kWhole,
        kPrecise,
        kSwitch,
        kSwitches,
        kPosition,
        kPositionY,
        kTarget,
        kLabel,
    };

    // The node owns both arrays.
    ~Probe() override
    {
        delete[] Values;
        delete[] Switches;
    }
    // Replaces the array with a zeroed one and drops the old values. Count has to change along
    // with it, because the table names it as the length that index checks use.
    void Allocate(int n)
    {
        delete[] Values;
        Values = new float[n]();
        Count = n;
    }

    std::int32_t Count = 0;
    float* Values = nullptr;
    float Scalar = 0;
    std::int32_t Whole = 0;
    double Precise = 0;
    bool Switch = false;
    bool* Switches = nullptr;
    Vector3D Position{};
    j4NodeRef Target;
    char Label[8] = {};
};

// The base call comes first so that its attributes take the low ids.
void Probe::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("Count", AttributeLong, &AttributeField<&Probe::Count>);
    // The last argument names the attribute that holds the array's length. Switches below is
    // registered without one.
    table.Add("Values", AttributeFloatPointer, &AttributeField<&Probe::Values>, kCount);
    table.Add("Scalar", AttributeFloat, &AttributeField<&Probe::Scalar>);
    table.Add("Whole", AttributeLong, &AttributeField<&Probe::Whole>);
    table.Add("Precise", AttributeDouble, &AttributeField<&Probe::Precise>);
    table.Add("Switch", AttributeBool, &AttributeField<&Probe::Switch>);
    table.Add("Switches", AttributeBoolPointer, &AttributeField<&Probe::Switches>);
    table.Add("Position", AttributeVector3D, &AttributeField<&Probe::Position>);
    // Gives the y component an id of its own, pointing into Position, so a Float connection or
    // setter can drive one component without touching x and z.
    table.Add("PositionY", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<Probe&>(n).Position.y; });
    table.Add("Target", AttributeBaseNodePointer, &AttributeField<&Probe::Target>);
    // Label sits inside the node, so its fixed size of 8 is registered instead of a length
    // attribute.
    table.Add("Label", AttributeCharPointer, &AttributeField<&Probe::Label>, 0, sizeof Probe::Label);
}

// Counts its destruction.
class Counted : public j4RefClass {
public:
    // The counter belongs to the test and must outlive the object, whose destructor writes to it.
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// The nodes of an evaluation list, head first.
std::vector<j4Base*> ListNodes(j4NodeListEntry* head)
{
    // The result holds plain pointers without counts, so they stay usable after the list is
    // deleted only because the tests hold the nodes as well.
    std::vector<j4Base*> nodes;
    for (; head; head = head->next) {
        nodes.push_back(head->node.Get());
    }
    return nodes;
}

TEST(j4RefClassTest, TheLastReleaseDestroysAndReportsZero)
{
    int destroyed = 0;
    // A new object starts with one count that belongs to its creator. AddRef makes it two, so the
    // second Release is the last and the object must not be used after it.
    auto* object = new Counted(&destroyed);
    EXPECT_EQ(object->AddRef(), object);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(j4NodeRefTest, HoldsOneCountWhileResolved)
{
    Ref<j4Base> a = MakeNode<j4Base>("a");
    Ref<j4Base> b = MakeNode<j4Base>("b");
    {
        j4NodeRef ref(a.get());
        EXPECT_EQ(a->GetRefCount(), 2);
        // Assigning the node already held must balance out: no extra count is taken and the node
        // does not go away in between.
        ref.Assign(a.get());
        EXPECT_EQ(a->GetRefCount(), 2);

        j4NodeRef copy;
        copy.CopyFrom(ref);
        // Copying a reference onto itself must not add a count either; the three are a, ref and
        // copy.
        copy.CopyFrom(copy);
        EXPECT_EQ(a->GetRefCount(), 3);
        // Moving to another node gives back the count on the old one and takes one on the new.
        copy.Assign(b.get());
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_EQ(b->GetRefCount(), 2);

        // Storing a bare id releases the node and leaves the reference unresolved until Resolve
        // finds that id in a graph.
        copy.SetFromID(1234);
        EXPECT_FALSE(copy.IsResolved());
        EXPECT_EQ(copy.Get(), nullptr);
        EXPECT_EQ(copy.GetID(), 1234u);
        EXPECT_EQ(b->GetRefCount(), 1);
        EXPECT_EQ(ref.GetID(), NameToID("a"));
    }
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(j4NodeRefTest, ResolvesByIdButNeverTheIdZero)
{
    // The unnamed node has id 0, the same as an empty reference. Without a special case the empty
    // reference would resolve to whichever unnamed node the graph holds.
    testkit::NodeSet graph;
    Ref<j4Base> unnamed = MakeNode<j4Base>();
    Ref<j4Base> named = MakeNode<j4Base>("named");
    graph.Add(unnamed.get());
    graph.Add(named.get());

    j4NodeRef none;
    EXPECT_EQ(none.Resolve(&graph), nullptr);
    EXPECT_FALSE(none.IsResolved());

    j4NodeRef byId;
    byId.SetFromID(NameToID("named"));
    EXPECT_EQ(byId.Resolve(&graph), named.get());

    j4NodeRef missing;
    missing.SetFromID(99);
    EXPECT_EQ(missing.Resolve(&graph), nullptr);
    // The id survives a failed lookup, so the reference can be resolved later against a graph that
    // has the node.
    EXPECT_EQ(missing.GetID(), 99u);

    // A resolved reference moves to the node of the same id in another
    // graph (as clones do), and keeps its node where there is none.
    testkit::NodeSet other;
    Ref<j4Base> twin = MakeNode<j4Base>("named");
    other.Add(twin.get());
    EXPECT_EQ(byId.Resolve(&other), twin.get());
    testkit::NodeSet empty;
    EXPECT_EQ(byId.Resolve(&empty), twin.get());
}

TEST(j4BaseTest, ConstructionNamingAndTheAttributeTable)
{
    Ref<Probe> node = MakeNode<Probe>();
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(node->NodeID, 0u);
    EXPECT_EQ(node->NodeName.Text(), nullptr);
    EXPECT_EQ(node->Flags, j4Base::FlagChanged | j4Base::FlagPullInputs);
    EXPECT_EQ(node->CurrentTime, 0.0f);

    node->SetName("perspShape");
    // The id is computed from the name alone, so a fixed name must go on giving this exact number.
    EXPECT_EQ(node->NodeID, 1210293830u);
    // An empty name takes the node back to its unnamed state, with id 0 and no text.
    node->SetName("");
    EXPECT_EQ(node->NodeID, 0u);
    EXPECT_EQ(node->NodeName.Text(), nullptr);

    // Eight attributes of the base and eleven of Probe. Lookups ignore case and give -1 for a name
    // that is not there.
    EXPECT_EQ(node->GetAttributeTable()->Count(), 19u);
    EXPECT_EQ(node->FindAttribute("nodeid"), 0);
    EXPECT_EQ(node->FindAttribute("ENDTIME"), 7);
    EXPECT_EQ(node->FindAttribute("positiony"), Probe::kPositionY);
    EXPECT_EQ(node->FindAttribute("Nothing"), -1);
    // A node made with plain new has no table yet, so even base attributes cannot be found by
    // name.
    j4Base* unbound = new j4Base;
    EXPECT_EQ(unbound->FindAttribute("NodeID"), -1);
    unbound->Release();
}

TEST(j4BaseTest, SettersCheckTheTypeExactly)
{
    Ref<Probe> node = MakeNode<Probe>();
    Ref<j4Base> other = MakeNode<j4Base>("other");
    // Cleared so that a refused setter can be seen to leave the node unmarked, while the first
    // accepted one sets FlagChanged.
    node->Flags = 0;
    // No conversion takes place: an integer is refused for a Float attribute and a float for a
    // Long. Id 99 lies outside the table and is refused in the same way.
    EXPECT_FALSE(node->SetLongAttribute(Probe::kScalar, 5));
    EXPECT_FALSE(node->SetFloatAttribute(Probe::kWhole, 5));
    EXPECT_FALSE(node->SetFloatAttribute(99, 5));
    EXPECT_EQ(node->Flags, 0u);

    EXPECT_TRUE(node->SetFloatAttribute(Probe::kPositionY, 2.5f));
    EXPECT_EQ(node->Position.y, 2.5f);
    EXPECT_EQ(node->Flags, j4Base::FlagChanged);
    EXPECT_TRUE(node->SetVector3DAttribute(Probe::kPosition, {1, 2, 3}));
    EXPECT_TRUE(node->SetBoolAttribute(Probe::kSwitch, true));
    EXPECT_TRUE(node->Switch);
    EXPECT_TRUE(node->SetStringAttribute(1, "renamed"));
    EXPECT_STREQ(node->NodeName.Text(), "renamed");
    EXPECT_TRUE(node->SetNodeAttribute(Probe::kTarget, other.get()));
    EXPECT_EQ(node->Target.Get(), other.get());
    // A node attribute holds a count on its target.
    EXPECT_EQ(other->GetRefCount(), 2);

    EXPECT_EQ(node->GetCharArrayAttribute(Probe::kLabel, 3), node->Label + 3);
    // Label has 8 characters, so index 7 is the last that yields a pointer.
    EXPECT_EQ(node->GetCharArrayAttribute(Probe::kLabel, 8), nullptr);
    EXPECT_EQ(node->GetCharArrayAttribute(Probe::kScalar, 0), nullptr);
}

TEST(j4BaseTest, ConnectionsCopyByTheDestinationsKind)
{
    struct Case {
        const char* what;
        std::uint32_t from;
        std::uint32_t to;
        std::uint32_t fromIndex;
        std::uint32_t toIndex;
        float factor;
        void (*check)(const Probe& destination);
    };
    // A copy needs at least as many source bytes as the destination takes. A Vector3D can feed a
    // Float, which reads its first four bytes, but a Float cannot fill the eight bytes of a
    // Double, so that row keeps its marker of -1.
    const Case cases[] = {
        {"Float scaled", Probe::kScalar, Probe::kScalar, 0, 0, 2,
         [](const Probe& d) { EXPECT_EQ(d.Scalar, 3.0f); }},
        {"Long from Float copies bits", Probe::kScalar, Probe::kWhole, 0, 0, 2,
         [](const Probe& d) { EXPECT_EQ(d.Whole, 0x3FC00000); }},
        {"Float from Long reads the bits as a float", Probe::kWhole, Probe::kScalar, 0, 0, 1,
         [](const Probe& d) { EXPECT_EQ(d.Scalar, 2.0f); }},
        {"Double scaled", Probe::kPrecise, Probe::kPrecise, 0, 0, 0.5f,
         [](const Probe& d) { EXPECT_EQ(d.Precise, 0.125); }},
        {"Double from a Float source is too small to copy", Probe::kScalar, Probe::kPrecise, 0, 0, 1,
         [](const Probe& d) { EXPECT_EQ(d.Precise, -1.0); }},
        {"array element 2 into element 5, scaled", Probe::kValues, Probe::kValues, 2, 5, 0.5f,
         [](const Probe& d) {
             EXPECT_EQ(d.Values[5], 4.0f);
             EXPECT_EQ(d.Values[2], -1.0f);
         }},
        {"Vector3D", Probe::kPosition, Probe::kPosition, 0, 0, 9,
         [](const Probe& d) { EXPECT_EQ(d.Position.z, 3.0f); }},
        {"Float from a Vector3D takes its first component", Probe::kPosition, Probe::kScalar, 0, 0, 1,
         [](const Probe& d) { EXPECT_EQ(d.Scalar, 1.0f); }},
        {"Float into a Vector3D component", Probe::kScalar, Probe::kPositionY, 0, 0, 1,
         [](const Probe& d) { EXPECT_EQ(d.Position.y, 1.5f); }},
        {"BoolPointer copies nothing", Probe::kSwitch, Probe::kSwitches, 0, 0, 1,
         [](const Probe& d) { EXPECT_EQ(d.Switches, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh nodes for each row keep values from one copy out of the next check.
        Ref<Probe> source = MakeNode<Probe>("source");
        Ref<Probe> destination = MakeNode<Probe>("destination");
        source->Scalar = 1.5f;
        source->Whole = 0x40000000;  // 2.0f
        source->Precise = 0.25;
        source->Switch = true;
        source->Position = {1, 2, 3};
        source->Allocate(8);
        source->Values[2] = 8;
        destination->Allocate(8);
        // The marker shows that only the addressed element is written.
        for (int i = 0; i < 8; ++i) {
            destination->Values[i] = -1;
        }
        destination->Precise = -1;
        ASSERT_TRUE(destination->Connect(source.get(), c.from, c.to, c.fromIndex, c.toIndex, c.factor));
        // True is returned for rows that copy nothing as well, so the result does not tell whether
        // a value arrived.
        EXPECT_TRUE(destination->PullInputs(0));
        c.check(*destination);
    }
}

// A connection is identified by its destination attribute and element, since one element can have
// only one source. Connecting b to element 1 drops the link to a along with its count; element 2
// is a separate destination and adds a link.
TEST(j4BaseTest, ASecondSourceForTheSameElementReplacesTheFirst)
{
    Ref<Probe> a = MakeNode<Probe>("a");
    Ref<Probe> b = MakeNode<Probe>("b");
    Ref<Probe> d = MakeNode<Probe>("d");
    d->Allocate(4);
    ASSERT_TRUE(d->Connect(a.get(), Probe::kScalar, Probe::kValues, 0, 1, 1));
    ASSERT_TRUE(d->Connect(b.get(), Probe::kScalar, Probe::kValues, 0, 1, 3));
    ASSERT_EQ(d->GetConnectionCount(), 1);
    EXPECT_EQ(d->GetConnection(0)->Source.Get(), b.get());
    EXPECT_EQ(d->GetConnection(0)->ConversionFactor, 3.0f);
    // The attribute is an array, but what is copied is one element, hence the kind Float.
    EXPECT_EQ(d->GetConnection(0)->CopyKind, static_cast<std::uint32_t>(AttributeFloat));
    EXPECT_EQ(a->GetRefCount(), 1);

    ASSERT_TRUE(d->Connect(a.get(), Probe::kScalar, Probe::kValues, 0, 2, 1));
    EXPECT_EQ(d->GetConnectionCount(), 2);
    // The newest connection sits at index 0, so indices shift whenever one is added.
    EXPECT_EQ(d->GetConnection(0)->Source.Get(), a.get());
    EXPECT_EQ(d->GetConnection(2), nullptr);
    EXPECT_EQ(d->GetConnection(-1), nullptr);

    // Disconnecting gives back the count on the source; the pointer should not be used afterwards.
    j4Connection* first = d->GetConnection(0);
    EXPECT_TRUE(d->Disconnect(first));
    EXPECT_EQ(d->GetConnectionCount(), 1);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(j4BaseTest, ConnectRefusesIdsOutsideTheTableAndIndicesOutsideTheArray)
{
    testkit::DebugCapture debug;
    Ref<Probe> source = MakeNode<Probe>("s");
    Ref<Probe> destination = MakeNode<Probe>("d");
    source->Allocate(3);
    destination->Allocate(3);
    Ref<j4Base> unbound(new j4Base);
    // With 19 attributes, id 19 is the first outside the table.
    EXPECT_FALSE(destination->Connect(source.get(), 19, Probe::kScalar, 0, 0, 1));
    EXPECT_FALSE(destination->Connect(source.get(), Probe::kScalar, 400, 0, 0, 1));
    // Both arrays hold three elements, so index 3 is refused on either side.
    EXPECT_FALSE(destination->Connect(source.get(), Probe::kValues, Probe::kScalar, 3, 0, 1));
    EXPECT_FALSE(destination->Connect(source.get(), Probe::kScalar, Probe::kValues, 0, 3, 1));
    // A source without a table offers no attributes to read, so even id 0 is refused.
    EXPECT_FALSE(destination->Connect(unbound.get(), 0, 0, 0, 0, 1));
    EXPECT_FALSE(destination->Connect(nullptr, 0, 0, 0, 0, 1));
    EXPECT_EQ(destination->GetConnectionCount(), 0);
    EXPECT_TRUE(debug.Contains("outside its array"));

    // An array that shrinks after connecting is not read past its end.
    ASSERT_TRUE(destination->Connect(source.get(), Probe::kValues, Probe::kScalar, 2, 0, 1));
    // Connect checked index 2 against three elements, and now there is one. The length has to be
    // checked again at each pull, or this would read freed or foreign memory; the value 7 must
    // stay.
    source->Allocate(1);
    destination->Scalar = 7;
    destination->PullInputs(0);
    EXPECT_EQ(destination->Scalar, 7.0f);
}

TEST(j4BaseTest, SetTimePullsOnlyWhileAskedTo)
{
    Ref<Probe> source = MakeNode<Probe>("s");
    Ref<Probe> node = MakeNode<Probe>("n");
    ASSERT_TRUE(node->Connect(source.get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
    source->Scalar = 4;
    // Without this flag SetTime still advances the times and clears FlagChanged but leaves
    // connected attributes alone, and a direct PullInputs reports false.
    node->Flags &= ~j4Base::FlagPullInputs;
    node->SetTime(1.0f);
    EXPECT_EQ(node->Scalar, 0.0f);
    EXPECT_EQ(node->CurrentTime, 1.0f);
    EXPECT_FALSE(node->Flags & j4Base::FlagChanged);
    EXPECT_FALSE(node->PullInputs(0));

    node->Flags |= j4Base::FlagPullInputs;
    node->SetTime(2.0f);
    EXPECT_EQ(node->Scalar, 4.0f);
    // LastTime takes over the CurrentTime of the previous call.
    EXPECT_EQ(node->LastTime, 1.0f);
    EXPECT_EQ(node->CurrentTime, 2.0f);
}

// Evaluating the list from its head means that a source has its new value before a reader pulls
// it. Adding a node puts it at the head and then puts its sources in front of it, so the node
// added ends up behind them.
TEST(j4BaseTest, EvaluationListsPutSourcesBeforeTheirReaders)
{
    Ref<Probe> s1 = MakeNode<Probe>("s1");
    Ref<Probe> s2 = MakeNode<Probe>("s2");
    Ref<Probe> node = MakeNode<Probe>("node");
    ASSERT_TRUE(node->Connect(s1.get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
    ASSERT_TRUE(node->Connect(s2.get(), Probe::kScalar, Probe::kWhole, 0, 0, 1));

    j4NodeListEntry* head = nullptr;
    EXPECT_TRUE(node->AddToEvaluationList(head));
    const std::vector<j4Base*> order = ListNodes(head);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[2], node.get());
    // The order of the two sources is left open, as neither reads the other.
    EXPECT_TRUE((order[0] == s1.get() && order[1] == s2.get()) || (order[0] == s2.get() && order[1] == s1.get()));

    // The head again: refused, nothing changes.
    EXPECT_FALSE(order[0]->AddToEvaluationList(head));
    EXPECT_EQ(ListNodes(head), order);
    // A node further down moves to the head, its sources before it.
    EXPECT_TRUE(node->AddToEvaluationList(head));
    EXPECT_EQ(ListNodes(head).back(), node.get());
    // The size shows that entries are moved, not duplicated.
    EXPECT_EQ(ListNodes(head).size(), 3u);
    // Deleting the head frees the whole chain and gives back the counts its entries held.
    delete head;
    EXPECT_EQ(node->GetRefCount(), 1);
}

TEST(j4BaseTest, CyclesAreFoundAndNotFollowed)
{
    Ref<Probe> a = MakeNode<Probe>("a");
    Ref<Probe> b = MakeNode<Probe>("b");
    Ref<Probe> c = MakeNode<Probe>("c");
    // Here c reads a and a reads b, which is still a plain chain. The link from b back to a closes
    // the loop, and c then reports it too because it reaches the loop without being part of it.
    ASSERT_TRUE(a->Connect(b.get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
    ASSERT_TRUE(c->Connect(a.get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
    EXPECT_EQ(HasInfluenceCycle(c.get()), 0);
    ASSERT_TRUE(b->Connect(a.get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
    EXPECT_NE(HasInfluenceCycle(a.get()), 0);
    EXPECT_NE(HasInfluenceCycle(c.get()), 0);

    j4NodeListEntry* head = nullptr;
    EXPECT_TRUE(a->AddToEvaluationList(head));
    const std::vector<j4Base*> order = ListNodes(head);
    // The walk goes from a to b and stops where b leads back to a, so each node appears once. In a
    // loop no order can satisfy both readers: b comes first and will read the previous value of a.
    EXPECT_EQ(order, (std::vector<j4Base*>{b.get(), a.get()}));
    // Here a is not at the head, unlike in the refusal for a plain chain, and the list still stays
    // as it is.
    EXPECT_FALSE(a->AddToEvaluationList(head));
    EXPECT_EQ(ListNodes(head), order);
    delete head;

    // The nodes hold each other; break the cycle so they can go.
    a->Disconnect(a->GetConnection(0));
    b->Disconnect(b->GetConnection(0));
}

// Each node reads the one before it, so following the sources goes 5000 levels down, which could
// exhaust the stack. The walk gives up at a limit and reports it, yet the call returns true with a
// list that has to be deleted.
TEST(j4BaseTest, DeepChainsOfConnectionsAreRefusedNotRecursedInto)
{
    testkit::DebugCapture debug;
    std::vector<Ref<Probe>> chain;
    for (int i = 0; i < 5000; ++i) {
        chain.push_back(MakeNode<Probe>());
        if (i > 0) {
            ASSERT_TRUE(chain[i]->Connect(chain[i - 1].get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
        }
    }
    j4NodeListEntry* head = nullptr;
    EXPECT_TRUE(chain.back()->AddToEvaluationList(head));
    EXPECT_TRUE(debug.Contains("nest deeper"));
    delete head;
    // A long chain is not mistaken for a loop.
    EXPECT_EQ(HasInfluenceCycle(chain.back().get()), 0);
    // Releasing the oldest first would keep every node alive through its reader until the last one
    // goes, and then the destructors would nest through the whole chain. From the newest end each
    // destruction frees one link only.
    while (!chain.empty()) {
        chain.pop_back();  // newest first: each holds the one before
    }
}

TEST(j4BaseTest, ACloneReadsTheSameSourcesIntoItsOwnAttributes)
{
    Ref<Probe> source = MakeNode<Probe>("source");
    Ref<Probe> original = MakeNode<Probe>("original");
    Ref<j4Base> light = MakeNode<j4Base>("light");
    source->Scalar = 5;
    source->Position = {1, 2, 3};
    original->Allocate(2);
    ASSERT_TRUE(original->Connect(source.get(), Probe::kScalar, Probe::kScalar, 0, 0, 1));
    ASSERT_TRUE(original->Connect(source.get(), Probe::kPosition, Probe::kPosition, 0, 0, 1));
    ASSERT_TRUE(original->Connect(source.get(), Probe::kScalar, Probe::kValues, 0, 1, 2));
    original->AddInfluenceNode(light.get());
    original->StartTime = 1;
    original->EndTime = 2;
    original->ClassFlags = 9;

    // Created without a table; Clone has to supply the one of the original.
    Ref<Probe> copy(new Probe);
    EXPECT_EQ(original->Clone(copy.get()), copy.get());
    EXPECT_EQ(copy->GetAttributeTable(), original->GetAttributeTable());
    EXPECT_STREQ(copy->NodeName.Text(), "original");
    EXPECT_EQ(copy->NodeID, original->NodeID);
    EXPECT_EQ(copy->EndTime, 2.0f);
    EXPECT_EQ(copy->ClassFlags, 9u);
    EXPECT_EQ(copy->InfluenceNodeArray[0].Get(), light.get());
    // The connections are copied with their sources, not with copies of the sources. Where the
    // values land is worked out from the node that pulls, so the copy must not write into the
    // original.
    ASSERT_EQ(copy->GetConnectionCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->GetConnection(i)->Source.Get(), source.get());
    }

    // The link into element 1 of Values finds no array in the copy and is skipped, while the other
    // two deliver.
    copy->PullInputs(0);
    EXPECT_EQ(copy->Scalar, 5.0f);
    EXPECT_EQ(copy->Position.z, 3.0f);
    EXPECT_EQ(copy->Values, nullptr);  // its array is its own, still absent
    // Still zero, because only the copy has pulled so far.
    EXPECT_EQ(original->Scalar, 0.0f);
    EXPECT_EQ(original->Position.z, 0.0f);
    original->PullInputs(0);
    // The source's 5 times the factor 2.
    EXPECT_EQ(original->Values[1], 10.0f);

    // Given no target, Clone creates a plain base node, and the Ref takes over its first count.
    // The connections come along although their ids, from 8 up, lie beyond the base table, so
    // pulling must check them again.
    Ref<j4Base> plain(original->Clone(nullptr));
    EXPECT_STREQ(plain->GetTypeName(), "j4Base");
    EXPECT_EQ(plain->GetConnectionCount(), 3);
    plain->PullInputs(0);  // its table has no such attributes: nothing is copied
}

TEST(j4BaseTest, InfluenceNodesHoldAtMostThree)
{
    Ref<j4Base> node = MakeNode<j4Base>("n");
    Ref<j4Base> light = MakeNode<j4Base>("light");
    for (int i = 0; i < 3; ++i) {
        // The same node may fill several slots and is counted once for each: three plus the test's
        // own make four. The refused fourth call takes no count.
        EXPECT_TRUE(node->AddInfluenceNode(light.get()));
    }
    EXPECT_FALSE(node->AddInfluenceNode(light.get()));
    EXPECT_EQ(light->GetRefCount(), 4);
    node->ClearInfluenceNodes();
    EXPECT_EQ(node->nInfluenceNodes, 0);
    EXPECT_EQ(light->GetRefCount(), 1);
}

TEST(j4BaseTest, ReadingTheBaseSectionNamesTheNodeWhateverIdTheFileGave)
{
    // NodeType is consumed before Read is called, since a loader needs the type to know which
    // class to create. Read then continues from NodeID.
    j4TextGraphReader reader;
    reader.OpenText(
        "begin_section_BASE_ATTRIBUTES\n"
        "  NodeType 6 j4Base\n"
        "  NodeID 5\n"
        "  NodeName 4 cam1\n"
        "  StartTime 1.5\n"
        "  EndTime 2.500000000000\n"
        "end_section\n"
        "begin_section_NEXT\n");
    char type[32] = {};
    ASSERT_TRUE(reader.BeginSection("BASE_ATTRIBUTES"));
    ASSERT_TRUE(reader.ReadText("NodeType", type, sizeof type));
    Ref<j4Base> node = MakeNode<j4Base>();
    EXPECT_TRUE(node->Read(&reader));
    EXPECT_STREQ(node->NodeName.Text(), "cam1");
    // The file says 5, but the id follows from the name, so references by name hash still find the
    // node.
    EXPECT_EQ(node->NodeID, NameToID("cam1"));
    EXPECT_EQ(node->StartTime, 1.5f);
    EXPECT_EQ(node->EndTime, 2.5f);
    // Read has to consume the end of its section, otherwise the next one could not be opened.
    EXPECT_TRUE(reader.BeginSection("NEXT"));
}

class DebugLines : public j4DebugTextDevice {
public:
    void DrawText(int x, int y, const char* text) override
    {
        // Position and text go into one string, so a single comparison covers both placement and
        // order.
        lines.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    std::vector<std::string> lines;
};

class Plain : public j4Base {
public:
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override
    {
        // Calls the base section's drawing directly, so that its own effect on y can be measured.
        return DrawBaseAttributesText(x, y, device);
    }
};

TEST(j4BaseTest, DebugTextDrawsLabelsAndValuesLineByLine)
{
    Ref<j4Base> node = MakeNode<j4Base>("abc");
    node->StartTime = 0.5f;
    DebugLines device;
    int x = 10;
    int y = 20;
    EXPECT_TRUE(node->DrawAttributesText(&x, &y, &device));
    // A heading and five attributes at 15 units a line: 20 + 90 = 110. Values stand 200 units to
    // the right of their labels.
    EXPECT_EQ(y, 20 + 6 * 15);
    const std::vector<std::string> expected = {
        "10,20 BASE_ATTRIBUTES",
        "10,35 NodeType",
        "210,35 j4Base",
        "10,50 NodeID",
        "210,50 " + std::to_string(NameToID("abc")),
        "10,65 NodeName",
        "210,65 abc",
        "10,80 StartTime",
        "210,80 0.5000",
        "10,95 EndTime",
        "210,95 0.0000",
    };
    EXPECT_EQ(device.lines, expected);

    Ref<Plain> plain(new Plain);
    y = 0;
    // Without a device nothing is drawn, but y still advances, so a layout can be measured first.
    // The section drawn directly also adds a gap of 10 below its six lines.
    plain->DrawAttributesText(&x, &y, nullptr);
    EXPECT_EQ(y, 6 * 15 + 10);
}

}  // namespace
