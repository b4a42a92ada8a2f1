/*
 * Gives graph nodes typed attributes and moves values between them along connection records, which
 * the receiving node owns. Attributes are addressed by their position in a class table, so a table
 * must be bound before the setters, Connect or PullInputs can find a value. Connect files a
 * record, ResolveConnections looks up its source, AddToEvaluationList puts sources ahead of their
 * readers, and SetTime then pulls the inputs and moves the clock on. The element checks in Connect
 * and the copies in PullInputs share ConnectionValue, so both apply the same array bounds.
 * Cloning, reading and writing work on the same fields and records.
 */
#include "engine/core/j4Base.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/core/j4DebugText.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "platform/debug.h"

namespace {

// Evaluation lists are built by recursion over connection sources (each class
// may add further inputs of its own); a chain deeper than this is refused
// rather than allowed to exhaust the loader thread's stack.
constexpr int kMaxEvaluationDepth = 1000;
// The number of AddToEvaluationList calls now open on this thread. Each call that raises it lowers
// it again before returning, and the early returns come before the increment, so it is back at 0
// when the outermost call ends.
thread_local int evaluationDepth = 0;

// The copy kind of a destination attribute type: array types copy their
// element type.
std::uint32_t CopyKindOf(std::uint32_t type)
{
    switch (type) {
    case AttributeVoidPointer: return AttributeVoid;
    case AttributeCharPointer: return AttributeChar;
    case AttributeShortPointer: return AttributeShort;
    case AttributeLongPointer: return AttributeLong;
    case AttributeFloatPointer: return AttributeFloat;
    case AttributeDoublePointer: return AttributeDouble;
    // Types that are not listed are their own copy kind, so a Vector3D destination copies as a
    // Vector3D.
    default: return type;
    }
}

// The element count of an array attribute, from its count attribute.
std::uint32_t ArrayCount(j4Base& node, const j4AttributeTable& table, const j4AttributeEntry& entry)
{
    // A countAttribute of 0 means that the array names no count. Position 0 is NodeID in the base
    // table, so no real count is lost by this.
    const j4AttributeEntry* count = entry.countAttribute ? table.Entry(entry.countAttribute) : nullptr;
    if (!count || !count->access) {
        return 0;
    }
    std::int32_t n = 0;
    if (count->type == AttributeLong) {
        std::memcpy(&n, count->access(node), sizeof n);
    } else if (count->type == AttributeShort) {
        std::int16_t s;
        std::memcpy(&s, count->access(node), sizeof s);
        // A 16-bit count is read through its own type and then widened; copying four bytes from it
        // would take in whatever lies beside it.
        n = s;
    }
    // A negative count becomes 0, which puts every element out of range. Cast directly, -1 would
    // turn into 4294967295 and let any index through.
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

// Whether the attribute holds the element count of an array of the table.
// Counts are structural: the node sizes its arrays by them, so nothing but
// the node itself may change them.
bool IsArrayCount(const j4AttributeTable& table, std::uint32_t attribute)
{
    for (std::uint32_t i = 0; i < table.Count(); ++i) {
        // Entries without a count carry 0, so attribute 0 must be excluded or it would match all
        // of them and NodeID would pass for a count.
        if (table.Entry(i)->countAttribute == attribute && attribute != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Connect stamps new records with connecting, and ResolveConnections compares the stamps with
// resolving. Both are per thread, so a reading on one thread does not disturb one on another; 0
// stands for no reading.
thread_local std::uint32_t j4ConnectionMarks::connecting = 0;
thread_local std::uint32_t j4ConnectionMarks::resolving = 0;

std::uint32_t j4ConnectionMarks::Next()
{
    // Shared by all threads, so two readings running at once draw different marks. Relaxed order
    // is enough because only the uniqueness of the number matters, not the order of other memory
    // accesses.
    static std::atomic<std::uint32_t> last{0};
    std::uint32_t mark = last.fetch_add(1, std::memory_order_relaxed) + 1;
    // 0 is kept for "no mark", so it must not be handed out. When last holds 4294967295 the sum
    // wraps to 0, and the second fetch_add finds 0 and yields 1.
    if (mark == 0) {  // after four billion readings
        mark = last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    return mark;
}

// Gives the bytes that PullInputs moves for a copy kind. Kinds outside the list, such as strings
// and node references, give 0 and are skipped there, because a raw byte copy would bypass the
// Assign calls that manage them.
std::uint32_t ConnectionCopySize(std::uint32_t copyKind)
{
    switch (copyKind) {
    case AttributeBool:
    case AttributeChar: return 1;
    case AttributeShort: return 2;
    case AttributeLong:
    case AttributeFloat: return 4;
    case AttributeDouble: return 8;
    case AttributeVector2D: return 8;
    case AttributeVector3D: return 12;
    case AttributeVector4D:
    case AttributeMatrix2D: return 16;
    case AttributeMatrix3D: return 36;
    case AttributeMatrix4D: return 64;
    case AttributeMatrix3x2: return 24;
    case AttributeMatrix4x3: return 48;
    default: return 0;
    }
}

// Deleting one record deletes all that follow it. The loop detaches each record before deleting
// it, so the nested destructor finds an empty rest; plain chained deletes would recurse once per
// record and could exhaust the stack on a long list.
j4Connection::~j4Connection()
{
    // The rest of the list goes too, one record at a time.
    j4Connection* rest = Next;
    Next = nullptr;
    while (rest) {
        j4Connection* after = rest->Next;
        rest->Next = nullptr;
        delete rest;
        rest = after;
    }
}

// ------------------------------------------------------------------ j4Base

j4Base* j4Base::CreateNode(std::uint32_t)
{
    // Yields null when memory runs out, so the caller must check. The new node has no attribute
    // table until BindAttributeTable is called on it.
    return new (std::nothrow) j4Base;
}

j4Base::~j4Base()
{
    // The references are released and the count set to 0 first; deleting the head record then
    // frees the whole connection list.
    ClearInfluenceNodes();
    delete connections_;
}

void j4Base::InitAttributeTable(j4AttributeTable& table)
{
    // The order of these lines fixes the attribute ids: NodeID is 0, nInfluenceNodes is 2 and
    // EndTime is 7, and derived classes append after them. Connection records store these ids and
    // WriteConnections writes them out, so inserting or moving an entry would make existing
    // records point at other attributes.
    table.Add("NodeID", AttributeLong, &AttributeField<&j4Base::NodeID>);
    table.Add("NodeName", AttributeString, &AttributeField<&j4Base::NodeName>);
    table.Add("nInfluenceNodes", AttributeLong, &AttributeField<&j4Base::nInfluenceNodes>);
    table.Add("InfluenceNodeArray", AttributeBaseNodePointer,
              [](j4Base& node) -> void* { return &node.InfluenceNodeArray[0]; }, 2);
    table.Add("CurrentTime", AttributeFloat, &AttributeField<&j4Base::CurrentTime>);
    table.Add("LastTime", AttributeFloat, &AttributeField<&j4Base::LastTime>);
    table.Add("StartTime", AttributeFloat, &AttributeField<&j4Base::StartTime>);
    table.Add("EndTime", AttributeFloat, &AttributeField<&j4Base::EndTime>);
}

void j4Base::BindAttributeTable()
{
    // Being virtual, this binds the table of the node's real class. It cannot be left to the base
    // constructor, where the call would reach only this version.
    SetAttributeTable(&j4ClassAttributeTable<j4Base>());
}

void j4Base::SetTime(float time)
{
    // Inputs come in before the clock moves. A connection that feeds CurrentTime therefore ends up
    // in LastTime, and CurrentTime still takes the time passed in.
    PullInputs(time);
    LastTime = CurrentTime;
    CurrentTime = time;
    Flags &= ~FlagChanged;
}

void j4Base::Prepare(j4Graph*) {}

// Puts this node at the head and then lets each source put itself in front. If A reads B and then
// C, and C reads B, the list grows as A; B A; C B A. C then asks for B again, which is moved from
// the middle to the front: B C A. Moving an entry instead of keeping its first place is what holds
// every source ahead of its later readers.
bool j4Base::AddToEvaluationList(j4NodeListEntry*& head)
{
    // A graph building its list indexes it, so long lists cost no walks.
    j4NodeListIndex* index = j4NodeListIndex::For(&head);
    // The list's entry may hold the only count on this node while it moves.
    j4NodeRef self;
    // Without an index the list itself is searched.
    if (j4NodeListEntry* entry = index ? index->Find(this) : FindNodeListEntry(head, this)) {
        // Only a node already in the list can close a loop, so the cycle walk is run just for
        // those. With A reading B and B reading A, the second visit to A stops here and ends the
        // recursion.
        if (entry == head || HasInfluenceCycle(this) != 0) {
            return false;
        }
        self.Assign(this);
        // The index is told before the entry is freed, so that it is not left with an entry that
        // no longer exists.
        if (index) {
            index->Removed(this);
        }
        entry->Unlink();
        delete entry;
    }
    // The outermost node is tested at depth 0, so 1000 nested nodes pass and the next one is
    // refused.
    if (evaluationDepth >= kMaxEvaluationDepth) {
        plat::DebugPrintf("j4Base: connections of %s nest deeper than %d nodes; not evaluated\n",
                          NodeName.Text() ? NodeName.Text() : "(unnamed)", kMaxEvaluationDepth);
        return false;
    }
    // The entry must be in place before the sources are visited: they go in front of it, and
    // finding it is how a loop back to this node is noticed.
    head = new j4NodeListEntry(this, head);
    if (index) {
        index->Added(head);
    }
    ++evaluationDepth;
    for (j4Connection* c = connections_; c; c = c->Next) {
        if (j4Base* source = c->Source.Get()) {
            source->AddToEvaluationList(head);
        }
    }
    --evaluationDepth;
    return true;
}

bool j4Base::CollectSpecialNode(j4NodeListEntry*&)
{
    return false;
}

void j4Base::DrawTextLine(int* x, int* y, j4DebugTextDevice* device, const char* label, const char* value, int step)
{
    // A null device draws nothing, but y still moves on, so the layout stays the same with or
    // without one.
    if (device) {
        device->DrawText(*x, *y, label);
        if (value) {
            device->DrawText(*x + 200, *y, value);
        }
    }
    *y += step;
}

// Draws six lines of 15 pixels, so y ends 90 further down.
bool j4Base::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    // Room enough for any float under %.4f: the largest takes a sign, 39 digits, a point and 4
    // decimals, plus the end mark, 46 bytes in all.
    char text[64];
    DrawTextLine(x, y, device, "BASE_ATTRIBUTES", nullptr);
    DrawTextLine(x, y, device, "NodeType", GetTypeName());
    std::snprintf(text, sizeof text, "%u", NodeID);
    DrawTextLine(x, y, device, "NodeID", text);
    DrawTextLine(x, y, device, "NodeName", NodeName.Text() ? NodeName.Text() : "");
    std::snprintf(text, sizeof text, "%.4f", StartTime);
    DrawTextLine(x, y, device, "StartTime", text);
    std::snprintf(text, sizeof text, "%.4f", EndTime);
    DrawTextLine(x, y, device, "EndTime", text);
    return true;
}

bool j4Base::DrawBaseAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    // The qualified name calls the base version directly. A virtual call would come back to the
    // override of a derived class, which may be the caller, and never end.
    j4Base::DrawAttributesText(x, y, device);
    DrawTextLine(x, y, device, "BASE_ATTRIBUTES", nullptr, 10);
    return true;
}

void j4Base::SetName(const char* text)
{
    // An unnamed node gets id 0 directly rather than the id of an empty text.
    if (!text || !*text) {
        NodeName.Assign(nullptr);
        NodeID = 0;
        return;
    }
    NodeName.Assign(text);
    NodeID = NameToID(NodeName.Text());
}

bool j4Base::Read(j4GraphReader* reader)
{
    std::uint32_t id = 0;
    // Read per node: only the end mark is cleared, for a reader that finds
    // no text at all.
    char name[1024];
    name[0] = '\0';
    reader->Read("NodeID", &id, 1);
    // Text that cannot be read counts as no name, so SetName leaves the node unnamed; the buffer
    // is cleared again in case part of it was filled.
    if (!reader->ReadText("NodeName", name, sizeof name)) {
        name[0] = '\0';
    }
    reader->Read("StartTime", &StartTime, 1);
    reader->Read("EndTime", &EndTime, 1);
    // The id always follows the name, whatever id the file gave.
    SetName(name);
    reader->EndSection();
    return true;
}

bool j4Base::Write(j4GraphWriter* writer)
{
    bool ok = writer->BeginSection("BASE_ATTRIBUTES");
    // The call stands before "&& ok" so that it runs even after an earlier failure. The section is
    // then still written through and closed, while the result stays false.
    ok = writer->WriteText("NodeType", GetTypeName()) && ok;
    ok = writer->Write("NodeID", &NodeID, 1) && ok;
    ok = writer->Write("NodeName", &NodeName, 1) && ok;
    ok = writer->Write("StartTime", &StartTime, 1) && ok;
    ok = writer->Write("EndTime", &EndTime, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

bool j4Base::WriteHierarchyLinks(j4GraphWriter*)
{
    // Writes nothing, which agrees with the 0 from GetHierarchyLinkCount. A class that overrides
    // one must override the other.
    return true;
}

std::int32_t j4Base::GetHierarchyLinkCount()
{
    return 0;
}

std::int32_t j4Base::GetChildCount()
{
    return 0;
}

// Looks up the source of each record in the graph. Records stamped by the reading now in progress
// are passed over if their source is already known; with a mark of 0 none is passed over.
void j4Base::ResolveConnections(j4NodeLookup* graph)
{
    const std::uint32_t skip = j4ConnectionMarks::resolving;
    for (j4Connection* c = connections_; c; c = c->Next) {
        if (skip != 0 && c->ReadMark == skip && c->Source.IsResolved()) {
            continue;  // found by this graph's look-up a moment ago
        }
        c->Source.Resolve(graph);
    }
}

bool j4Base::GetChecksum(std::uint32_t*)
{
    return false;
}

j4Base* j4Base::Clone(j4Base* target)
{
    // Only a null target gets a plain j4Base, so a derived class must pass in a node of its own
    // class to keep its type.
    if (!target) {
        target = new j4Base;
    }
    target->BindAttributeTable();
    // Records keep their attribute ids and indices, so they address the
    // same attributes of the target; their values are found from those.
    for (j4Connection* c = connections_; c; c = c->Next) {
        auto* copy = new j4Connection;
        copy->Source.CopyFrom(c->Source);
        copy->CopyKind = c->CopyKind;
        copy->InputAttributeID = c->InputAttributeID;
        copy->OutputAttributeID = c->OutputAttributeID;
        copy->InputIndex = c->InputIndex;
        copy->OutputIndex = c->OutputIndex;
        copy->ConversionFactor = c->ConversionFactor;
        // Each copy goes in at the head, so the copied records stand in reverse order, ahead of
        // any the target already had.
        copy->Next = target->connections_;
        target->connections_ = copy;
    }
    // Goes through SetName so that the name and NodeID of the target change together.
    target->SetName(NodeName.Text());
    target->ClearInfluenceNodes();
    for (int i = 0; i < nInfluenceNodes; ++i) {
        target->InfluenceNodeArray[i].CopyFrom(InfluenceNodeArray[i]);
    }
    target->nInfluenceNodes = nInfluenceNodes;
    target->CurrentTime = CurrentTime;
    target->LastTime = LastTime;
    target->StartTime = StartTime;
    target->EndTime = EndTime;
    target->Flags = Flags;
    target->ClassFlags = ClassFlags;
    // The graph filing and list index fields are not copied: they tell where this node is held,
    // not what it contains.
    return target;
}

// -------------------------------------------------------------- attributes

std::int32_t j4Base::FindAttribute(const char* name) const
{
    return attributeTable_ ? attributeTable_->Find(name) : -1;
}

namespace {

// The value of attribute at index when its type is exactly type; else null.
void* TypedValue(j4Base& node, const j4AttributeTable* table, std::uint32_t attribute, std::uint32_t type)
{
    const j4AttributeEntry* entry = table ? table->Entry(attribute) : nullptr;
    if (!entry || entry->type != type || !entry->access) {
        return nullptr;
    }
    return entry->access(node);
}

// Shared by the setters for plain values. A missing attribute, a wrong type or an array count
// returns false before the flag or the value is touched.
template <typename T>
bool StoreAttribute(j4Base& node, const j4AttributeTable* table, std::uint32_t attribute, std::uint32_t type,
                    const T& value)
{
    void* where = TypedValue(node, table, attribute, type);
    if (!where) {
        return false;
    }
    if (IsArrayCount(*table, attribute)) {
        // Counts are the node's own business: it sizes its arrays by them.
        plat::DebugPrintf("j4Base: attribute %u is an array count and cannot be set\n", attribute);
        return false;
    }
    node.Flags |= j4Base::FlagChanged;
    std::memcpy(where, &value, sizeof value);
    return true;
}

}  // namespace

bool j4Base::SetBoolAttribute(std::uint32_t attribute, bool value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeBool, value);
}

bool j4Base::SetCharAttribute(std::uint32_t attribute, char value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeChar, value);
}

bool j4Base::SetShortAttribute(std::uint32_t attribute, std::int16_t value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeShort, value);
}

bool j4Base::SetLongAttribute(std::uint32_t attribute, std::int32_t value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeLong, value);
}

bool j4Base::SetFloatAttribute(std::uint32_t attribute, float value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeFloat, value);
}

bool j4Base::SetVector2DAttribute(std::uint32_t attribute, const Vector2D& value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeVector2D, value);
}

