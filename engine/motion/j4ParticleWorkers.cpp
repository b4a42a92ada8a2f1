/*
 * The spring and goal workers add into a shared acceleration array, and the integrator turns that
 * array into new velocities and positions. None of them clears the accelerations, so what is there
 * when a worker starts counts as input. The goal worker subtracts the value it finds before adding
 * its own pull, so whatever is added after it is not offset by it.
 */
#include "engine/motion/j4ParticleWorkers.h"

#include <algorithm>
#include <vector>

namespace {

using V = Vector3D;

inline std::size_t At(std::int32_t i, std::int32_t stride)
{
    // Both factors are widened before multiplying, so a large index times the stride can't
    // overflow 32 bits. Only positions are strided; velocities and accelerations hold one entry
    // per particle.
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
}

}  // namespace

void j4ParticleIntegrator::Execute()
{
    if (count > 0 && inputPositions && outputPositions && velocities && accelerations) {
        const float share = timeStep / mass;
        // The box grows in registers and is merged once.
        V low = bounds ? bounds->min : V::Zero;
        V high = bounds ? bounds->max : V::Zero;
        for (std::int32_t i = 0; i < count; ++i) {
            V& v = velocities[i];
            const V& a = accelerations[i];
            v.x += a.x * share;
            v.y += a.y * share;
            v.z += a.z * share;
            const V& in = inputPositions[At(i, stride)];
            V& out = outputPositions[At(i, stride)];
            // The step uses the velocity just updated: from rest, with acceleration 10, mass 1 and
            // step 0.1, v becomes 1 and the particle already moves 0.1. The new vector is complete
            // before it is stored, so input and output may be the same array.
            out = {in.x + v.x * timeStep, in.y + v.y * timeStep, in.z + v.z * timeStep};
            low = {std::min(low.x, out.x), std::min(low.y, out.y), std::min(low.z, out.z)};
            high = {std::max(high.x, out.x), std::max(high.y, out.y), std::max(high.z, out.z)};
        }
        if (bounds) {
            bounds->min = low;
            bounds->max = high;
        }
    }
    bounds = nullptr;
}

void j4SpringWorker::Execute()
{
    if (springCount <= 0 || !positions || !velocities || !accelerations || !point0 || !point1 || !restLengths) {
        return;
    }
    // The world's rotation without its scale.
    Matrix4D rotation = world;
    for (int column = 0; column < 3; ++column) {
        float* axis = &rotation.m[column * 4];
        const float length = V::Length({axis[0], axis[1], axis[2]});
        // A collapsed axis stays zero instead of being divided by zero.
        if (length != 0.0f && length != 1.0f) {
            axis[0] /= length;
            axis[1] /= length;
            axis[2] /= length;
        }
    }
    for (std::int32_t s = 0; s < springCount; ++s) {
        const std::int32_t a = point0[s];
        const std::int32_t b = point1[s];
        if (a < 0 || b < 0 || a >= particleCount || b >= particleCount) {
            continue;
        }
        const V pa = Matrix4D::TransformPoint(world, positions[At(a, stride)]);
        const V pb = Matrix4D::TransformPoint(world, positions[At(b, stride)]);
        const V va = Matrix4D::TransformDirection(rotation, velocities[a]);
        const V vb = Matrix4D::TransformDirection(rotation, velocities[b]);
        const V d = V::Subtract(pb, pa);
        const float length = V::Length(d);
        if (!(length > 0.0f)) {
            continue;  // partners on one point have no line to pull along
        }
        const V n = V::Scale(d, 1.0f / length);
        // Positive f draws the partners together. With rest length 1, length 1.5, stiffness 10,
        // damping 2, mass 1 and partners parting at 0.5, f is 5 + 1 = 6.
        const float f =
            ((length - restLengths[s]) * stiffness + V::Dot(n, V::Subtract(vb, va)) * damping) / mass;
        const V force = V::Scale(n, f);
        V::AddAssign(accelerations[a], force);
        V::SubtractAssign(accelerations[b], force);
    }
}

void j4GoalWorker::Execute()
{
    if (indexMapCount <= 0 || particleCount <= 0 || !indexMap || !goalVertices || !weights || !positions ||
        !velocities || !accelerations || !(timeStep > 0.0f)) {
        return;
    }
    std::vector<bool> visited(static_cast<std::size_t>(particleCount), false);
    const Matrix4D toParticles = Matrix4D::Multiply(Matrix4D::Inverse(world), goalWorld);
    const float perStep = 1.0f / timeStep;
    const float perStepSquared = perStep * perStep;
    for (std::int32_t e = 0; e < indexMapCount; ++e) {
        const std::uint32_t i = indexMap[e];
        // A negative weight count is clamped first, since as unsigned it would admit every index.
        // When a particle is listed twice, its first accepted entry wins.
        if (e >= goalVertexCount || i >= static_cast<std::uint32_t>(particleCount) ||
            i >= static_cast<std::uint32_t>(std::max(weightCount, 0)) || visited[i]) {
            continue;
        }
        visited[i] = true;
        const float weight = weights[i];
        if (weight == 0.0f) {
            continue;
        }
        const V goal = Matrix4D::TransformPoint(toParticles, goalVertices[e]);
        const V& p = positions[At(static_cast<std::int32_t>(i), stride)];
        V& a = accelerations[i];
        // For mass 1 and weight 1, take p 0, goal 1, velocity 1, acceleration 3 and step 0.5: the
        // pull is 4 - 2 - 3 = -1, leaving acceleration 2. Integration then gives velocity 2 and
        // position 1, the goal.
        const V pull = V::Subtract(V::Subtract(V::Scale(V::Subtract(goal, p), perStepSquared),
                                               V::Scale(velocities[i], perStep)),
                                   a);
        V::AddAssign(a, V::Scale(pull, mass * weight));
    }
}
