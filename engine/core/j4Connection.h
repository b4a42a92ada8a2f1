#pragma once
// One attribute connection: before a node is evaluated, the value of an
// attribute of a source node is copied into an attribute of the node (the
// connection's owner). In graph files "Input" names the source and "Output"
// the owner.
#include <cstdint>

#include "engine/core/j4NodeRef.h"

class j4Connection {
public:
    j4Connection() = default;
    // Destroys the records after this one too, releasing their sources.
    ~j4Connection();
    j4Connection(const j4Connection&) = delete;
    j4Connection& operator=(const j4Connection&) = delete;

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
};

// Bytes a copy kind moves (0: the kind copies nothing).
std::uint32_t ConnectionCopySize(std::uint32_t copyKind);