bool j4Base::SetVector3DAttribute(std::uint32_t attribute, const Vector3D& value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeVector3D, value);
}

bool j4Base::SetVector4DAttribute(std::uint32_t attribute, const Vector4D& value, int)
{
    return StoreAttribute(*this, attributeTable_, attribute, AttributeVector4D, value);
}

bool j4Base::SetStringAttribute(std::uint32_t attribute, const char* value, int)
{
    auto* text = static_cast<j4String*>(TypedValue(*this, attributeTable_, attribute, AttributeString));
    if (!text) {
        return false;
    }
    Flags |= FlagChanged;
    // Strings own their text, so the value goes through Assign instead of the byte copy used for
    // plain types.
    text->Assign(value);
    return true;
}

bool j4Base::SetNodeAttribute(std::uint32_t attribute, j4Base* value, int)
{
    auto* ref = static_cast<j4NodeRef*>(TypedValue(*this, attributeTable_, attribute, AttributeBaseNodePointer));
    if (!ref) {
        return false;
    }
    Flags |= FlagChanged;
    // Assign keeps the reference held by this slot in order; overwriting its bytes would not.
    ref->Assign(value);
    return true;
}

char* j4Base::GetCharArrayAttribute(std::uint32_t attribute, std::uint32_t element)
{
    const j4AttributeEntry* entry = attributeTable_ ? attributeTable_->Entry(attribute) : nullptr;
    if (!entry || entry->type != AttributeCharPointer || !entry->access) {
        return nullptr;
    }
    // With a capacity of 16, elements 0 to 15 are accepted and 16 gives null.
    if (entry->capacity != 0 && element >= entry->capacity) {
        return nullptr;
    }
    // The characters lie in the node itself, so access gives the first one directly, unlike a
    // float array, where it gives the address of a pointer.
    return static_cast<char*>(entry->access(*this)) + element;
}

