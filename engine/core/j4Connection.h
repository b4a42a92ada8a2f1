#pragma once
// One attribute connection: before a node is evaluated, the value of an
// attribute of a source node is copied into an attribute of the node (the
// connection's owner). In graph files "Input" names the source and "Output"
// the owner.
#include <cstdint>

#include "engine/core/j4NodeRef.h"
#include "engine/core/j4SlotPool.h"

class j4Connection {
public:
    j4Connection() = default;
    // Destroys the records after this one too, releasing their sources.
    ~j4Connection();
    j4Connection(const j4Connection&) = delete;
    j4Connection& operator=(const j4Connection&) = delete;

    // Graphs make a record or two per node they read.
    J4_POOLED_CLASS(j4Connection)

    // The node whose attribute is read (a node id until resolved).
    j4NodeRef Source;
    j4Connection* Next = nullptr;
    // How the value is copied: an attribute type code, the destination's
    // type with array types mapped to their element type.
    std::uint32_t CopyKind = 0;
    std::uint32_t InputAttributeID = 0;   // in the source's table
    std::uint32_t OutputAttributeID = 0;  // in the owner's table
    // Element indices into FloatPointer arrays (ignored for other types).
    std::uint32_t InputIndex = 0;
    std::uint32_t OutputIndex = 0;
    // Multiplied into Float and Double values.
    float ConversionFactor = 1.0f;
    // The reading that made the record (see j4ConnectionMarks); 0 for none.
    std::uint32_t ReadMark = 0;
};

// A graph that reads its connections finds each source through its own
// look-up and Connect holds it; the resolve pass that follows at once would
// find the same node again. While a graph reads, Connect stamps its records
// with `connecting`, and during that graph's resolve pass ResolveConnections
// leaves records stamped with `resolving` as they are. Both are 0 otherwise
// (nothing stamped, nothing left), and every reading has a mark of its own.
struct j4ConnectionMarks {
    static thread_local std::uint32_t connecting;
    static thread_local std::uint32_t resolving;
    // A mark no reading used before (never 0).
    static std::uint32_t Next();
};

// Bytes a copy kind moves (0: the kind copies nothing).
std::uint32_t ConnectionCopySize(std::uint32_t copyKind);
