/*
 * Loads, saves and checks the opening between two cells. Read fills the flag, the two cell
 * references and the outline; ResolveConnections then only reports ids that the graph lacks, and
 * FindCell looks a cell up afresh on each call. The outline is owned by polygon_, while Polygon
 * and NumberOfVertices mirror it, so a change of size has to go through AllocatePolygon.
 */
#include "engine/render/j4Portal.h"

#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

namespace {

const char* NameOf(const j4Base& node)
{
    return node.NodeName.Text() ? node.NodeName.Text() : "(unnamed)";
}

// A reference as the writers want it: resolved to the node of the graph
// being written when there is one (the text form writes names).
j4NodeRef ForWriting(const j4NodeRef& ref)
{
    // Without a current graph, with an id of 0 or when the graph does not find the node, the id
    // alone is carried over.
    j4NodeRef out;
    j4Graph* graph = GetCurrentGraph();
    j4Base* node = graph && ref.GetID() != 0 ? graph->FindNode(ref.GetID()) : nullptr;
    if (node) {
        out.Assign(node);
    } else {
        out.SetFromID(ref.GetID());
    }
    return out;
}

}  // namespace

j4Base* j4Portal::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Portal;
}

void j4Portal::InitAttributeTable(j4AttributeTable& table)
{
    // The base's entries and the flag; the hierarchy's are not named.
    j4Base::InitAttributeTable(table);
    table.Add("Open", AttributeBool, &AttributeField<&j4Portal::Open>);
}

bool j4Portal::AllocatePolygon(std::uint32_t n)
{
    // The old outline goes first, so a refused count leaves a null pointer and a count of 0 rather
    // than stale points.
    polygon_.clear();
    Polygon = nullptr;
    NumberOfVertices = 0;
    if (n > kMaxVertices) {
        plat::DebugPrintf("j4Portal: %s: %u outline points refused\n", NameOf(*this), n);
        return false;
    }
    polygon_.assign(n, Vector3D{0, 0, 0});
    NumberOfVertices = n;
    // data() of an empty vector need not be null, so n = 0 gets an explicit null.
    Polygon = polygon_.empty() ? nullptr : polygon_.data();
    return true;
}

bool j4Portal::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("PORTAL_ATTRIBUTES");
    reader->Read("Open", &Open, 1);
    reader->Read("pPortalCellA", &pPortalCellA, 1);
    reader->Read("pPortalCellB", &pPortalCellB, 1);
    std::int32_t count = 0;
    // A negative count that came this far would turn into a huge unsigned one (-1 becomes
    // 4294967295) and be refused by AllocatePolygon.
    if (!reader->ReadCount("NumberOfVertices", &count, sizeof(Vector3D)) ||
        !AllocatePolygon(static_cast<std::uint32_t>(count))) {
        plat::DebugPrintf("j4Portal: %s: the outline of %s cannot be read\n", reader->GetFileName(), NameOf(*this));
        return false;
    }
    if (count > 0 && !reader->Read("Polygon", Polygon, count)) {
        plat::DebugPrintf("j4Portal: %s: %d outline points cannot be read\n", reader->GetFileName(), count);
        return false;
    }
    reader->EndSection();
    return true;
}

bool j4Portal::Write(j4GraphWriter* writer)
{
    // Each call stands to the left of "&& ok", so the later fields are still written after a
    // failure, and the result is false if one of them failed.
    bool ok = j4Base::Write(writer);
    const j4NodeRef a = ForWriting(pPortalCellA);
    const j4NodeRef b = ForWriting(pPortalCellB);
    const auto count = static_cast<std::int32_t>(NumberOfVertices);
    ok = writer->BeginSection("PORTAL_ATTRIBUTES") && ok;
    ok = writer->Write("Open", &Open, 1) && ok;
    ok = writer->Write("pPortalCellA", &a, 1) && ok;
    ok = writer->Write("pPortalCellB", &b, 1) && ok;
    ok = writer->Write("NumberOfVertices", &count, 1) && ok;
    ok = writer->Write("Polygon", Polygon, count) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4Portal::ResolveConnections(j4NodeLookup* graph)
{
    j4HierarchyBase::ResolveConnections(graph);
    for (int end = 0; end < 2; ++end) {
        const std::uint32_t id = (end == 0 ? pPortalCellA : pPortalCellB).GetID();
        if (id != 0 && !FindCell(end, graph)) {
            plat::DebugPrintf("j4Portal: %s: cell %c (id %08X) is not in the graph\n", NameOf(*this), 'A' + end, id);
        }
    }
}

// Any end other than 0 selects cell B.
j4Base* j4Portal::FindCell(int end, j4NodeLookup* graph) const
{
    const std::uint32_t id = (end == 0 ? pPortalCellA : pPortalCellB).GetID();
    return graph && id != 0 ? graph->FindNode(id) : nullptr;
}