void* j4Base::ConnectionValue(std::uint32_t attribute, std::uint32_t element, std::size_t* size)
{
    *size = 0;
    const j4AttributeEntry* entry = attributeTable_ ? attributeTable_->Entry(attribute) : nullptr;
    if (!entry || !entry->access) {
        return nullptr;
    }
    if (entry->type == AttributeFloatPointer) {
        // The node holds a pointer to the floats, so access gives the address of that pointer and
        // it must be read once more. It is fetched on each call because the node may have replaced
        // its array since the connection was made.
        float* array = *static_cast<float**>(entry->access(*this));
        if (!array || element >= ArrayCount(*this, *attributeTable_, *entry)) {
            return nullptr;
        }
        *size = sizeof(float);
        return array + element;
    }
    // Other array types hold a pointer in the node, not a value a
    // connection may overwrite; their values are not copied.
    *size = AttributeValueSize(entry->type);
    // Element is ignored here, since these attributes hold a single value. A type of size 0 gives
    // null, which callers take as nothing to copy.
    return *size ? entry->access(*this) : nullptr;
}

// ------------------------------------------------------------- connections

bool j4Base::Connect(j4Base* source, std::uint32_t inputAttribute, std::uint32_t outputAttribute,
                     std::uint32_t inputIndex, std::uint32_t outputIndex, float factor)
{
    const char* name = NodeName.Text() ? NodeName.Text() : "(unnamed)";
    // All checks come before the list is touched, so a refused call leaves the existing
    // connections as they were.
    if (!source || !source->attributeTable_ || !attributeTable_) {
        plat::DebugPrintf("j4Base::Connect: %s or its source has no attribute table\n", name);
        return false;
    }
    // The two ids belong to different tables: the input id is looked up in the class of the
    // source, the output id in the class of this node.
    const j4AttributeEntry* input = source->attributeTable_->Entry(inputAttribute);
    const j4AttributeEntry* output = attributeTable_->Entry(outputAttribute);
    if (!input || !output) {
        plat::DebugPrintf("j4Base::Connect: attribute %u -> %u of %s is not in its table\n", inputAttribute,
                          outputAttribute, name);
        return false;
    }
    // Entries without a value (node links shown under a number type) take
    // and give nothing a connection could copy.
    if (!input->access || !output->access) {
        plat::DebugPrintf("j4Base::Connect: attribute %u -> %u of %s holds no value to connect\n",
                          inputAttribute, outputAttribute, name);
        return false;
    }
    if (IsArrayCount(*attributeTable_, outputAttribute)) {
        // A connection raising a count above its array would let the
        // elements be written past the allocation.
        plat::DebugPrintf("j4Base::Connect: attribute %u of %s is an array count\n", outputAttribute, name);
        return false;
    }
    std::size_t size = 0;
    // Only float arrays have elements to check. An array with a count of 4 accepts indices 0 to 3.
    // PullInputs checks again at each copy, because the array may have changed by then.
    if ((input->type == AttributeFloatPointer && !source->ConnectionValue(inputAttribute, inputIndex, &size)) ||
        (output->type == AttributeFloatPointer && !ConnectionValue(outputAttribute, outputIndex, &size))) {
        plat::DebugPrintf("j4Base::Connect: element %u -> %u of %s is outside its array\n", inputIndex, outputIndex,
                          name);
        return false;
    }

    // The destination attribute and its index identify a record, so each element has at most one
    // source through this method. Connecting it again replaces the source, index and factor in
    // place.
    j4Connection* record = connections_;
    while (record && (record->OutputAttributeID != outputAttribute || record->OutputIndex != outputIndex)) {
        record = record->Next;
    }
    if (!record) {
        record = new j4Connection;
        record->Next = connections_;
        connections_ = record;
    }
    record->Source.Assign(source);
    record->InputAttributeID = inputAttribute;
    record->OutputAttributeID = outputAttribute;
    record->InputIndex = inputIndex;
    record->OutputIndex = outputIndex;
    record->ConversionFactor = factor;
    // The kind comes from the destination, so PullInputs knows how many bytes may be written
    // there; a FloatPointer destination becomes a Float copy of one element.
    record->CopyKind = CopyKindOf(output->type);
    record->ReadMark = j4ConnectionMarks::connecting;
    return true;
}

