/*
 * Checks what a portal cell draws, how its portal list counts references, and how cells register
 * and pass through graph files. A cell draws a child unless the child's bounding sphere lies
 * wholly outside one of its planes, and the probes write to a shared log so the tests can see
 * which were drawn. The manager lists cells in the order they are added: reading a cell adds it,
 * while making one does not. The manager is shared between tests, so counts are compared with one
 * taken beforehand.
 */
#include "engine/render/j4PortalCell.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/render/j4Portal.h"
#include "engine/render/j4PortalManager.h"
#include "testkit/DebugCapture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "VisibilityFixture.h"

namespace {

using testkit::Counted;
using testkit::NewNode;
using visibility::NewProbe;
using visibility::Probe;

// A probe of the shape kind: its box is in its own space.
class ShapeProbe : public Probe {
public:
    using Probe::Probe;
    // The cell tells shapes apart by their type signature, so a probe that returns the shape's one
    // is tested by its box without being a real shape.
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(j4TypeShape); }

protected:
    ~ShapeProbe() override = default;
};

class j4PortalCellTest : public visibility::VisibilityTest {
protected:
    // A visible cell whose single plane keeps x <= 0.
    Counted<j4PortalCell> Cell(bool withPlane = true)
    {
        Counted<j4PortalCell> cell = NewNode<j4PortalCell>("cell");
        // A new cell is invisible and would draw nothing.
        cell->Visible = 1;
        // With this plane the signed distance of a point is its x, so a sphere is wholly outside
        // when its centre's x is greater than its radius.
        const Vector4D plane{1, 0, 0, 0};
        cell->SetPlanes(&plane, withPlane ? 1 : 0);
        return cell;
    }

    j4HierarchyBase* AddProbe(j4PortalCell& cell, const char* name, Vector3D centre, float radius)
    {
        Counted<Probe> probe = NewProbe(name, &log_);
        probe->BoundingSphereCentroid = centre;
        probe->BoundingSphereRadius = radius;
        // Makes the pushed matrix recognisable. Render tests the sphere's centre as it stands,
        // without this matrix; if it applied it, a probe at 1 would count as being at 2 and be
        // dropped.
        probe->WorldTransformMatrix = Matrix4D::MakeTranslation(centre.x, centre.y, centre.z);
        cell.AppendChild(probe.get());
        return probe.get();
    }

    std::vector<std::string> Draw(j4PortalCell& cell)
    {
        // The log starts empty for each draw, while the renderer's recorded calls add up over the
        // draws of a test.
        log_.clear();
        cell.Render(&renderer_, 0, 1);
        return log_;
    }

    std::vector<std::string> log_;
    testkit::RecordingRenderer renderer_;
};

TEST_F(j4PortalCellTest, DrawsTheChildrenNotWhollyOutsideItsPlanes)
{
    Counted<j4PortalCell> cell = Cell();
    AddProbe(*cell, "inside", {-5, 0, 0}, 1);
    AddProbe(*cell, "crossing", {0.5f, 0, 0}, 1);
    AddProbe(*cell, "touching", {1, 0, 0}, 1);  // distance equal to the radius
    AddProbe(*cell, "beyond", {1.001f, 0, 0}, 1);
    AddProbe(*cell, "unhidden", {-5, 0, 0}, 1)->Visible = 0;  // its own Render decides
    // Distance less radius is -6 for "inside", -0.5 for "crossing", 0 for "touching" and 0.001 for
    // "beyond"; only a value above 0 drops the child. The rest keep the order they were added in.
    EXPECT_EQ(Draw(*cell), (std::vector<std::string>{"draw inside", "draw crossing", "draw touching", "draw unhidden"}));
    // Each drawn child under its own world matrix.
    const std::vector<testkit::RenderCall> pushes = renderer_.CallsOf("PushModelMatrix");
    ASSERT_EQ(pushes.size(), 4u);
    // The third push belongs to "touching", and element 12 is the x of its translation.
    EXPECT_EQ(pushes[2].args[12], 1.0);
    EXPECT_EQ(renderer_.Count("PopModelMatrix"), 4u);

    // Without planes every child is drawn; an invisible cell draws nothing.
    cell->SetPlanes(nullptr, 0);
    // The fifth is "beyond", which the plane had kept out.
    EXPECT_EQ(Draw(*cell).size(), 5u);
    cell->Visible = 0;
    EXPECT_TRUE(Draw(*cell).empty());
    EXPECT_EQ(NewNode<j4PortalCell>()->Visible, 0);
}

