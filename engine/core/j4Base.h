#pragma once
// The engine's graph node. Every object that can live in a graph file is a
// j4Base: it has a name and the id derived from it, times, flags, the
// connections that feed its attributes, and a class whose attribute table,
// type id and type signature it shares with every node of the class.
//
// A node class declares its type with J4_NODE_TYPE and, when it has
// attributes of its own, its table with J4_NODE_ATTRIBUTES (both leave the
// class body in private access); its InitAttributeTable first calls its base
// class's, then appends its own entries. Read, Write and Clone of a class
// call their base class's first.
#include <cstddef>
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/core/j4AttributeTable.h"
#include "engine/core/j4Connection.h"
#include "engine/core/j4NodeRef.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4RefClass.h"
#include "engine/core/j4String.h"

class j4DebugTextDevice;
class j4Graph;
class j4GraphReader;
class j4GraphWriter;
class j4NodeListEntry;

// The shared attribute table of a node class, built the first time it is
// asked for (thread-safe) and never freed.
template <class Node>
const j4AttributeTable& j4ClassAttributeTable()
{
    static const j4AttributeTable* table = [] {
        auto* built = new j4AttributeTable;
        Node::InitAttributeTable(*built);
        return built;
    }();
    return *table;
}

// The type identity of a node class: its class-name text and the signature
// that the registry builds for its fixed id.
#define J4_NODE_TYPE(Class, TypeId)                                                              \
public:                                                                                          \
    static constexpr std::uint8_t kTypeId = TypeId;                                              \
    static constexpr const char* kTypeName = #Class;                                             \
    const char* GetTypeName() const override { return kTypeName; }                               \
    std::uint8_t GetTypeId() const override { return GetTypeSignature()[0]; }                    \
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(kTypeId); } \
                                                                                                 \
private:

// A class with attributes of its own binds its own table.
#define J4_NODE_ATTRIBUTES(Class)                                                            \
public:                                                                                      \
    static void InitAttributeTable(j4AttributeTable& table);                                 \
    void BindAttributeTable() override { SetAttributeTable(&j4ClassAttributeTable<Class>()); } \
                                                                                             \
private:

class j4Base : public j4RefClass {
public:
    // Bits of Flags.
    enum : std::uint32_t {
        FlagChanged = 1u << 0,     // a value changed since it was last consumed
        FlagPullInputs = 1u << 1,  // connections are copied in only while set
        FlagRemoved = 1u << 2,     // about to leave its graph; look-ups skip it
    };
    static constexpr int kMaxInfluenceNodes = 3;

    static constexpr std::uint8_t kTypeId = j4TypeBase;
    static constexpr const char* kTypeName = "j4Base";

    j4Base() = default;

    // The registry's factory.
    static j4Base* CreateNode(std::uint32_t flags);

