#include "game/shell/GJ4LensFlare.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/FastTrig.h"
#include "engine/core/Vector.h"
#include "engine/render/j4Renderer.h"
#include "game/shell/GJ4Texture.h"

namespace {

constexpr GJ4FlareElement kElements[GJ4LensFlare::kElementCount] = {
    {-1, 7.0f, 1.0f, 1.0f, 0.85f, 0.22f, 1.0f},     {-1, 6.0f, 1.0f, 1.0f, 0.9f, 0.5f, 1.0f},
    {-1, 6.5f, 1.0f, 1.0f, 0.85f, 0.22f, 1.0f},     {1, 0.03f, -0.01f, 0.496f, 0.412f, 1.0f, 1.0f},
    {3, 0.03f, -0.008f, 0.833f, 0.41f, 1.0f, 1.0f}, {2, 0.04f, 0.005f, 1.0f, 0.397f, 0.705f, 1.0f},
    {1, 0.03f, 0.006f, 1.0f, 0.35f, 0.418f, 1.0f},  {5, 0.04f, 0.01f, 1.0f, 0.614f, 0.341f, 1.0f},
    {0, 0.07f, 0.012f, 1.0f, 0.97f, 0.446f, 1.0f},  {3, 0.1f, 0.015f, 0.717f, 1.0f, 0.408f, 1.0f},
    {5, 0.02f, 0.02f, 0.479f, 1.0f, 0.479f, 1.0f},  {5, 0.1f, 0.025f, 0.376f, 1.0f, 0.647f, 1.0f},
    {1, 0.75f, 0.2f, 0.341f, 0.402f, 1.0f, 1.0f},   {3, 0.7f, 0.15f, 0.335f, 0.664f, 1.0f, 1.0f},
    {5, 0.5f, 0.1f, 0.488f, 0.994f, 1.0f, 1.0f},
};

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

Vector3D Unit(const Vector3D& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3D{v.x / length, v.y / length, v.z / length} : Vector3D{0.0f, 0.0f, 0.0f};
}

Vector3D Cross(const Vector3D& a, const Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

GJ4LensFlare::GJ4LensFlare(const char* folder) : folder_(folder ? folder : "") {}

GJ4LensFlare::~GJ4LensFlare()
{
    Empty();
}

void GJ4LensFlare::Empty()
{
    elements_.clear();
    for (GJ4Texture* texture : shines_) {
        texture->Release();
    }
    for (GJ4Texture* texture : flares_) {
        texture->Release();
    }
    shines_.clear();
    flares_.clear();
}

void GJ4LensFlare::Load()
{
    if (elements_.size() < kElementCount) {
        elements_.reserve(kElementCount);
    }
    elements_.insert(elements_.end(), std::begin(kElements), std::end(kElements));
    if (!folder_.empty() && folder_.back() != '\\' && folder_.back() != '/') {
        folder_ += '\\';
    }
    archive_ = folder_ + "flare.grf";
    auto loadAll = [&](const std::string& format, int count, std::vector<GJ4Texture*>& into, const char* failure) {
        for (int i = 0; i < count; ++i) {
            char entry[64];
            std::snprintf(entry, sizeof entry, format.c_str(), i);
            auto* texture = new GJ4Texture;
            texture->BindAttributeTable();
            if (!texture->LoadFromFile(archive_.c_str(), entry, 5, 1)) {
                texture->Release();
                Empty();
                throw std::logic_error(failure);
            }
            into.push_back(texture);
        }
    };
    loadAll(shineFormat_, kShineCount, shines_, "Fail to load shine texture");
    loadAll(flareFormat_, kFlareCount, flares_, "Fail to load flare texture");
}

void GJ4LensFlare::Draw(j4Renderer* renderer, const Matrix4D& cameraWorld, float horizontalFov)
{
    if (renderer == nullptr || elements_.empty()) {
        return;
    }
    const Vector3D c{cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]};
    const j4LightRecord& light = renderer->State().lights[0];
    const Vector3D s0{light.positionX, light.positionY, light.positionZ};
    const Vector3D l = Unit({s0.x - c.x, s0.y - c.y, s0.z - c.z});
    const Vector3D f = Unit({-cameraWorld.m[8], -cameraWorld.m[9], -cameraWorld.m[10]});
    const float d = Dot(l, f);
    const float cosine = FastCos(horizontalFov * kDegreesToRadians);
    if (d < 0.0f || cosine > d) {
        return;
    }
    const Vector3D centre{c.x + f.x, c.y + f.y, c.z + f.z};
    const float reach = 0.25f * std::sqrt(Dot(s0, s0));
    const Vector3D sun{c.x + reach * l.x, c.y + reach * l.y, c.z + reach * l.z};
    const float k = (d - cosine) * 0.01f;
    const Vector3D line{sun.x - centre.x, sun.y - centre.y, sun.z - centre.z};
    Vector3D u1 = Cross(Unit(line), f);
    // A sun on the view axis gives no line: the camera's up axis stands in.
    if (Dot(u1, u1) < 1e-12f) {
        u1 = Cross(Unit({cameraWorld.m[4], cameraWorld.m[5], cameraWorld.m[6]}), f);
    }
    u1 = Unit(u1);
    const Vector3D u2 = Cross(f, u1);

    renderer->SetDepthTest(DepthBufferW, CompareAlways, false);
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const GJ4FlareElement& e = elements_[i];
        GJ4Texture* texture = nullptr;
        float t = 0.0f;
        if (e.texture < 0) {
            texture = i < shines_.size() ? shines_[i] : nullptr;
            t = e.position;
        } else {
            texture = static_cast<std::size_t>(e.texture) < flares_.size() ? flares_[static_cast<std::size_t>(e.texture)]
                                                                           : nullptr;
            t = k + e.position;
        }
        if (texture == nullptr) {
            continue;
        }
        texture->Bind(renderer, 0, 0);
        const float half = e.size * 1.5f;
        const Vector3D a{half * u2.x, half * u2.y, half * u2.z};
        const Vector3D b{half * u1.x, half * u1.y, half * u1.z};
        const Vector3D p{centre.x + t * line.x, centre.y + t * line.y, centre.z + t * line.z};
        const Vector3D corners[4] = {
            {p.x - a.x - b.x, p.y - a.y - b.y, p.z - a.z - b.z},
            {p.x + a.x - b.x, p.y + a.y - b.y, p.z + a.z - b.z},
            {p.x + a.x + b.x, p.y + a.y + b.y, p.z + a.z + b.z},
            {p.x - a.x + b.x, p.y - a.y + b.y, p.z - a.z + b.z},
        };
        const float color[3] = {e.red * e.alpha, e.green * e.alpha, e.blue * e.alpha};
        renderer->DrawTexturedQuad(&corners[0], &corners[1], &corners[2], &corners[3], color);
    }
}
