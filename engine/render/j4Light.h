#pragma once
// j4Light: an ambient, directional, point or spot light with a colour, an
// intensity and a falloff, which may also project a texture and show a glow
// sprite. A light does not light the whole scene: each frame, after the
// world update, it attaches itself as an influence node to the nodes it
// reaches (Prepare), and those nodes load it into one of the renderer's
// eight lights when they draw. Its position is the translation of its world
// matrix and its direction the matrix's third row.
#include <cstdint>
#include <vector>

#include "engine/render/j4Shape.h"

class j4Light : public j4Shape {
    J4_NODE_TYPE(j4Light, j4TypeLight)
    J4_NODE_ATTRIBUTES(j4Light)

public:
    // ClassFlags bit: the light's sphere was in view at the last test.
    static constexpr std::uint32_t kInView = 1u << 0;
    // Spot cones are clamped below a right angle when they select nodes.
    static constexpr float kMaxSelectionAngle = 1.562f;
    // More linked nodes than any scene ties to one light: a file asking for
    // more is refused.
    static constexpr std::int32_t kMaxLinkedNodes = 1 << 16;

    j4Light();

    static j4Base* CreateNode(std::uint32_t flags);

    // Pulls inputs; a change derives FalloffDistance from Intensity.
    void SetTime(float time) override;
    // Attaches the light to the nodes it reaches (every frame, after the
    // world update).
    void Prepare(j4Graph* graph) override;
    // Joins the graph's special nodes so that Prepare runs every frame.
    bool CollectSpecialNode(j4NodeListEntry*& head) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    j4Base* Clone(j4Base* target) override;
    // The box is the cube of the reach; the world matrix the parent's.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    // Queues the light's glow with the current scene graph.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    // Tests the light's sphere and remembers the answer.
    bool IsInView(const j4ViewVolume& view, const Matrix4D& matrix) override;

    // n empty linked-node references in place of the old ones.
    virtual bool AllocateLinkedNodes(std::int32_t n);

    // On and bright enough to light anything.
    bool IsLit() const { return On && Intensity > 1e-10f; }
    // Loads the light into renderer light index (0 to 7).
    void ApplyToRenderer(j4Renderer* renderer, std::int32_t index);
    // Adds the projective texture pass after a shape's shader passes.
    void ApplyProjectedTexture(j4Renderer* renderer);

    // Installs the lights' loading into the hierarchy's drawing.
    static void InstallHooks();

    std::uint32_t LightType = LightNone;  // j4LightType
    Vector4D Color{0, 0, 0, 0};
    float Intensity = 1.0f;
    float FalloffDistance = 1.0f;
    std::uint32_t FalloffType = FalloffNone;  // j4FalloffType
    float SpotConeAngle = 0;                  // full cone angle, radians
    float SpotPenumbraAngle = 0;
    float SpotFalloff = 0;
    bool HasProjectionTexture = false;
    j4NodeRef ProjectionTexture;
    bool HasGlow = false;
    j4NodeRef GlowTexture;  // carried; not used for drawing
    bool HasFog = false;
    j4NodeRef FogTexture;  // carried; not used for drawing
    float FogRadius = 0;
    float FogIntensity = 0;
    std::uint32_t FogFalloff = FalloffNone;
    Vector4D ShadowColor{0, 0, 0, 0};
    bool On = true;
    std::int32_t nLinkedNodes = 0;
    std::int32_t nMaxLinkedNodes = 0;
    std::vector<j4NodeRef> LinkedNodes;

protected:
    ~j4Light() override = default;
};