TEST_F(j4PortalCellTest, AShapeChildIsTestedByItsBoxCarriedIntoTheCellsWorld)
{
    Counted<j4PortalCell> cell = Cell();
    Counted<ShapeProbe> shape(new ShapeProbe(&log_));
    shape->BindAttributeTable();
    shape->SetName("shape");
    shape->BoundingBoxMin = {-1, -1, -1};
    shape->BoundingBoxMax = {1, 1, 1};
    // This sphere is on the kept side of the plane in each case below, so a cell that used it
    // would draw the shape at 1.74 as well.
    shape->BoundingSphereCentroid = {-50, 0, 0};
    cell->AppendChild(shape.get());
    // The box -1..1 carried by the cell's world matrix: centre (x, 0, 0),
    // radius sqrt(3); the stale sphere of the child is not used.
    const std::pair<float, bool> cases[] = {{0.0f, true}, {1.73f, true}, {1.74f, false}};
    for (const auto& [x, drawn] : cases) {
        cell->WorldTransformMatrix = Matrix4D::MakeTranslation(x, 0, 0);
        // sqrt(3), about 1.732, is half the box's diagonal. At 1.73 the box itself spans x 0.73 to
        // 2.73 and is outside the plane, yet it is drawn, because the sphere around the box
        // decides. The test may keep a child that is just outside but does not drop one that
        // reaches in.
        EXPECT_EQ(Draw(*cell).size(), drawn ? 1u : 0u) << x;
    }
}

TEST_F(j4PortalCellTest, ContainsSphereCarriesTheCentreByTheNodesWorldMatrix)
{
    Counted<j4PortalCell> cell = Cell();
    Counted<Probe> leaf = NewProbe("leaf", &log_);
    leaf->BoundingSphereCentroid = {-1, 0, 0};
    leaf->BoundingSphereRadius = 1;
    // Unlike Render, ContainsSphere moves a plain node's centre by its world matrix: -1 is inside,
    // and further down -1 + 2.01 = 1.01 exceeds the radius 1.
    EXPECT_TRUE(cell->ContainsSphere(leaf.get()));
    leaf->WorldTransformMatrix = Matrix4D::MakeTranslation(2, 0, 0);  // centre at x = 1: touching
    EXPECT_TRUE(cell->ContainsSphere(leaf.get()));
    leaf->WorldTransformMatrix = Matrix4D::MakeTranslation(2.01f, 0, 0);
    EXPECT_FALSE(cell->ContainsSphere(leaf.get()));

    // A transform's sphere is in world space already: only rotated, not moved.
    Counted<j4Transform> transform = NewNode<j4Transform>("t");
    transform->BoundingSphereCentroid = {-1, 0, 0};
    transform->BoundingSphereRadius = 0.5f;
    transform->WorldTransformMatrix = Matrix4D::MakeTranslation(100, 0, 0);
    // Moved by 100, the centre would be at 99 and outside; it stays at -1, inside.
    EXPECT_TRUE(cell->ContainsSphere(transform.get()));
    transform->WorldTransformMatrix = Matrix4D::FromEulerAngles(0, 0, 3.14159265f, RotateXYZ);
    // Half a turn about z takes (-1, 0, 0) to (1, 0, 0), and the distance 1 is more than the
    // radius 0.5.
    EXPECT_FALSE(cell->ContainsSphere(transform.get()));

    // A cell without planes bounds nothing, so the sphere refused just above passes.
    EXPECT_TRUE(Cell(false)->ContainsSphere(transform.get()));
}

