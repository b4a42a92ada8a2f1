/*
 * Turns sprite lists into quads for indexed triangle drawing, written straight into the caller's
 * arrays. Each build first calls BeginBuild, which checks count and fills what does not depend on
 * the shape: counts, texture coordinates, colours and indices. The build then writes only the
 * corner positions. Both halves rely on the same numbering of the four corners, so a change to it
 * has to be made in BeginBuild and in the three builds together. A refused count leaves the arrays
 * untouched.
 */
#include "engine/render/j4SpriteBuilder.h"

#include "engine/core/FastTrig.h"
#include "platform/debug.h"

bool j4SpriteBuilder::BeginBuild()
{
    const bool ok = count >= 1 && count <= MaxSprites;
    if (count > MaxSprites) {
        plat::DebugPrintf("j4SpriteBuilder: %d sprites refused (at most %d)\n", static_cast<int>(count),
                          static_cast<int>(MaxSprites));
    }
    // The counts are written before the refusal returns, so a caller that draws by them draws
    // nothing. Either count pointer may be null; the four output arrays may not once count is
    // accepted.
    if (outVertexCount != nullptr) {
        *outVertexCount = ok ? 4 * count : 0;
    }
    if (outIndexCount != nullptr) {
        *outIndexCount = ok ? 6 * count : 0;
    }
    if (!ok) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        Vector2D* uv = outTexCoords + 4 * i;
        uv[0] = {0.0f, 0.0f};
        uv[1] = {1.0f, 0.0f};
        uv[2] = {0.0f, 1.0f};
        uv[3] = {1.0f, 1.0f};
        const Vector4D& c = ColorOf(i);
        Vector4D* out = outColors + 4 * i;
        out[0] = out[1] = out[2] = out[3] = c;
        // MaxSprites keeps this cast exact: the last item starts at 4 * 16383 = 65532 and its last
        // corner is 65535.
        const auto first = static_cast<uint16_t>(4 * i);
        uint16_t* index = outIndices + 6 * i;
        // Triangles 0-1-2 and 1-3-2 share the edge 1-2 and turn the same way. Item 2 gets 8, 9,
        // 10, 9, 11, 10.
        index[0] = first;
        index[1] = static_cast<uint16_t>(first + 1);
        index[2] = static_cast<uint16_t>(first + 2);
        index[3] = static_cast<uint16_t>(first + 1);
        index[4] = static_cast<uint16_t>(first + 3);
        index[5] = static_cast<uint16_t>(first + 2);
    }
    return true;
}

void j4SpriteBuilder::BuildSquares()
{
    if (!BeginBuild()) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A half-side: size 1 gives a square 2 units wide, whereas BuildRotated halves its sizes
        // and gives 1.
        const float s = sizes ? sizes[i] : defaultSize;
        const Vector3D& p = positions[i];
        Vector3D* out = outPositions + 4 * i;
        if (basis == nullptr) {
            out[0] = {p.x - s, p.y - s, p.z};
            out[1] = {p.x + s, p.y - s, p.z};
            out[2] = {p.x - s, p.y + s, p.z};
            out[3] = {p.x + s, p.y + s, p.z};
            continue;
        }
        const Vector3D r{basis[0], basis[1], basis[2]};
        const Vector3D u{basis[4], basis[5], basis[6]};
        out[0] = Vector3D::Subtract(p, Vector3D::Scale(Vector3D::Add(r, u), s));
        out[1] = Vector3D::Add(p, Vector3D::Scale(Vector3D::Subtract(r, u), s));
        out[2] = Vector3D::Add(p, Vector3D::Scale(Vector3D::Subtract(u, r), s));
        out[3] = Vector3D::Add(p, Vector3D::Scale(Vector3D::Add(r, u), s));
    }
}

void j4SpriteBuilder::BuildLines()
{
    if (!BeginBuild()) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const Vector3D& a = positions[2 * i];
        const Vector3D& b = positions[2 * i + 1];
        const float w = sizes ? sizes[i] : defaultSize;
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A segment without length in the XY plane has no direction: a zero
        // band rather than infinities.
        const float k = length > 0.0f ? w / (2.0f * length) : 0.0f;
        // (-ay, ax) is the segment turned a quarter and scaled to half the width. For A = (4, 0),
        // B = (0, 0) and w = 2, k is 0.25 and the corners at A are (4, 1) and (4, -1).
        const float ax = k * dx;
        const float ay = k * dy;
        Vector3D* out = outPositions + 4 * i;
        // k is w / (2 * length), so this holds while the band is no wider than the segment is
        // long, and for the zero-length case.
        if (k <= 0.5f) {
            out[0] = {a.x - ay, a.y + ax, a.z};
            out[1] = {a.x + ay, a.y - ax, a.z};
            out[2] = {b.x - ay, b.y + ax, b.z};
            out[3] = {b.x + ay, b.y - ax, b.z};
        } else {
            // Wider than long: the band is centred on the segment's middle.
            const float mx = 0.5f * dx;
            const float my = 0.5f * dy;
            out[0] = {a.x + mx - ax - ay, a.y + my - ay + ax, a.z};
            out[1] = {a.x + mx - ax + ay, a.y + my - ay - ax, a.z};
            out[2] = {b.x + mx + ax - ay, b.y + my + ay + ax, b.z};
            out[3] = {b.x + mx + ax + ay, b.y + my + ay - ax, b.z};
        }
    }
}

void j4SpriteBuilder::BuildRotated()
{
    if (!BeginBuild()) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const float a = 0.5f * (sizes ? sizes[i] : defaultSize);
        const float b = 0.5f * (heights ? heights[i] : defaultHeight);
        const float theta = angles ? angles[i] : defaultAngle;
        const float co = FastCos(theta);
        const float si = FastSin(theta);
        // Same corner order as BuildSquares at angle 0. A positive angle turns clockwise with y
        // up: at a quarter turn the right-hand direction (1, 0) becomes (0, -1).
        const float corners[4][2] = {
            {-a * co - b * si, a * si - b * co},
            {a * co - b * si, -a * si - b * co},
            {b * si - a * co, b * co + a * si},
            {a * co + b * si, b * co - a * si},
        };
        const Vector3D& p = positions[i];
        Vector3D* out = outPositions + 4 * i;
        for (int c = 0; c < 4; ++c) {
            const float x = corners[c][0];
            const float y = corners[c][1];
            if (basis == nullptr) {
                out[c] = {p.x + x, p.y + y, p.z};
            } else {
                out[c] = {p.x + x * basis[0] + y * basis[4], p.y + x * basis[1] + y * basis[5],
                          p.z + x * basis[2] + y * basis[6]};
            }
        }
    }
}
