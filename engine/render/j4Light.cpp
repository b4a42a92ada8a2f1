/*
 * Works out which nodes a light reaches and hands its parameters to the renderer. SetTime derives
 * the reach from intensity and falloff, UpdateWorldTransform turns it into bounds and takes over
 * the parent's matrix, and IsInView records whether those bounds are visible. Prepare relies on
 * all three results when it attaches the light to nodes, while ApplyToRenderer and
 * ApplyProjectedTexture feed the renderer from the same world matrix. Render draws nothing but a
 * glow sprite. FlagChanged carries a change from SetTime to UpdateWorldTransform, which clears it,
 * so they must run in that order.
 */
#include "engine/render/j4Light.h"

#include <cmath>
#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Combiner.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4SceneGraph.h"
#include "platform/debug.h"

namespace {

// Names for the enumerated fields, ended by null. Read and Write share both tables, and the
// falloff names serve FalloffType as well as FogFalloff.
const char* const kLightTypeNames[] = {"None", "Ambient", "Directional", "Point", "Spot", nullptr};
const char* const kFalloffNames[] = {"None",         "Linear",      "Inverse",       "InverseSquared",
                                     "InverseCubed", "Exponential", "Exponential2x", nullptr};
// The spot angles are held in radians and given to the renderer in degrees: 0.5 becomes about
// 28.65.
constexpr float kRadiansToDegrees = static_cast<float>(180.0 / 3.14159265358979323846);

// The light that visits the graph (the callbacks take no argument of their
// own besides it).
bool AttachLight(j4HierarchyBase* node, void* argument)
{
    // The argument is cast back without a check, so a visit that uses this callback must pass a
    // j4Light.
    auto* light = static_cast<j4Light*>(argument);
    // Shadow casters get every light that reaches them.
    if (node->IsA(j4TypeTransform) && static_cast<j4Transform*>(node)->GenerateShadowMap) {
        node->AddInfluenceNode(light);
    }
    if (!light->HasProjectionTexture && !light->CastsShadow) {
        // A light on a top-level node lights its whole subtree.
        if (node->IsTopLevel()) {
            node->AddInfluenceNode(light);
        }
        return false;
    }
    // A light that projects a texture or casts shadows is attached to single shapes and specular
    // nodes instead of top-level nodes. Lights derive from j4Shape themselves, hence the extra
    // test that keeps one light from being attached to another.
    if ((node->IsA(j4TypeShape) || node->IsA(j4TypeSpecularEnvNode)) && !node->IsA(j4TypeLight)) {
        node->AddInfluenceNode(light);
    }
    return true;
}

}  // namespace

j4Base* j4Light::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Light;
}

// The light starts out marked as in view, so Prepare does not skip it when IsInView has not run
// yet.
j4Light::j4Light()
{
    RenderMask = 1;
    ClassFlags |= kInView;
}

// Registers two functions that take a plain j4Base, so the code calling them needs no knowledge of
// j4Light. Both cast without a check and must be given lights only.
void j4Light::InstallHooks()
{
    SetLightHooks({[](j4Base* light) { return static_cast<j4Light*>(light)->IsLit(); },
                   [](j4Base* light, j4Renderer* renderer, int index) {
                       static_cast<j4Light*>(light)->ApplyToRenderer(renderer, index);
                   }});
}

