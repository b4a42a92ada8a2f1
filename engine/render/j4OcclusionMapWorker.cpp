#include "engine/render/j4OcclusionMapWorker.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this w a corner lies at or behind the eye plane.
constexpr float kMinW = 1e-6f;

constexpr std::uint32_t kCovered = 0xFFFFu;

}  // namespace

bool j4OcclusionMapWorker::Test()
{
    const auto answer = [this](bool visible) {
        if (result) {
            *result = visible;
        }
        return visible;
    };
    if (!pixels || width <= 0 || height <= 0) {
        return answer(true);  // no map to hide anything behind
    }

    const Vector4D corners[8] = {
        {boxMin.x, boxMin.y, boxMin.z, 1}, {boxMax.x, boxMin.y, boxMin.z, 1}, {boxMin.x, boxMax.y, boxMin.z, 1},
        {boxMin.x, boxMin.y, boxMax.z, 1}, {boxMax.x, boxMax.y, boxMin.z, 1}, {boxMax.x, boxMin.y, boxMax.z, 1},
        {boxMin.x, boxMax.y, boxMax.z, 1}, {boxMax.x, boxMax.y, boxMax.z, 1},
    };
    Vector4D projected[8];
    Matrix4D::TransformPointsHomogeneous(projection, corners, projected, 8);

    const float halfWidth = 0.5f * static_cast<float>(width);
    const float halfHeight = 0.5f * static_cast<float>(height);
    minX = static_cast<float>(width);
    maxX = 0;
    minY = static_cast<float>(height);
    maxY = 0;
    nearest = 100000.0f;
    farthest = -100000.0f;
    for (int i = 0; i < 8; ++i) {
        const Vector4D& p = projected[i];
        if (!(p.w > kMinW)) {
            return answer(true);
        }
        const float x = p.x / p.w * halfWidth + static_cast<float>(viewportX) + halfWidth;
        const float y = p.y / p.w * halfHeight + static_cast<float>(viewportY) + halfHeight;
        const float depth = corners[i].z / depthScale;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(depth)) {
            return answer(true);
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    minX = std::max(minX, 0.0f);
    minY = std::max(minY, 0.0f);
    maxX = std::min(maxX, static_cast<float>(width));
    maxY = std::min(maxY, static_cast<float>(height));
    nearest = std::max(nearest, 0.0f);
    farthest = std::min(farthest, 1.0f);

    const auto x0 = static_cast<std::int32_t>(minX);
    const auto x1 = static_cast<std::int32_t>(maxX);
    const auto y0 = static_cast<std::int32_t>(minY);
    const auto y1 = static_cast<std::int32_t>(maxY);
    if (y0 >= y1) {
        return answer(false);
    }
    // Depth bytes: a box beyond the map's far plane is behind everything
    // drawn into it. Only geometry strictly nearer than the box hides it:
    // the box's own geometry is in the map too, at depths from its nearest
    // point on, and would otherwise hide the box itself.
    const std::uint32_t q = nearest > 1.0f ? 256u : static_cast<std::uint32_t>(nearest * 255.0f);
    for (std::int32_t y = y0; y < y1; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
        for (std::int32_t x = x0; x < x1; ++x) {
            const std::uint32_t p = row[x];
            if ((p & kCovered) != kCovered || q <= (p >> 16 & 0xFFu)) {
                return answer(true);
            }
        }
    }
    return answer(false);
}