bool j4Base::Disconnect(j4Connection* record)
{
    // Walks the links rather than the records, so the head and a middle record are unlinked by the
    // same assignment.
    for (j4Connection** link = &connections_; *link; link = &(*link)->Next) {
        if (*link == record) {
            *link = record->Next;
            // Cut off first, because the destructor of a record deletes everything still hanging
            // from Next.
            record->Next = nullptr;
            delete record;
            return true;
        }
    }
    return true;
}

std::int32_t j4Base::GetConnectionCount() const
{
    std::int32_t n = 0;
    for (const j4Connection* c = connections_; c; c = c->Next) {
        ++n;
    }
    return n;
}

j4Connection* j4Base::GetConnection(std::int32_t i) const
{
    // A negative index gives null, and so does one past the end: with two records, 2 runs off the
    // list.
    j4Connection* c = i >= 0 ? connections_ : nullptr;
    for (; c && i > 0; --i) {
        c = c->Next;
    }
    return c;
}

// True says that the pass was made, not that a value arrived: records without a usable source or
// destination are skipped one by one.
bool j4Base::PullInputs(float)
{
    if (!connections_ || !(Flags & FlagPullInputs)) {
        return false;
    }
    for (j4Connection* c = connections_; c; c = c->Next) {
        const std::uint32_t bytes = ConnectionCopySize(c->CopyKind);
        j4Base* source = c->Source.Get();
        if (bytes == 0 || !source) {
            continue;
        }
        std::size_t have = 0;
        std::size_t room = 0;
        const void* from = source->ConnectionValue(c->InputAttributeID, c->InputIndex, &have);
        void* to = ConnectionValue(c->OutputAttributeID, c->OutputIndex, &room);
        // The kind follows the destination; a source too small to give that
        // many bytes gives nothing rather than its neighbours' bytes.
        if (!from || !to || have < bytes || room < bytes) {
            continue;
        }
        // Only single floats and doubles are scaled; vectors, matrices and integers are copied as
        // they are and their factor has no effect. A source of 2.0 with a factor of 0.5 arrives as
        // 1.0.
        if (c->CopyKind == AttributeFloat) {
            float value;
            std::memcpy(&value, from, sizeof value);
            value *= c->ConversionFactor;
            std::memcpy(to, &value, sizeof value);
        } else if (c->CopyKind == AttributeDouble) {
            double value;
            std::memcpy(&value, from, sizeof value);
            value *= c->ConversionFactor;
            std::memcpy(to, &value, sizeof value);
        } else {
            // A node may be its own source, so the two ranges may overlap, which memcpy does not
            // allow.
            std::memmove(to, from, bytes);
        }
    }
    return true;
}