    // ------------------------------------------------------------ virtual
    // The per-frame time update: pulls the connected inputs, then LastTime =
    // CurrentTime, CurrentTime = time, and clears FlagChanged.
    virtual void SetTime(float time);
    virtual void Prepare(j4Graph* graph);
    // Moves this node, then its connection sources, to the head of an
    // evaluation list, so the list evaluates inputs before their readers.
    // False when the node is the head already, or when moving it would
    // follow a cycle of connections.
    virtual bool AddToEvaluationList(j4NodeListEntry*& head);
    virtual bool CollectSpecialNode(j4NodeListEntry*& head);
    // Debug view: one line per value (label at x, value at x + 200), 15
    // pixels apart; y is advanced past the lines.
    virtual bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device);
    // Names the node and sets NodeID to the name's id. No text (null or
    // empty) leaves the node unnamed with NodeID 0.
    virtual void SetName(const char* text);
    virtual void BindAttributeTable();
    // Reads the rest of the "BASE_ATTRIBUTES" section, whose "NodeType" the
    // caller has read to choose the class.
    virtual bool Read(j4GraphReader* reader);
    // Writes the "BASE_ATTRIBUTES" section.
    virtual bool Write(j4GraphWriter* writer);
    virtual bool WriteHierarchyLinks(j4GraphWriter* writer);
    // The number of links WriteHierarchyLinks writes: the graph's count must
    // agree with it whether or not the node types are registered.
    virtual std::int32_t GetHierarchyLinkCount();
    virtual std::int32_t GetChildCount();
    // Resolves every connection's source in the graph.
    virtual void ResolveConnections(j4NodeLookup* graph);
    virtual bool GetChecksum(std::uint32_t* checksum);
    virtual const char* GetTypeName() const { return kTypeName; }
    virtual std::uint8_t GetTypeId() const { return GetTypeSignature()[0]; }
    // Copies this node into target (a new node of the class when null) and
    // returns it; the target's connections read the same sources.
    virtual j4Base* Clone(j4Base* target);
    virtual const std::uint8_t* GetTypeSignature() const { return NodeTypeSignature(kTypeId); }
    // Drops the node's references to other nodes (connections stay), so that
    // nodes which refer to each other, or to an ancestor that holds them as a
    // child, can be destroyed. A graph calls it on every node as it lets its
    // nodes go.
    virtual void ReleaseReferences() {}

    // --------------------------------------------------------- attributes
    static void InitAttributeTable(j4AttributeTable& table);
    const j4AttributeTable* GetAttributeTable() const { return attributeTable_; }
    // The index of the first attribute named name without regard to case,
    // or -1 (also when no table is bound).
    std::int32_t FindAttribute(const char* name) const;

    // Each setter checks that the attribute's type is exactly its own, then
    // sets FlagChanged and stores the value. The third argument is unused.
    bool SetBoolAttribute(std::uint32_t attribute, bool value, int unused = 0);
    bool SetCharAttribute(std::uint32_t attribute, char value, int unused = 0);
    bool SetShortAttribute(std::uint32_t attribute, std::int16_t value, int unused = 0);
    bool SetLongAttribute(std::uint32_t attribute, std::int32_t value, int unused = 0);
    bool SetFloatAttribute(std::uint32_t attribute, float value, int unused = 0);
    bool SetVector2DAttribute(std::uint32_t attribute, const Vector2D& value, int unused = 0);
    bool SetVector3DAttribute(std::uint32_t attribute, const Vector3D& value, int unused = 0);
    bool SetVector4DAttribute(std::uint32_t attribute, const Vector4D& value, int unused = 0);
    bool SetStringAttribute(std::uint32_t attribute, const char* value, int unused = 0);
    bool SetNodeAttribute(std::uint32_t attribute, j4Base* value, int unused = 0);
    // The address of one character of a char array held inside the node
    // (a CharPointer attribute); null for another type or past its capacity.
    char* GetCharArrayAttribute(std::uint32_t attribute, std::uint32_t element);

    // The value a connection copies: the attribute's value, or for a
    // FloatPointer attribute its element (checked against the array's count).
    // size receives the bytes available there. Null when the attribute does
    // not exist or has no value a connection can copy.
    void* ConnectionValue(std::uint32_t attribute, std::uint32_t element, std::size_t* size);

    // -------------------------------------------------------- connections
    // Feeds attribute outputAttribute (element outputIndex) of this node from
    // attribute inputAttribute (element inputIndex) of source, scaled by
    // factor. A record for the same output attribute and index is reused;
    // else a new one goes to the head of the list. False, with a debugger
    // line, when an attribute id is not in its table or an element index is
    // outside its array: no record is made then.
    bool Connect(j4Base* source, std::uint32_t inputAttribute, std::uint32_t outputAttribute,
                 std::uint32_t inputIndex, std::uint32_t outputIndex, float factor);
    // Unlinks and destroys one record; true also when it is not in the list.
    bool Disconnect(j4Connection* record);
    std::int32_t GetConnectionCount() const;
    // The i-th record in list order, or null.
    j4Connection* GetConnection(std::int32_t i) const;
    j4Connection* GetConnections() const { return connections_; }
    // Copies every connected value in (when FlagPullInputs is set). False
    // when there is no connection or the flag is clear.
    bool PullInputs(float time);
    // Writes this node's connection records (no section of their own).
    bool WriteConnections(j4GraphWriter* writer);

    // ----------------------------------------------------- influence nodes
    // False when three are held already.
    bool AddInfluenceNode(j4Base* node);
    void ClearInfluenceNodes();

    // --------------------------------------------------------------- types
    bool IsExactType(std::uint8_t id) const { return id != 0 && GetTypeSignature()[0] == id; }
    // True when id is the class's or one of its ancestors'.
    bool IsA(std::uint8_t id) const;

    // -------------------------------------------------------------- fields
    std::uint32_t NodeID = 0;
    j4String NodeName;
    float CurrentTime = 0.0f;
    float LastTime = 0.0f;
    float StartTime = 0.0f;
    float EndTime = 0.0f;
    std::uint32_t Flags = FlagChanged | FlagPullInputs;
    // Flags of derived classes; only Clone copies it here.
    std::uint32_t ClassFlags = 0;
    std::int32_t nInfluenceNodes = 0;
    j4NodeRef InfluenceNodeArray[kMaxInfluenceNodes];

protected:
    ~j4Base() override;

    void SetAttributeTable(const j4AttributeTable* table) { attributeTable_ = table; }
    // Draws one debug line: label at x, value at x + 200, then y += step.
    static void DrawTextLine(int* x, int* y, j4DebugTextDevice* device, const char* label, const char* value,
                             int step = 15);
    // The base lines of the debug view, then "BASE_ATTRIBUTES" once more with
    // a step of 10 (for classes that draw no lines of their own).
    bool DrawBaseAttributesText(int* x, int* y, j4DebugTextDevice* device);

private:
    friend class j4Graph;
    friend class j4NodeListIndex;

    const j4AttributeTable* attributeTable_ = nullptr;
    j4Connection* connections_ = nullptr;
    // The graph whose id index filed this node, and the id it was filed
    // under, kept here so that filing and finding cost no second table; a
    // node in more than one graph is filed here by the first only.
    const j4Graph* filedBy_ = nullptr;
    std::uint32_t filedId_ = 0;
    // This node's entry in the list a j4NodeListIndex with this mark indexes
    // (see there); a mark of no live index means nothing.
    std::uint64_t listMark_ = 0;
    j4NodeListEntry* listEntry_ = nullptr;
};

// Non-zero when a walk along the connection sources from node comes back to
// a node already on its own path (a cycle of connections is reachable).
int HasInfluenceCycle(j4Base* node);