// The four component attributes point into Color itself, so a change through ColorR shows in Color
// at once and the other way round. The "Falloff" entry is bound to FalloffType.
void j4Light::InitAttributeTable(j4AttributeTable& table)
{
    j4Shape::InitAttributeTable(table);
    table.Add("LightType", AttributeLong, &AttributeField<&j4Light::LightType>);
    table.Add("Color", AttributeVector4D, &AttributeField<&j4Light::Color>);
    table.Add("ColorR", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Light&>(n).Color.x; });
    table.Add("ColorG", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Light&>(n).Color.y; });
    table.Add("ColorB", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Light&>(n).Color.z; });
    table.Add("ColorA", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Light&>(n).Color.w; });
    table.Add("Intensity", AttributeFloat, &AttributeField<&j4Light::Intensity>);
    table.Add("FalloffDistance", AttributeFloat, &AttributeField<&j4Light::FalloffDistance>);
    table.Add("Falloff", AttributeLong, &AttributeField<&j4Light::FalloffType>);
    table.Add("SpotConeAngle", AttributeFloat, &AttributeField<&j4Light::SpotConeAngle>);
    table.Add("SpotPenumbraAngle", AttributeFloat, &AttributeField<&j4Light::SpotPenumbraAngle>);
    table.Add("SpotFalloff", AttributeFloat, &AttributeField<&j4Light::SpotFalloff>);
    table.Add("HasProjectionTexture", AttributeBool, &AttributeField<&j4Light::HasProjectionTexture>);
    table.Add("pProjectionTexture", AttributeBaseNodePointer, &AttributeField<&j4Light::ProjectionTexture>);
    table.Add("HasGlow", AttributeBool, &AttributeField<&j4Light::HasGlow>);
    table.Add("pGlowTexture", AttributeBaseNodePointer, &AttributeField<&j4Light::GlowTexture>);
    table.Add("HasFog", AttributeBool, &AttributeField<&j4Light::HasFog>);
    table.Add("pFogTexture", AttributeBaseNodePointer, &AttributeField<&j4Light::FogTexture>);
    table.Add("FogRadius", AttributeFloat, &AttributeField<&j4Light::FogRadius>);
    table.Add("FogIntensity", AttributeFloat, &AttributeField<&j4Light::FogIntensity>);
    table.Add("FogFalloff", AttributeLong, &AttributeField<&j4Light::FogFalloff>);
    table.Add("ShadowColor", AttributeVector4D, &AttributeField<&j4Light::ShadowColor>);
    table.Add("On", AttributeBool, &AttributeField<&j4Light::On>);
}

// Sets the room for linked nodes and fills it with empty references, so links held before are lost
// and have to be filled in again. A negative size or a lack of memory gives false with both counts
// unchanged.
bool j4Light::AllocateLinkedNodes(std::int32_t n)
{
    if (n < 0) {
        return false;
    }
    try {
        LinkedNodes.assign(static_cast<std::size_t>(n), j4NodeRef());
    } catch (const std::bad_alloc&) {
        return false;
    }
    nMaxLinkedNodes = n;
    // Keeps the used count within the new room: with 5 in use and room for 3 it becomes 3.
    if (nLinkedNodes > n) {
        nLinkedNodes = n;
    }
    return true;
}

// Takes the inputs for this time and, if anything changed, derives the reach again. A
// FalloffDistance set from outside is therefore replaced at the next change.
void j4Light::SetTime(float time)
{
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    if (Flags & FlagChanged) {
        // With an intensity of 5 the linear and inverse types reach 100 units and the steeper ones
        // sqrt(100) = 10. Without falloff the reach is a number so large that it acts as no limit.
        // The fmax keeps a negative intensity from giving the square root a negative argument.
        switch (FalloffType) {
        case FalloffNone: FalloffDistance = 1e10f; break;
        case FalloffLinear:
        case FalloffInverse: FalloffDistance = Intensity * 20.0f; break;
        default: FalloffDistance = std::sqrt(std::fmax(Intensity * 20.0f, 0.0f)); break;
        }
    }
    LastTime = CurrentTime;
    CurrentTime = time;
}

// Has no transform of its own to combine, so the parent's matrix becomes the world matrix as it
// is. The box passed in stays untouched, which keeps the light's reach from enlarging it.
bool j4Light::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox&, bool force)
{
    const bool changed = (Flags & FlagChanged) != 0 || force;
    if (changed) {
        // A reach of 10 gives a box from -10 to 10 on each axis around the light, and the bounding
        // sphere is made from that box.
        const float d = FalloffDistance;
        BoundingBoxMin = {-d, -d, -d};
        BoundingBoxMax = {d, d, d};
        SetSphereFromBox();
        WorldTransformMatrix = parent;
    }
    // Runs on each call, even when nothing has changed.
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return changed;
}

// Needs the sphere and matrix from UpdateWorldTransform. Any nonzero test result counts as in
// view, and the answer is also kept in ClassFlags, where Prepare looks for it.
bool j4Light::IsInView(const j4ViewVolume& view, const Matrix4D& matrix)
{
    const j4BoundingSphere sphere = TransformBoundingSphere(WorldTransformMatrix, GetBoundingSphere());
    const bool inView = SphereFrustumTest(sphere, view, matrix) != 0;
    ClassFlags = inView ? (ClassFlags | kInView) : (ClassFlags & ~kInView);
    return inView;
}

// Puts the light at the front of the list, so lights collected later come first.
bool j4Light::CollectSpecialNode(j4NodeListEntry*& head)
{
    head = new j4NodeListEntry(this, head);
    return true;
}