bool j4Base::WriteConnections(j4GraphWriter* writer)
{
    // The owner is written as a reference to itself.
    const j4NodeRef self(this);
    bool ok = true;
    for (j4Connection* c = connections_; c; c = c->Next) {
        // As in Write, each field is attempted even after a failure. Every record names its output
        // node too, so it can be read without knowing whose list it came from.
        ok = writer->Write("InputNode", &c->Source, 1) && ok;
        ok = writer->Write("InputAttributeID", &c->InputAttributeID, 1) && ok;
        ok = writer->Write("InputIndex", &c->InputIndex, 1) && ok;
        ok = writer->Write("OutputNode", &self, 1) && ok;
        ok = writer->Write("OutputAttributeID", &c->OutputAttributeID, 1) && ok;
        ok = writer->Write("OutputIndex", &c->OutputIndex, 1) && ok;
        ok = writer->WriteEnum("AttributeType", &c->CopyKind, j4AttributeTypeNames, 1) && ok;
        ok = writer->Write("ConversionFactor", &c->ConversionFactor, 1) && ok;
    }
    return ok;
}

// --------------------------------------------------------- influence nodes

bool j4Base::AddInfluenceNode(j4Base* node)
{
    // The count is a public field, so a negative value is refused here as well; it would index in
    // front of the array.
    if (nInfluenceNodes >= kMaxInfluenceNodes || nInfluenceNodes < 0) {
        return false;
    }
    InfluenceNodeArray[nInfluenceNodes++].Assign(node);
    return true;
}

