// The GeForce renderer's bump mapping: tangent-space vectors per vertex,
// normal maps from height maps and the normalisation cube map.
#include <algorithm>
#include <cmath>

#include "engine/render/j4GeForceRenderer.h"
#include "platform/debug.h"

using plat::gl;

namespace {

// It stands in wherever no usable vector exists: a vertex without a normal, a scene without a
// light, a strip that is refused. As a tangent-space vector it points straight along the normal.
constexpr Vector3D kUp{0.0f, 0.0f, 1.0f};

// Normalised, or the fallback for a vector too short to have a direction.
Vector3D Unit(const Vector3D& v, const Vector3D& fallback)
{
    // A NaN length fails the comparison and an infinite one fails the second test, so both give
    // the fallback. The fallback is returned unscaled, which lets a caller pass a zero vector and
    // get zero back.
    const float length = Vector3D::Length(v);
    return length > 1e-12f && std::isfinite(length) ? Vector3D::Scale(v, 1.0f / length) : fallback;
}

// Any unit vector perpendicular to n.
Vector3D Perpendicular(const Vector3D& n)
{
    // The cross product vanishes when both vectors are parallel, so the y axis takes over once a
    // unit n lies within about 26 degrees of the x axis. For n = (0, 0, 1) the x axis is used and
    // the result is (0, 1, 0).
    const Vector3D axis = std::fabs(n.x) < 0.9f ? Vector3D{1, 0, 0} : Vector3D{0, 1, 0};
    return Unit(Vector3D::Cross(n, axis), {1, 0, 0});
}

// 2^k or 2^k + 1: the map side, or 0.
int32_t MapSide(int32_t side)
{
    // 16385 is 2^14 + 1, the largest side accepted.
    if (side < 1 || side > 16385) {
        return 0;
    }
    if ((side & (side - 1)) == 0) {
        return side;
    }
    // The plain power of two is tested first, so 2 stays 2 and is not read as 1 + 1. Examples: 257
    // gives 256, 3 gives 2, and 258 gives 0 because 257 & 256 is not zero.
    const int32_t less = side - 1;
    return (less & (less - 1)) == 0 ? less : 0;
}

uint8_t Byte(float value)
{
    // The clamp comes before the cast because converting a float outside the byte's range is
    // undefined. With the scaling used below, components -1, 0 and 1 become 1, 128 and 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));  // truncated
}

}  // namespace

// ---------------------------------------------------------------------------
// Bump vectors