// Attaches the light to the nodes it affects, through explicit links if there are some and by a
// search of the graph otherwise.
void j4Light::Prepare(j4Graph* graph)
{
    // An unlit light still goes on when it casts a shadow.
    if (!CastsShadow && !IsLit()) {
        return;
    }
    if (!(ClassFlags & kInView) || !graph) {
        return;
    }
    // Even one link switches the search off completely. The light goes to the parent of each
    // linked node, not to the node itself; entries that are empty, of another kind or without a
    // parent are passed over. The second loop condition protects against a count larger than the
    // array.
    if (nLinkedNodes >= 1) {
        for (std::int32_t i = 0; i < nLinkedNodes && i < static_cast<std::int32_t>(LinkedNodes.size()); ++i) {
            j4Base* node = LinkedNodes[static_cast<std::size_t>(i)].Get();
            if (node && node->IsA(j4TypeHierarchyBase)) {
                if (j4HierarchyBase* parent = static_cast<j4HierarchyBase*>(node)->pParent) {
                    parent->AddInfluenceNode(this);
                }
            }
        }
        return;
    }
    if (LightType == LightSpot) {
        // The cone's own view volume, looking down the light's axis.
        const float t = std::tan(std::fmin(SpotConeAngle + SpotPenumbraAngle, kMaxSelectionAngle));
        // The volume lies along negative z in light space, from just in front of the light to its
        // reach. With a cone of 0.4 and a penumbra of 0.1, t is tan(0.5), about 0.546, the
        // half-width at depth 1. The angle is capped because the tangent grows without bound
        // towards a right angle.
        const j4ViewVolume cone{-t, -t, t, t, -0.01f, -FalloffDistance};
        // The inverse world matrix plays the part of a camera matrix, taking nodes from the world
        // into the light's space.
        graph->VisitChildrenInFrustum(&AttachLight, cone, Matrix4D::Inverse(WorldTransformMatrix), this);
    } else if (FalloffType != FalloffNone) {
        // Light types other than spot come here when they have a falloff, directional and ambient
        // ones included.
        graph->VisitChildrenInSphere(&AttachLight, TransformBoundingSphere(WorldTransformMatrix, GetBoundingSphere()),
                                     this);
    } else {
        // Without falloff there is no boundary to test against, so the whole graph is visited.
        graph->VisitChildren(&AttachLight, this);
    }
}

// Fills the renderer's light slot given by index. An unlit light, or one of type LightNone,
// returns without touching the slot.
void j4Light::ApplyToRenderer(j4Renderer* renderer, std::int32_t index)
{
    if (!IsLit()) {
        return;
    }
    // Elements 12 to 14 hold the light's position and 8 to 10 its axis; both are in world space.
    const float* m = WorldTransformMatrix.m;
    switch (LightType) {
    // Ambient light is passed without Intensity, so only Color sets its strength.
    case LightAmbient: renderer->SetAmbientLight(index, Color.x, Color.y, Color.z); break;
    case LightDirectional:
        renderer->SetDirectionalLight(index, Color.x, Color.y, Color.z, m[8], m[9], m[10], Intensity);
        break;
    case LightPoint:
        renderer->SetPointLight(index, Color.x, Color.y, Color.z, m[12], m[13], m[14], Intensity,
                                static_cast<std::int32_t>(FalloffType));
        break;
    case LightSpot:
        // The full cone angle: the renderers halve it.
        renderer->SetSpotLight(index, Color.x, Color.y, Color.z, m[12], m[13], m[14], m[8], m[9], m[10], Intensity,
                               static_cast<std::int32_t>(FalloffType), SpotConeAngle * kRadiansToDegrees,
                               SpotPenumbraAngle * kRadiansToDegrees, SpotFalloff);
        break;
    default: break;
    }
}