void j4Base::ClearInfluenceNodes()
{
    // Releases every slot, not just the first nInfluenceNodes, so a reference beyond the count is
    // dropped too.
    for (int i = kMaxInfluenceNodes - 1; i >= 0; --i) {
        InfluenceNodeArray[i].Release();
    }
    nInfluenceNodes = 0;
}

bool j4Base::IsA(std::uint8_t id) const
{
    // 0 is not a type id, so it is refused before the search; a zero byte in the signature must
    // not count as a match.
    if (id == 0) {
        return false;
    }
    const std::uint8_t* signature = GetTypeSignature();
    for (int i = 0; i < kTypeSignatureSize; ++i) {
        if (signature[i] == id) {
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------- cycle checks

int HasInfluenceCycle(j4Base* node)
{
    // Depth-first walk along connection sources, without recursion: a node
    // met again while it is still on the path closes a cycle. Each node is
    // walked once, so the check is linear in the connections reachable.
    enum Mark { OnPath = 1, Done = 2 };
    // A node not yet met has no entry, and operator[] creates it as 0, which is why the marks
    // start at 1.
    std::unordered_map<const j4Base*, int> marks;
    struct Step {
        j4Base* node;
        j4Connection* next;
    };
    std::vector<Step> path;
    int cycles = 0;
    if (!node) {
        return 0;
    }
    marks[node] = OnPath;
    path.push_back({node, node->GetConnections()});
    while (!path.empty()) {
        Step& top = path.back();
        if (!top.next) {
            // Once Done, a node is not walked again and closes no cycle. If A reads B and C, and
            // both read D, the second meeting with D finds Done and the result stays 0.
            marks[top.node] = Done;
            path.pop_back();
            continue;
        }
        j4Base* source = top.next->Source.Get();
        // Moved on before the push_back below, which may reallocate the path and leave top
        // dangling.
        top.next = top.next->Next;
        if (!source) {
            continue;
        }
        int& mark = marks[source];
        if (mark == OnPath) {
            // Counts the links that lead back onto the path, so two connections from B to the same
            // A on the path count as 2. The walk goes on without entering the node again, so it
            // always ends.
            ++cycles;
        } else if (mark == 0) {
            mark = OnPath;
            path.push_back({source, source->GetConnections()});
        }
    }
    return cycles;
}
