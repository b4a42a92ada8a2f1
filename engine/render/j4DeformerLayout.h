#pragma once
// The deformers' change flags and the layout of a deformed mesh's work
// buffer: the parts the deformers change, one after another in a fixed order,
// each present only when its flag is set.
#include <cstdint>

enum : std::uint32_t {
    DeformPositions = 1u << 0,
    DeformNormals = 1u << 1,
    DeformColors = 1u << 2,
    DeformTexCoords = 1u << 3,  // texture-coordinate set 0
    DeformIndices = 1u << 4,
    DeformIndexListShift = 5,   // bits 5 to 8: the number of index lists copied
    DeformIndexListMask = 15,
    DeformRefill = 1u << 9,     // working arrays refilled from the mesh before each deformation
};

// The number of index lists that a set of change flags copies.
inline std::uint32_t DeformIndexListCount(std::uint32_t flags)
{
    return (flags >> DeformIndexListShift) & DeformIndexListMask;
}

struct j4DeformerLayout {
    enum Part { Positions, Normals, Colors, TexCoords, Indices, PartCount };
    // Byte offset of each part inside one half of the buffer (0 when absent).
    std::uint32_t Offsets[PartCount] = {};
    // Bytes of each part (0 when absent).
    std::uint32_t Sizes[PartCount] = {};
    // Bytes of one half: the total of the present parts.
    std::uint32_t Size = 0;
    // False when the size does not fit in 32 bits: nothing can be allocated.
    bool Ok = true;
};

// Lays out positions (12 bytes a vertex), normals (12), colours (16),
// texture coordinates (8) and indices (4 bytes each of the indexCount
// indices that the copied lists hold together) for vertexCount vertices.
j4DeformerLayout ComputeDeformerLayout(std::uint32_t flags, std::uint32_t vertexCount, std::uint32_t indexCount);