// Adds one pass after those already set up, so it has to run once the material's own passes are in
// place. With two passes present, n is 2, the new pass gets index 2 and the count becomes 3.
void j4Light::ApplyProjectedTexture(j4Renderer* renderer)
{
    if (LightType != LightSpot || !HasProjectionTexture) {
        return;
    }
    const std::int32_t n = renderer->State().passCount;
    // The last accepted value is 6, which makes seven passes; beyond that the projection is left
    // out.
    if (n > 6) {
        return;
    }
    // Light space, then the cone's projection, then [-1, 1] onto [0, 1].
    Matrix4D bias = Matrix4D::MakeScale(0.5f, 0.5f, 1.0f);
    // The offset is multiplied by w, so it still holds after the perspective divide: x/w of -1
    // becomes 0, 0 becomes 0.5 and 1 becomes 1.
    bias.m[12] = 0.5f;
    bias.m[13] = 0.5f;
    const Matrix4D projection = Matrix4D::PerspectiveFOV(SpotConeAngle, SpotConeAngle, 0.1f, FalloffDistance);
    const Matrix4D texture =
        Matrix4D::Multiply(Matrix4D::Multiply(bias, projection), Matrix4D::Inverse(WorldTransformMatrix));

    renderer->SetPassStageCount(1, n);
    renderer->SetPassColorMask(true, true, true, true, n);
    renderer->SetPassCount(n + 1);
    j4Base* node = ProjectionTexture.Get();
    if (node && node->IsA(j4TypeTexture)) {
        static_cast<j4Texture*>(node)->Bind(renderer, n, 0);
    } else {
        // Without a usable texture the pass is still added, with texture 0 set so that it does not
        // keep one bound earlier.
        renderer->SetStageTexture(0, n, 0);
    }
    // The matrix takes world positions into the texture, which is why the inverse of the light's
    // world matrix is its rightmost factor.
    renderer->PostMultiplyStageTextureMatrix(&texture, n, 0);
    renderer->SetStageTexCoordGen(TexGenPerspectiveProjection, n, 0);
    // The pass's own stage records: the texture's colour, whatever an
    // earlier shader left on this pass.
    renderer->SetStageBlend({ArgTextureColor, ArgNone, ArgNone, OpUseArg1, FactorSrcColor, FactorSrcColor, 1.0f},
                            {ArgTextureAlpha, ArgNone, ArgNone, OpUseArg1, FactorSrcAlpha, FactorSrcAlpha, 1.0f}, n,
                            0);
    // The product with the frame buffer is doubled, so a texel of 0.5 leaves the picture as it is,
    // darker ones dim it and brighter ones lighten it.
    renderer->SetPassFrameBufferBlend(OpModulate2x, n);
    // The same result for register combiners, which compute A*B + C*D. Zero inverted is 1, so this
    // is 1 * texture + 1 * 0 and Spare0 receives the texture unchanged, first for colour and then
    // for alpha.
    if (RendererCapabilities & CapRegisterCombiners) {
        using namespace j4rc;
        j4CombinerStage stage{};
        SetInput(stage, RGBHalf, A, Zero, UnsignedInvert, RGB);
        SetInput(stage, RGBHalf, B, Texture0, UnsignedIdentity, RGB);
        SetInput(stage, RGBHalf, C, Zero, UnsignedInvert, RGB);
        SetInput(stage, RGBHalf, D, Zero, UnsignedIdentity, RGB);
        SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
        SetInput(stage, AlphaHalf, A, Zero, UnsignedInvert, Alpha);
        SetInput(stage, AlphaHalf, B, Texture0, UnsignedIdentity, Alpha);
        SetInput(stage, AlphaHalf, C, Zero, UnsignedInvert, Alpha);
        SetInput(stage, AlphaHalf, D, Zero, UnsignedIdentity, Alpha);
        SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);
        renderer->SetPassCombinerStage(n, 0, &stage);
        renderer->SetPassCombinerCount(n, 1);
    }
}

// Needs a current scene graph, which takes the sprite; the pass and cull arguments play no part.
void j4Light::Render(j4Renderer* renderer, int, int)
{
    j4SceneGraph* scene = j4SceneGraph::Current();
    if (!HasGlow || !scene) {
        return;
    }
    const float k = renderer->GetScaleValue();
    // Written to the node itself, so a script reading ColorA afterwards finds 1.
    Color.w = 1.0f;
    const float* m = WorldTransformMatrix.m;
    if (LightType == LightSpot) {
        // The sprite spans the light cone: its length is the reach and its radius that of the cone
        // at that distance. For intensity 2, a cone angle of 1 and a scale of 1, the reach is 20
        // and the radius tan(0.5) * 20, about 10.9.
        const float reach = Intensity * 10.0f;
        scene->AddGlowSprite(m[12], m[13], m[14], m[8] * reach, m[9] * reach, m[10] * reach,
                             std::tan(SpotConeAngle * 0.5f) * Intensity * k * 10.0f, Color.x, Color.y, Color.z,
                             Color.w);
    } else {
        // Other types get a round spot at the light's position that grows slowly with intensity: 1
        // at zero, 1.8 at intensity 2, times the scale.
        scene->AddHotspotSprite(m[12], m[13], m[14], (Intensity * 0.4f + 1.0f) * k, Color.x, Color.y, Color.z,
                                Color.w);
    }
}