void j4GeForceRenderer::ComputeBumpVectors(bool withHalfVectors)
{
    // Negative counts become 0, and the smaller count wins so that no vertex beyond the position
    // array is read.
    const int32_t n = std::min(std::max(state_.drawVertexCount, 0), std::max(state_.vertexCount, 0));
    // Both arrays get their final size and a default before any early return. Vertices that no
    // accepted strip touches keep that default, and the half vectors are empty when not asked for.
    lightVectors_.assign(static_cast<size_t>(n), kUp);
    halfVectors_.assign(withHalfVectors ? static_cast<size_t>(n) : 0u, kUp);
    if (n == 0 || state_.positions == nullptr || state_.drawIndices == nullptr) {
        return;
    }

    // The strongest light; lights are kept in the model's space.
    Vector3D light = kUp;
    // With no light of positive strength, the defaults amount to a directional light along the
    // model's z axis.
    bool directional = true;
    float strongest = 0.0f;
    for (int32_t i = 0; i < std::min(state_.lightCount, static_cast<int32_t>(MaxLights)); ++i) {
        const j4LightRecord& r = state_.lights[i];
        Vector3D v;
        if (r.kind == LightPoint || r.kind == LightSpot) {
            v = {r.positionX, r.positionY, r.positionZ};
        } else if (r.kind == LightDirectional) {
            // The stored direction is the way the light travels; the vectors computed here point
            // towards the light.
            v = {-r.directionX, -r.directionY, -r.directionZ};
        } else {
            continue;
        }
        // Strength is judged once for the whole model, from the light's distance to the model's
        // origin. At distance 4 an intensity of 8 counts as 8 without falloff, 2 with linear or
        // inverse falloff and 0.5 with the remaining kinds. With falloff, a zero distance gives
        // strength 0, which avoids the division and rules the light out.
        const float length = Vector3D::Length(v);
        float strength = r.intensity;
        if (r.falloff == FalloffLinear || r.falloff == FalloffInverse) {
            strength = length > 0.0f ? r.intensity / length : 0.0f;
        } else if (r.falloff != FalloffNone) {
            strength = length > 0.0f ? r.intensity / (length * length) : 0.0f;
        }
        // The strict comparison keeps the earlier of two equal lights and passes over those with
        // zero or negative strength.
        if (strength > strongest) {
            strongest = strength;
            light = v;
            directional = r.kind == LightDirectional;
        }
    }
    // A directional light has the same direction at every vertex.
    if (directional) {
        // A point or spot light must keep its full length here, because it is a position from
        // which each vertex is subtracted later.
        light = Unit(light, kUp);
    }
    // The camera's position is the translation in elements 12 to 14 of its matrix. It is brought
    // into model space so that it can be combined with the untransformed vertex positions.
    const Matrix4D toModel = Matrix4D::Inverse(state_.modelMatrix);
    const Vector3D eye = Matrix4D::TransformPoint(
        toModel, {state_.cameraMatrix.m[12], state_.cameraMatrix.m[13], state_.cameraMatrix.m[14]});

    const uint32_t* pairs = state_.drawIndices;
    // The draw indices are pairs of first vertex and vertex count, one per strip. A count of zero
    // ends the list early, and an odd trailing index is ignored.
    const int32_t pairCount = state_.drawIndexCount / 2;
    for (int32_t i = 0; i < pairCount && pairs[2 * i + 1] != 0; ++i) {
        ComputeStripBumpVectors(light, directional, eye, pairs[2 * i], pairs[2 * i + 1], withHalfVectors);
    }
}