TEST_F(j4PortalCellTest, PortalListCountsItsReferences)
{
    Counted<j4Portal> a = NewNode<j4Portal>("a"), b = NewNode<j4Portal>("b"), c = NewNode<j4Portal>("c");
    j4PortalList list;
    list.SetCount(3);
    list[0].Assign(a.get());
    list[1].Assign(b.get());
    list[2].Assign(c.get());
    // One reference is the local variable's and the other the list's.
    EXPECT_EQ(b->GetRefCount(), 2);
    // Shrinking releases the entries that are cut off and leaves the kept one as it was.
    list.SetCount(1);
    EXPECT_EQ(list.GetLastIndex(), 0);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(c->GetRefCount(), 1);
    // Growing again keeps entry 0 and must give empty entries behind it, not the b and c that were
    // there before.
    list.SetCount(4);
    EXPECT_EQ(list.GetLastIndex(), 3);
    EXPECT_EQ(list[0].Get(), a.get());
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(list[i].IsResolved());
        EXPECT_EQ(list[i].GetID(), 0u);
    }
    list.SetCount(0);
    // An empty list has the last index -1, so a loop from 0 up to it does not run.
    EXPECT_EQ(list.GetLastIndex(), -1);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(j4PortalCellTest, TheManagerListsCellsInTheOrderTheyAreAdded)
{
    j4PortalManager* manager = j4PortalManager::Instance();
    const std::size_t before = manager->CellCount();
    Counted<j4PortalCell> a = NewNode<j4PortalCell>("a"), b = NewNode<j4PortalCell>("b");
    Counted<j4PortalCell> stranger = NewNode<j4PortalCell>("stranger");
    EXPECT_EQ(manager->CellCount(), before);  // made, not read: not listed
    manager->AddCell(a.get());
    manager->AddCell(b.get());
    manager->RemoveCell(stranger.get());  // not listed: nothing changes
    // This is a copy of the list, so it has to be fetched again after the removal below.
    std::vector<j4PortalCell*> cells = manager->Cells();
    ASSERT_EQ(cells.size(), before + 2);
    EXPECT_EQ(cells[before], a.get());
    EXPECT_EQ(cells[before + 1], b.get());
    manager->RemoveCell(a.get());
    cells = manager->Cells();
    ASSERT_EQ(cells.size(), before + 1);
    EXPECT_EQ(cells.back(), b.get());
    // A living cell holds a reference to the manager even when it is not listed: c adds one while
    // it exists and gives it back at the end of its block.
    const std::int32_t references = manager->GetRefCount();
    {
        Counted<j4PortalCell> c = NewNode<j4PortalCell>();
        EXPECT_EQ(manager->GetRefCount(), references + 1);
    }
    EXPECT_EQ(manager->GetRefCount(), references);
}

class j4PortalFileTest : public j4PortalCellTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The suite's parameter is the file extension, which picks the form the graph is saved in.
    std::string Path(const char* base = "portals") const { return dir_.File(std::string(base) + GetParam()); }

    testkit::TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(Forms, j4PortalFileTest, ::testing::Values(".zna", ".znb"));

TEST_P(j4PortalFileTest, CellsAndPortalsGoThroughAGraphFileAndRegisterWhenRead)
{
    const std::size_t before = j4PortalManager::Instance()->CellCount();
    {
        // This graph goes away with its block, so the nodes looked at later come from the reading.
        Counted<j4Graph> graph = NewNode<j4Graph>();
        j4PortalCell* hall = testkit::AddNode(*graph, NewNode<j4PortalCell>("hall"));
        j4PortalCell* yard = testkit::AddNode(*graph, NewNode<j4PortalCell>("yard"));
        j4Portal* door = testkit::AddNode(*graph, NewNode<j4Portal>("door"));
        hall->Visible = 1;
        door->Open = false;
        // The door gets its cells by id and not by counted pointer. The cells count the door, so
        // counting back would make a ring that never lets go.
        door->pPortalCellA.SetFromID(hall->NodeID);
        door->pPortalCellB.SetFromID(yard->NodeID);
        ASSERT_TRUE(door->AllocatePolygon(4));
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The two bits of i give the corners of a unit square at z 0.5: i = 3 gives (1, 1,
            // 0.5), which is checked after the reading.
            door->Polygon[i] = {static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.5f};
        }
        for (j4PortalCell* cell : {hall, yard}) {
            // The list needs its entry before the door can be assigned to it. Both cells share the
            // one door.
            cell->Portals().SetCount(1);
            cell->Portals()[0].Assign(door);
            graph->AddChild(cell);
        }
        ASSERT_TRUE(testkit::SaveGraph(*graph, Path()));
    }
    // The section names can be searched for in the text form only.
    if (std::string(GetParam()) == ".zna") {
        const std::string text = testkit::ReadBytes(Path());
        const std::size_t portal = text.find("PORTAL_ATTRIBUTES");
        ASSERT_NE(portal, std::string::npos);
        // A portal's record has no hierarchy section between its base section and its own.
        const std::size_t record = text.rfind("j4Portal\n", portal);
        EXPECT_EQ(text.substr(record, portal - record).find("HIERARCHY_BASE_ATTRIBUTES"), std::string::npos);
    }
    {
        Counted<j4Graph> graph = testkit::LoadGraph(Path());
        ASSERT_TRUE(graph);
        EXPECT_EQ(j4PortalManager::Instance()->CellCount(), before + 2);
        auto* hall = static_cast<j4PortalCell*>(graph->FindNode(NameToID("hall")));
        auto* yard = static_cast<j4PortalCell*>(graph->FindNode(NameToID("yard")));
        auto* door = static_cast<j4Portal*>(graph->FindNode(NameToID("door")));
        ASSERT_TRUE(hall && yard && door);
        EXPECT_TRUE(hall->IsExactType(j4TypePortalCell));
        // hall was saved as 1 and yard left at 0, so both values are seen to come back.
        EXPECT_EQ(hall->Visible, 1);
        EXPECT_EQ(yard->Visible, 0);
        ASSERT_EQ(hall->Portals().Count(), 1);
        EXPECT_EQ(hall->Portals()[0].Get(), door);
        EXPECT_FALSE(door->Open);
        // The ids are looked up in the graph passed in, so the door leads to the cells just read.
        EXPECT_EQ(door->FindCell(0, graph.get()), hall);
        EXPECT_EQ(door->FindCell(1, graph.get()), yard);
        ASSERT_EQ(door->NumberOfVertices, 4u);
        EXPECT_EQ(door->Polygon[3].x, 1.0f);
        EXPECT_EQ(door->Polygon[3].y, 1.0f);
        EXPECT_EQ(door->Polygon[3].z, 0.5f);
    }
    // The graph let go: the cells are gone from the manager (and nothing
    // keeps the cells and their portal alive among themselves).
    EXPECT_EQ(j4PortalManager::Instance()->CellCount(), before);
}