bool j4Light::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

// Reads the fields in the order Write puts them out. FalloffDistance is not among them, because
// SetTime derives it from Intensity and FalloffType.
bool j4Light::Read(j4GraphReader* reader)
{
    j4Shape::Read(reader);
    reader->BeginSection("LIGHT_ATTRIBUTES");
    reader->ReadEnum("LightType", &LightType, kLightTypeNames, 1);
    reader->Read("Color", &Color, 1);
    reader->Read("Intensity", &Intensity, 1);
    reader->ReadEnum("FalloffType", &FalloffType, kFalloffNames, 1);
    reader->Read("SpotConeAngle", &SpotConeAngle, 1);
    reader->Read("SpotPenumbraAngle", &SpotPenumbraAngle, 1);
    reader->Read("SpotFalloff", &SpotFalloff, 1);
    reader->Read("HasProjectionTexture", &HasProjectionTexture, 1);
    reader->Read("ProjectionTexture", &ProjectionTexture, 1);
    reader->Read("HasGlow", &HasGlow, 1);
    reader->Read("GlowTexture", &GlowTexture, 1);
    reader->Read("HasFog", &HasFog, 1);
    reader->Read("FogTexture", &FogTexture, 1);
    reader->Read("FogRadius", &FogRadius, 1);
    reader->Read("FogIntensity", &FogIntensity, 1);
    reader->ReadEnum("FogFalloff", &FogFalloff, kFalloffNames, 1);
    reader->Read("ShadowColor", &ShadowColor, 1);
    std::int32_t capacity = 0;
    std::int32_t linked = 0;
    // The capacity is checked against its limit before anything is allocated, so a damaged count
    // cannot ask for a huge array. It has no data of its own in the file and is read with element
    // size 0, while the linked count is followed by references and is read with size 4.
    if (!reader->ReadCount("nMaxLinkedNodes", &capacity, 0) || capacity > kMaxLinkedNodes || !AllocateLinkedNodes(capacity) ||
        !reader->ReadCount("nLinkedNodes", &linked, 4)) {
        plat::DebugPrintf("j4Light %s: bad linked-node counts\n", NodeName.Text() ? NodeName.Text() : "");
        return false;
    }
    // All the file's references are read; those beyond the capacity are
    // dropped.
    std::vector<j4NodeRef> references(static_cast<std::size_t>(linked));
    if (linked > 0) {
        reader->Read("LinkedNodes", references.data(), linked);
    }
    // With 5 links and room for 3, all 5 have been read by now, so the reader stands at "On"; the
    // first 3 are kept.
    if (linked > capacity) {
        plat::DebugPrintf("j4Light %s: %d linked nodes for room of %d; the rest are dropped\n",
                          NodeName.Text() ? NodeName.Text() : "", linked, capacity);
        linked = capacity;
    }
    for (std::int32_t i = 0; i < linked; ++i) {
        LinkedNodes[static_cast<std::size_t>(i)] = references[static_cast<std::size_t>(i)];
    }
    nLinkedNodes = linked;
    reader->Read("On", &On, 1);
    reader->EndSection();
    // A type out of range becomes LightNone, which ApplyToRenderer ignores, and an unknown falloff
    // becomes FalloffNone, which SetTime gives an almost endless reach.
    if (LightType > LightSpot) {
        LightType = LightNone;
    }
    if (FalloffType > FalloffExponential2x) {
        FalloffType = FalloffNone;
    }
    return true;
}