// Works triangle by triangle and writes all three corners each time, so a vertex shared by several
// triangles keeps the result of the last one; nothing is averaged. ComputeBumpVectors must have
// sized the output arrays first.
void j4GeForceRenderer::ComputeStripBumpVectors(const Vector3D& light, bool directional, const Vector3D& eye,
                                                uint32_t first, uint32_t count, bool withHalfVectors)
{
    const auto n = static_cast<uint32_t>(lightVectors_.size());
    // The order of the tests matters: n - first cannot wrap once first < n is known, and comparing
    // count with it avoids the overflow that first + count could have. A refused strip leaves its
    // vertices at their defaults.
    if (count < 3 || first >= n || count > n - first) {
        return;
    }
    const Vector3D* positions = state_.positions;
    const Vector3D* normals = state_.normals;
    const Vector2D* uv = state_.texCoords[0];
    for (uint32_t k = 0; k + 2 < count; ++k) {
        uint32_t index[3] = {first + k, first + k + 1, first + k + 2};
        // Every second triangle of a strip runs the other way round, so two corners are exchanged
        // to keep one winding. With first = 10 and k = 1, the indices 11, 12, 13 become 12, 11,
        // 13.
        if ((k & 1) != 0) {
            std::swap(index[0], index[1]);
        }
        const Vector3D& p0 = positions[index[0]];
        const Vector3D& p1 = positions[index[1]];
        const Vector3D& p2 = positions[index[2]];

        // Tangent and binormal from how u and v run across the triangle;
        // none when the texture coordinates are degenerate.
        Vector3D tangent{};
        Vector3D binormal{};
        bool frame = uv != nullptr;
        if (frame) {
            const Vector2D& t0 = uv[index[0]];
            const Vector2D& t1 = uv[index[1]];
            const Vector2D& t2 = uv[index[2]];
            const float d[3][2] = {{p1.x - p0.x, p2.x - p0.x}, {p1.y - p0.y, p2.y - p0.y}, {p1.z - p0.z, p2.z - p0.z}};
            float* tc[3] = {&tangent.x, &tangent.y, &tangent.z};
            float* bc[3] = {&binormal.x, &binormal.y, &binormal.z};
            for (int a = 0; a < 3 && frame; ++a) {
                // For one axis, the two edges span a plane in (position, u, v) space with normal
                // c, so position changes by -c.y / c.x per unit of u and by -c.z / c.x per unit of
                // v. Edges (2, 1, 0) and (0, 0, 1) give c = (1, -2, 0): the position moves 2 per u
                // and 0 per v.
                const Vector3D c =
                    Vector3D::Cross({d[a][0], t1.x - t0.x, t1.y - t0.y}, {d[a][1], t2.x - t0.x, t2.y - t0.y});
                // c.x is twice the signed area of the triangle in texture space, so zero means u
                // and v do not span it. The negated comparison also catches NaN.
                if (!(std::fabs(c.x) > 1e-12f)) {
                    frame = false;
                    break;
                }
                *tc[a] = -c.y / c.x;
                *bc[a] = -c.z / c.x;
            }
            frame = frame && Vector3D::Length(tangent) > 1e-12f && std::isfinite(Vector3D::Length(tangent));
            tangent = Unit(tangent, {1, 0, 0});
            // A binormal without a direction stays zero; its dot product below is then 0 and
            // causes no flip.
            binormal = Unit(binormal, {0, 0, 0});
        }

        for (uint32_t i : index) {
            const Vector3D normal = normals != nullptr ? Unit(normals[i], kUp) : kUp;
            // Removing the part along the normal makes the tangent perpendicular to this vertex's
            // own normal, which may differ from the triangle's. If almost nothing is left, the
            // next step takes a perpendicular of the normal instead.
            Vector3D t = frame ? Vector3D::Subtract(tangent, Vector3D::Scale(normal, Vector3D::Dot(normal, tangent)))
                               : Vector3D{};
            t = Vector3D::Length(t) > 1e-6f ? Unit(t, {1, 0, 0}) : Perpendicular(normal);
            Vector3D b = Unit(Vector3D::Cross(t, normal), Perpendicular(t));
            // The cross product gives one fixed handedness, but texture coordinates may be
            // mirrored. With t = (1, 0, 0) and normal (0, 0, 1) it yields (0, -1, 0); if v runs
            // along +y, the dot product is negative and b turns into (0, 1, 0).
            if (frame && Vector3D::Dot(b, binormal) < 0.0f) {
                b = Vector3D::Negate(b);
            }
            const Vector3D toLight = directional ? light : Vector3D::Subtract(light, positions[i]);
            // The dot products with t, b and the normal express the vector in the vertex's own
            // frame.
            const Vector3D l =
                Unit({Vector3D::Dot(toLight, t), Vector3D::Dot(toLight, b), Vector3D::Dot(toLight, normal)}, kUp);
            lightVectors_[i] = l;
            if (withHalfVectors) {
                const Vector3D toEye = Vector3D::Subtract(eye, positions[i]);
                const Vector3D v =
                    Unit({Vector3D::Dot(toEye, t), Vector3D::Dot(toEye, b), Vector3D::Dot(toEye, normal)}, kUp);
                // Both vectors have unit length before they are added, so the sum points midway
                // between them however far away the camera is. Exactly opposite vectors cancel and
                // give the fallback.
                halfVectors_[i] = Unit(Vector3D::Add(v, l), kUp);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Normal maps

bool j4GeForceRenderer::BuildNormalMap(const uint8_t* heights, int32_t width, int32_t height, float depth,
                                       std::vector<uint8_t>& texels, int32_t& mapWidth, int32_t& mapHeight)
{
    // Both sizes are written even when the function returns false; a refused side reads 0.
    mapWidth = MapSide(width);
    mapHeight = MapSide(height);
    if (heights == nullptr || mapWidth == 0 || mapHeight == 0) {
        return false;
    }
    texels.resize(static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight) * 4u);
    auto h = [&](int32_t x, int32_t y) {
        // Rows are stepped by the full source width, not by mapWidth, because a map with one extra
        // column still stores it in each row.
        return static_cast<float>(heights[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) /
               255.0f;
    };
    uint8_t* out = texels.data();
    for (int32_t y = 0; y < mapHeight; ++y) {
        for (int32_t x = 0; x < mapWidth; ++x) {
            // Slopes to the next texel on the (full) height map's rows.
            const float c = h(x, y);
            // The modulo uses the source size: at x = 255 a 257-wide map reads its extra column
            // 256, while a 256-wide map wraps to column 0 and so tiles.
            const float dx = (c - h((x + 1) % width, y)) * depth;
            const float dy = (c - h(x, (y + 1) % height)) * depth;
            // The added 1 is the normal's z before scaling and keeps the root from reaching zero.
            // Flat ground gives bytes 255, 128, 128; dx = 1 with dy = 0 gives k of about 0.707 and
            // bytes 217, 38, 128.
            const float k = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            *out++ = Byte(k * 127.0f + 128.0f);
            *out++ = Byte(-dx * k * 127.0f + 128.0f);
            *out++ = Byte(dy * k * 127.0f + 128.0f);
            *out++ = 255;
        }
    }
    return true;
}

void j4GeForceRenderer::DownsampleNormalMap(const uint8_t* previous, int32_t width, int32_t height, int32_t newWidth,
                                            int32_t newHeight, uint8_t* out)
{
    for (int32_t y = 0; y < newHeight; ++y) {
        for (int32_t x = 0; x < newWidth; ++x) {
            // The modulo matters once a side has shrunk to 1: both samples then fall on the same
            // texel, so four samples are still summed.
            const int32_t xs[2] = {(2 * x) % width, (2 * x + 1) % width};
            const int32_t ys[2] = {(2 * y) % height, (2 * y + 1) % height};
            float sum[3] = {0, 0, 0};  // in byte order: z, -x slope, y slope
            for (int32_t sy : ys) {
                for (int32_t sx : xs) {
                    const uint8_t* t = previous + (static_cast<size_t>(sy) * static_cast<size_t>(width) +
                                                   static_cast<size_t>(sx)) * 4u;
                    const float weight = static_cast<float>(t[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += (static_cast<float>(t[c]) / 127.0f - 1.0f) * weight;
                    }
                }
            }
            // Four agreeing normals of full weight sum to a length of about 4 and give alpha 255,
            // while a length of 2 gives 127. That alpha is the weight when the next smaller level
            // is made, so disagreement carries down the chain.
            const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            // Normals that cancel out give the flat normal (byte 0 holds z).
            const float n[3] = {length > 0.0f ? sum[0] / length : 1.0f, length > 0.0f ? sum[1] / length : 0.0f,
                                length > 0.0f ? sum[2] / length : 0.0f};
            for (int c = 0; c < 3; ++c) {
                *out++ = Byte(128.0f + 127.0f * n[c]);
            }
            *out++ = Byte(255.0f * std::min(1.0f, length / 4.0f));
        }
    }
}

int32_t j4GeForceRenderer::UploadNormalMap(const uint8_t* heights, int32_t width, int32_t height, float bumpDepth)
{
    std::vector<uint8_t> level;
    int32_t w = 0;
    int32_t h = 0;
    // The map is built before a texture slot is taken, so a refused height map uses none up.
    if (!BuildNormalMap(heights, width, height, bumpDepth, level, w, h)) {
        plat::DebugPrintf("j4GeForceRenderer::UploadNormalMap: a %dx%d height map has no normal map\n",
                          static_cast<int>(width), static_cast<int>(height));
        return 0;
    }
    const int32_t id = AllocateTextureSlot();
    if (id < 0) {
        plat::DebugOutput("j4GeForceRenderer::UploadNormalMap: every texture slot is in use\n");
        return 0;
    }
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    SelectUnit(0);
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    ForgetBoundTextures();
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL_BGRA matches the byte order of the texels, which puts z in the blue channel, the -x slope
    // in green and the y slope in red.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
    std::vector<uint8_t> next;
    // The mipmapping filter needs every level down to 1 x 1, so the loop runs until both sides are
    // 1, with the shorter one held there. A 256 x 64 map gets levels 1 to 8.
    for (GLint mip = 1; w > 1 || h > 1; ++mip) {
        const int32_t nw = std::max(w / 2, 1);
        const int32_t nh = std::max(h / 2, 1);
        next.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4u);
        DownsampleNormalMap(level.data(), w, h, nw, nh, next.data());
        gl.TexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, nw, nh, 0, GL_BGRA, GL_UNSIGNED_BYTE, next.data());
        // Each level is made from the one before, so the new one becomes the source and the old
        // buffer is reused for the next.
        level.swap(next);
        w = nw;
        h = nh;
    }
    ++uploadCount_;
    return id;
}

// ---------------------------------------------------------------------------
// Normalisation cube map

void j4GeForceRenderer::BuildCubeMapFace(int32_t face, int32_t edge, uint8_t* out)
{
    for (int32_t y = 0; y < edge; ++y) {
        for (int32_t x = 0; x < edge; ++x) {
            // Samples are taken at texel centres and scaled to -1..1: an edge of 2 gives -0.5 and
            // 0.5, an edge of 1 gives 0.
            const float s = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(edge) - 1.0f;
            const float t = 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(edge) - 1.0f;
            Vector3D d;
            // The signs follow OpenGL's layout of s and t on each cube face, so that a lookup
            // along a direction finds the texel storing it. One component is 1 or -1, so the
            // vector cannot be too short to normalise.
            switch (face) {
            case 0:
                d = {1, -t, -s};
                break;
            case 1:
                d = {-1, -t, s};
                break;
            case 2:
                d = {s, 1, t};
                break;
            case 3:
                d = {s, -1, -t};
                break;
            case 4:
                d = {s, -t, 1};
                break;
            default:
                d = {-s, -t, -1};
                break;
            }
            d = Unit(d, kUp);
            *out++ = Byte(d.x * 127.0f + 128.0f);
            *out++ = Byte(d.y * 127.0f + 128.0f);
            *out++ = Byte(d.z * 127.0f + 128.0f);
        }
    }
}

int32_t j4GeForceRenderer::CreateNormalizationCubeMap(int32_t edge)
{
    if (edge < 1 || edge > 4096) {
        plat::DebugPrintf("j4GeForceRenderer::CreateNormalizationCubeMap: edge %d refused\n", static_cast<int>(edge));
        return 0;
    }
    const int32_t id = AllocateTextureSlot();
    if (id < 0) {
        plat::DebugOutput("j4GeForceRenderer::CreateNormalizationCubeMap: every texture slot is in use\n");
        return 0;
    }
    std::vector<uint8_t> texels(static_cast<size_t>(edge) * static_cast<size_t>(edge) * 3u);
    // Rows of three-byte texels are packed without padding. With the default alignment of 4, an
    // edge of 2 would be read as 8 bytes a row instead of 6.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    SelectUnit(1);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(id));
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is loaded, so the filter must not use mipmaps; GL's default minifying filter
    // does, and would leave the texture incomplete.
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (int32_t face = 0; face < 6; ++face) {
        BuildCubeMapFace(face, edge, texels.data());
        // The six face targets are consecutive values in the same order as the face numbers. GL
        // copies the texels during the call, so one buffer serves all faces.
        gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RGB8, edge, edge, 0, GL_RGB,
                      GL_UNSIGNED_BYTE, texels.data());
    }
    SelectUnit(0);  // the single-unit operations bind on unit 0
    ++uploadCount_;
    return id;
}