TEST_P(j4PortalFileTest, RefusesCountsItCannotHold)
{
    // For each kind: a count below zero, one past the limit, and one far beyond what the record
    // holds.
    struct Case {
        bool cell;
        std::int32_t count;
    } cases[] = {
        {true, -1}, {true, j4PortalCell::kMaxPortals + 1}, {true, 5000000},
        {false, -1}, {false, static_cast<std::int32_t>(j4Portal::kMaxVertices) + 1}, {false, 5000000},
    };
    for (const Case& c : cases) {
        {
            // The writer ends with this block, before the same path is opened for reading.
            std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(Path("bad").c_str(), 0));
            if (c.cell) {
                NewNode<j4HierarchyBase>("bad")->Write(writer.get());
                writer->BeginSection("PORTALCELL_ATTRIBUTES");
                writer->Write("Portals", &c.count, 1);
            } else {
                // A portal's record has no hierarchy section, so j4Base writes its start, where
                // the cell above needs j4HierarchyBase.
                NewNode<j4Base>("bad")->Write(writer.get());
                writer->BeginSection("PORTAL_ATTRIBUTES");
                const bool open = true;
                const j4NodeRef none;
                writer->Write("Open", &open, 1);
                writer->Write("pPortalCellA", &none, 1);
                writer->Write("pPortalCellB", &none, 1);
                writer->Write("NumberOfVertices", &c.count, 1);
            }
            const Vector3D points[2] = {};
            // Two points are written whatever the count says, so a reader that went by 5000000
            // would run out of data.
            writer->Write("Polygon", points, 2);
            writer->EndSection();
        }
        const std::size_t before = j4PortalManager::Instance()->CellCount();
        testkit::DebugCapture debug;
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(Path("bad").c_str(), nullptr));
        char type[64] = {};
        reader->BeginSection("BASE_ATTRIBUTES");
        // The type name is taken from the record before Read is called, which carries on from
        // there.
        reader->ReadText("NodeType", type, sizeof type);
        if (c.cell) {
            EXPECT_FALSE(NewNode<j4PortalCell>()->Read(reader.get())) << c.count;
            // A cell that fails to read must not be left in the manager's list.
            EXPECT_EQ(j4PortalManager::Instance()->CellCount(), before);
        } else {
            Counted<j4Portal> portal = NewNode<j4Portal>();
            EXPECT_FALSE(portal->Read(reader.get())) << c.count;
            // A refused count leaves no polygon behind.
            EXPECT_EQ(portal->Polygon, nullptr);
        }
        EXPECT_FALSE(debug.Text().empty());
    }
}

}  // namespace
