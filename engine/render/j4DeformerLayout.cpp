/*
 * Packs the parts named by the change flags back to back, with a running byte total serving as
 * each part's offset.
 */
#include "engine/render/j4DeformerLayout.h"

j4DeformerLayout ComputeDeformerLayout(std::uint32_t flags, std::uint32_t vertexCount, std::uint32_t indexCount)
{
    j4DeformerLayout layout;
    // Widened to 64 bits so that the products below cannot wrap before the limit test sees them.
    const std::uint64_t n = vertexCount;
    const std::uint64_t bytes[j4DeformerLayout::PartCount] = {
        n * 12, n * 12, n * 16, n * 8, DeformIndexListCount(flags) != 0 ? std::uint64_t{indexCount} * 4 : 0};
    const std::uint32_t bits[j4DeformerLayout::PartCount] = {DeformPositions, DeformNormals, DeformColors,
                                                              DeformTexCoords, DeformIndices};
    // For positions and colours of 100 vertices, positions take offset 0 and 1200 bytes, colours
    // offset 1200 and 1600 bytes, so Size is 2800.
    std::uint64_t total = 0;
    for (int part = 0; part < j4DeformerLayout::PartCount; ++part) {
        if ((flags & bits[part]) == 0) {
            continue;
        }
        layout.Offsets[part] = static_cast<std::uint32_t>(total);
        layout.Sizes[part] = static_cast<std::uint32_t>(bytes[part]);
        total += bytes[part];
        if (total > 0x7FFFFFFFu) {  // both halves must fit a 32-bit size
            return j4DeformerLayout{{}, {}, 0, false};
        }
    }
    layout.Size = static_cast<std::uint32_t>(total);
    return layout;
}