// Each write runs even after a failure, and the result tells whether all of them succeeded.
bool j4Light::Write(j4GraphWriter* writer)
{
    bool ok = j4Shape::Write(writer);
    ok = writer->BeginSection("LIGHT_ATTRIBUTES") && ok;
    ok = writer->WriteEnum("LightType", &LightType, kLightTypeNames, 1) && ok;
    ok = writer->Write("Color", &Color, 1) && ok;
    ok = writer->Write("Intensity", &Intensity, 1) && ok;
    ok = writer->WriteEnum("FalloffType", &FalloffType, kFalloffNames, 1) && ok;
    ok = writer->Write("SpotConeAngle", &SpotConeAngle, 1) && ok;
    ok = writer->Write("SpotPenumbraAngle", &SpotPenumbraAngle, 1) && ok;
    ok = writer->Write("SpotFalloff", &SpotFalloff, 1) && ok;
    ok = writer->Write("HasProjectionTexture", &HasProjectionTexture, 1) && ok;
    ok = writer->Write("ProjectionTexture", &ProjectionTexture, 1) && ok;
    ok = writer->Write("HasGlow", &HasGlow, 1) && ok;
    ok = writer->Write("GlowTexture", &GlowTexture, 1) && ok;
    ok = writer->Write("HasFog", &HasFog, 1) && ok;
    ok = writer->Write("FogTexture", &FogTexture, 1) && ok;
    ok = writer->Write("FogRadius", &FogRadius, 1) && ok;
    ok = writer->Write("FogIntensity", &FogIntensity, 1) && ok;
    ok = writer->WriteEnum("FogFalloff", &FogFalloff, kFalloffNames, 1) && ok;
    ok = writer->Write("ShadowColor", &ShadowColor, 1) && ok;
    ok = writer->Write("nMaxLinkedNodes", &nMaxLinkedNodes, 1) && ok;
    ok = writer->Write("nLinkedNodes", &nLinkedNodes, 1) && ok;
    // No entry is written for an empty list, just as Read looks for none when the count is 0.
    if (nLinkedNodes > 0) {
        ok = writer->Write("LinkedNodes", LinkedNodes.data(), nLinkedNodes) && ok;
    }
    ok = writer->Write("On", &On, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

// Turns stored ids into nodes, so the nodes referred to must already be in the graph. Only the
// entries in use are resolved; nLinkedNodes must not exceed the array here, as the loop does not
// check its size.
void j4Light::ResolveConnections(j4NodeLookup* graph)
{
    j4Shape::ResolveConnections(graph);
    ProjectionTexture.Resolve(graph);
    GlowTexture.Resolve(graph);
    FogTexture.Resolve(graph);
    for (std::int32_t i = 0; i < nLinkedNodes; ++i) {
        LinkedNodes[static_cast<std::size_t>(i)].Resolve(graph);
    }
}

void j4Light::ReleaseReferences()
{
    j4Shape::ReleaseReferences();
    ProjectionTexture.Release();
    GlowTexture.Release();
    FogTexture.Release();
    // Covers the whole array and not just the first nLinkedNodes entries. The array and both
    // counts keep their size.
    for (j4NodeRef& link : LinkedNodes) {
        link.Release();
    }
}

// A given target must already be a j4Light. The derived FalloffDistance is copied too, so the
// clone has its reach before its first SetTime.
j4Base* j4Light::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4Light*>(target) : new j4Light;
    j4Shape::Clone(copy);
    copy->LightType = LightType;
    copy->Color = Color;
    copy->Intensity = Intensity;
    copy->FalloffDistance = FalloffDistance;
    copy->FalloffType = FalloffType;
    copy->SpotConeAngle = SpotConeAngle;
    copy->SpotPenumbraAngle = SpotPenumbraAngle;
    copy->SpotFalloff = SpotFalloff;
    copy->HasProjectionTexture = HasProjectionTexture;
    copy->ProjectionTexture.CopyFrom(ProjectionTexture);
    copy->HasGlow = HasGlow;
    copy->GlowTexture.CopyFrom(GlowTexture);
    copy->HasFog = HasFog;
    copy->FogTexture.CopyFrom(FogTexture);
    copy->FogRadius = FogRadius;
    copy->FogIntensity = FogIntensity;
    copy->FogFalloff = FogFalloff;
    copy->ShadowColor = ShadowColor;
    copy->On = On;
    // Linked nodes are named by id, to be resolved in the clone's graph.
    copy->LinkedNodes.assign(static_cast<std::size_t>(nLinkedNodes), j4NodeRef());
    // The clone's array has just the entries in use, while nMaxLinkedNodes keeps the source's
    // capacity. Loops over it must therefore go by nLinkedNodes or the array's size, not by the
    // capacity.
    for (std::int32_t i = 0; i < nLinkedNodes; ++i) {
        copy->LinkedNodes[static_cast<std::size_t>(i)].SetFromID(LinkedNodes[static_cast<std::size_t>(i)].GetID());
    }
    copy->nLinkedNodes = nLinkedNodes;
    copy->nMaxLinkedNodes = nMaxLinkedNodes;
    return copy;
}
