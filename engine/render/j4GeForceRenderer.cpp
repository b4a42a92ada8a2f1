/*
 * Draws meshes, strips and sprites through several texture units and the register combiners of
 * GL_NV_register_combiners, and shares out one block of driver memory for vertex data. Shaders
 * store combiner records per pass; nothing reaches OpenGL until DrawIndexedMesh runs its pass
 * loop, which sets the pass state, then the texture units, then the combiner programme, and then
 * draws. DrawSprites has its own loop with a fixed programme and takes only the constants from the
 * records. Both loops end in ReturnToUnitZero, because the base class draws with unit 0 alone and
 * without combiners. The vertex memory arena is shared by every renderer in the process.
 */
#include "engine/render/j4GeForceRenderer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/render/j4Combiner.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GLHelpers.h"
#include "platform/debug.h"

using plat::gl;

namespace {

constexpr GLsizei kVertexMemorySize = 0x1000000;  // 16 MB

// The value indexes the table directly, so the table must keep the order of the primitive
// enumerators. A value outside the range leaves out untouched.
bool PrimitiveToGL(int32_t primitive, GLenum& out)
{
    static constexpr GLenum kPrimitives[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                             GL_TRIANGLES, GL_TRIANGLES,      GL_TRIANGLE_STRIP,
                                             GL_TRIANGLE_FAN, GL_POLYGON,     GL_POLYGON};
    if (primitive < PrimitivePoint || primitive > PrimitivePolygonList) {
        return false;
    }
    out = kPrimitives[primitive];
    return true;
}

// A combiner stage that puts primary colour times its own unit's texture
// into spare 0, and a final combiner that gives spare 0: what a pass draws
// before a shader sends its programme.
void DefaultProgramme(j4CombinerStage& stage, int32_t index, j4FinalCombiner& final)
{
    using namespace j4rc;
    // Both stages write spare 0, so when two combiners run the second one's result replaces the
    // first's: the pass then shows primary colour times texture 1.
    const uint32_t texture = index == 0 ? Texture0 : Texture1;
    stage = {};
    SetInput(stage, RGBHalf, A, Primary, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, B, texture, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, C, Zero, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, D, Zero, UnsignedIdentity, RGB);
    SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
    SetInput(stage, AlphaHalf, A, Primary, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, B, texture, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, C, Zero, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, D, Zero, UnsignedIdentity, Alpha);
    SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);
    final = {};
    // The final combiner computes A x B + (1 - A) x C + D. With A, B and C zero the sum is D
    // alone, which is spare 0; G supplies the alpha separately.
    for (Variable v : {A, B, C, E, F}) {
        SetFinal(final, v, Zero, UnsignedIdentity, RGB);
    }
    SetFinal(final, D, Spare0, UnsignedIdentity, RGB);
    SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
}

}  // namespace

// ---------------------------------------------------------------------------
// Vertex memory

void j4VertexMemoryArena::Reset(void* base, size_t size)
{
    // Only the bookkeeping changes here: the old memory is not freed, and addresses handed out
    // from it are simply forgotten. A null base gives size 0, and Allocate then returns null.
    base_ = static_cast<uint8_t*>(base);
    size_ = base != nullptr ? size : 0;
    blocks_.clear();
}

// Places each block directly behind the last one in the list; remaining counts the bytes from a
// block's end to the end of the memory. In 100 bytes, a block of 40 leaves 60 and a second of 30
// starts at offset 40 and leaves 30. Sizes are not rounded, so the alignment of an address follows
// from the sizes requested before it.
void* j4VertexMemoryArena::Allocate(int32_t size)
{
    if (size <= 0 || base_ == nullptr) {
        return nullptr;
    }
    const auto wanted = static_cast<size_t>(size);
    Block block{};
    if (blocks_.empty()) {
        if (wanted > size_) {
            return nullptr;
        }
        block = {base_, wanted, size_ - wanted};
    } else {
        const Block& last = blocks_.back();
        // Unlike the first block, which may take the whole memory, a later one must leave at least
        // a byte over: with 30 remaining, 29 is granted and 30 refused.
        if (last.remaining <= wanted) {
            return nullptr;
        }
        block = {last.address + last.size, wanted, last.remaining - wanted};
    }
    blocks_.push_back(block);
    return block.address;
}

// Freeing the last block makes its space available at once. A gap before a block still in use
// stays unused until the blocks behind it are gone, since Allocate looks only at the end of the
// list. An address that is not in the list, null included, is ignored.
void j4VertexMemoryArena::Free(void* address)
{
    const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                                 [&](const Block& b) { return b.address == static_cast<uint8_t*>(address); });
    if (it != blocks_.end()) {
        blocks_.erase(it);
    }
}

// The reference comes without a lock; allocations and frees made through the two functions below
// hold the mutex.
j4VertexMemoryArena& j4GeForceRenderer::VertexMemory()
{
    static j4VertexMemoryArena arena;
    return arena;
}

namespace {

// Meshes take their blocks while graphs are read, which the game's loader
// does on its own thread, and give them back on the main thread.
std::mutex& VertexMemoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Returns null when the arena is full and also while it has no memory, which it gets in
// InitGeForceExtensions, so callers need another place for their vertices.
void* j4GeForceRenderer::AllocateVertexMemory(int32_t size)
{
    std::lock_guard lock(VertexMemoryMutex());
    return VertexMemory().Allocate(size);
}

void j4GeForceRenderer::FreeVertexMemory(void* address)
{
    std::lock_guard lock(VertexMemoryMutex());
    VertexMemory().Free(address);
}

// ---------------------------------------------------------------------------
// Construction and initialisation

j4GeForceRenderer::j4GeForceRenderer() : vertexArrayRange_((RendererCapabilities & CapVertexArrayMemory) != 0)
{
    // Both stages get a programme although a count of 1 runs only the first, so a shader that
    // raises the count without sending stage 1 still finds valid register names there. The two
    // calls fill the same final combiner with the same values.
    for (int32_t p = 0; p < MaxPasses; ++p) {
        combinerCounts_[p] = 1;
        DefaultProgramme(combinerStages_[p][0], 0, finalCombiners_[p]);
        DefaultProgramme(combinerStages_[p][1], 1, finalCombiners_[p]);
    }
}

j4GeForceRenderer::~j4GeForceRenderer()
{
    // Only the renderer that allocated the memory frees it; one that found the arena already
    // filled leaves it alone. The base address is needed for the free, so the arena is reset
    // afterwards.
    if (vertexArrayRange_ && ownsVertexMemory_ && VertexMemory().Base() != nullptr) {
        plat::FreeMemoryNV(VertexMemory().Base());
        // The blocks lay in that memory: none of them is valid any more.
        VertexMemory().Reset(nullptr, 0);
    }
}

bool j4GeForceRenderer::PostInit(int32_t width, int32_t height)
{
    if (!j4GLRenderer::PostInit(width, height)) {
        return false;
    }
    return InitGeForceExtensions();
}

// The four extensions in the list are required and a missing one fails the initialisation. Fences
// and vertex memory are optional: without them the function still succeeds and the draws leave out
// the steps that depend on them.
bool j4GeForceRenderer::InitGeForceExtensions()
{
    for (const char* name : {"GL_NV_register_combiners", "GL_NV_vertex_array_range", "GL_ARB_multitexture",
                             "GL_ARB_texture_compression"}) {
        if (!IsGLExtensionSupported(name)) {
            plat::DebugPrintf("j4GeForceRenderer: the driver lacks %s\n", name);
            return false;
        }
    }
    fences_ = IsGLExtensionSupported("GL_NV_fence");

    // Final combiner defaults: spare 0 as it stands.
    gl.Enable(GL_REGISTER_COMBINERS_NV);
    gl.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    for (GLenum v : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV, GL_VARIABLE_E_NV, GL_VARIABLE_F_NV}) {
        gl.FinalCombinerInputNV(v, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    }
    gl.FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    gl.FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    gl.Disable(GL_REGISTER_COMBINERS_NV);

    if (!vertexArrayRange_) {
        return true;
    }
    // Memory from an earlier Init or another renderer is used again, and ownsVertexMemory_ then
    // keeps its value.
    if (VertexMemory().Base() == nullptr) {
        // The last argument is the priority: 0.5 usually yields AGP memory and 1.0 video memory,
        // which is tried only when the first request fails.
        void* memory = plat::AllocateMemoryNV(kVertexMemorySize, 0.0f, 0.0f, 0.5f);
        if (memory == nullptr) {
            memory = plat::AllocateMemoryNV(kVertexMemorySize, 0.0f, 0.0f, 1.0f);
        }
        if (memory == nullptr) {
            // The constructor reads this bit, so renderers made later do not ask for vertex memory
            // either.
            RendererCapabilities &= ~CapVertexArrayMemory;
            vertexArrayRange_ = false;
            return true;
        }
        VertexMemory().Reset(memory, kVertexMemorySize);
        ownsVertexMemory_ = true;
    }
    // Declared on this context (a second Init has a new one).
    gl.VertexArrayRangeNV(static_cast<GLsizei>(VertexMemory().Size()), VertexMemory().Base());
    // From here on the card may read arrays inside the range directly and after the draw call has
    // returned, which is why DrawIndexedMesh waits on a fence.
    gl.EnableClientState(GL_VERTEX_ARRAY_RANGE_NV);
    if (fences_) {
        // The fence exists only when vertex memory and fences are both available, the same
        // condition DrawIndexedMesh tests before using it.
        gl.GenFencesNV(1, &fence_);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Combiner records

int32_t j4GeForceRenderer::SetPassCombinerCount(int32_t pass, int32_t count)
{
    // The count is stored as given and limited only when applied: 0 runs one combiner, 5 runs two.
    if (Pass(pass, "SetPassCombinerCount") == nullptr) {
        return RenderRefused;
    }
    combinerCounts_[pass] = count;
    return RenderOk;
}

// The record is copied, so the caller may reuse its own at once. The change shows from the next
// time this pass is applied.
int32_t j4GeForceRenderer::SetPassCombinerStage(int32_t pass, int32_t index, const j4CombinerStage* record)
{
    if (Pass(pass, "SetPassCombinerStage") == nullptr || index < 0 || index > 1 || record == nullptr) {
        return RenderRefused;
    }
    combinerStages_[pass][index] = *record;
    return RenderOk;
}

int32_t j4GeForceRenderer::SetPassFinalCombiner(int32_t pass, const j4FinalCombiner* record)
{
    if (Pass(pass, "SetPassFinalCombiner") == nullptr || record == nullptr) {
        return RenderRefused;
    }
    finalCombiners_[pass] = *record;
    return RenderOk;
}

// Reads four floats. Both constants belong to the pass and are shared by its general combiners;
// sprite draws send them too.
int32_t j4GeForceRenderer::SetPassCombinerConstant0(int32_t pass, const float* color4)
{
    if (Pass(pass, "SetPassCombinerConstant0") == nullptr || color4 == nullptr) {
        return RenderRefused;
    }
    std::copy(color4, color4 + 4, constants_[pass][0]);
    return RenderOk;
}

int32_t j4GeForceRenderer::SetPassCombinerConstant1(int32_t pass, const float* color4)
{
    if (Pass(pass, "SetPassCombinerConstant1") == nullptr || color4 == nullptr) {
        return RenderRefused;
    }
    std::copy(color4, color4 + 4, constants_[pass][1]);
    return RenderOk;
}

// Sends the whole programme of a pass each time, without a cache. That is needed because
// DrawSprites overwrites parts of the combiner state, and the pass before may have used other
// records. The words go to OpenGL unconverted, so the records must hold OpenGL's own enumerants.
void j4GeForceRenderer::ApplyCombinerProgramme(int32_t p)
{
    // The records hold one or two general combiners.
    const int32_t count = std::clamp(combinerCounts_[p], 1, 2);
    gl.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, count);
    gl.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, constants_[p][0]);
    gl.CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, constants_[p][1]);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t* w = combinerStages_[p][i].words;
        const GLenum stage = GL_COMBINER0_NV + static_cast<GLenum>(i);
        for (const int half : {j4rc::RGBHalf, j4rc::AlphaHalf}) {
            const GLenum portion = half == j4rc::RGBHalf ? GL_RGB : GL_ALPHA;
            for (int v = 0; v < 4; ++v) {
                gl.CombinerInputNV(stage, portion, GL_VARIABLE_A_NV + static_cast<GLenum>(v), w[half + j4rc::kInput + v],
                                   w[half + j4rc::kMapping + v], w[half + j4rc::kUsage + v]);
            }
            // The three low bytes are separate switches: dot product for AB, dot product for CD,
            // and mux instead of sum. For example 0x000100 turns on only the CD dot product, and
            // 0x010001 the AB dot product and the mux.
            const uint32_t flags = w[half + j4rc::kFlags];
            gl.CombinerOutputNV(stage, portion, w[half + j4rc::kABOutput], w[half + j4rc::kCDOutput],
                                w[half + j4rc::kSumOutput], w[half + j4rc::kScale], w[half + j4rc::kBias],
                                (flags & 0xFF) != 0, (flags & 0xFF00) != 0, (flags & 0xFF0000) != 0);
        }
    }
    const uint32_t* f = finalCombiners_[p].words;
    // The words lie in three groups of seven, for A to G: register, mapping, component. Variable D
    // (v = 3) takes words 3, 10 and 17.
    for (int v = 0; v < 7; ++v) {
        gl.FinalCombinerInputNV(GL_VARIABLE_A_NV + static_cast<GLenum>(v), f[v], f[7 + v], f[14 + v]);
    }
}

// ---------------------------------------------------------------------------
// Units and stages

void j4GeForceRenderer::SetCubeMapping(bool on)
{
    // The cache entry is that of the active unit, so SelectUnit must come first. An enabled cube
    // map takes precedence over a 2D texture on the same unit, so it has to be off before a 2D
    // stage draws.
    bool& cached = cubeOn_[activeUnit_];
    if (cached != on) {
        if (on) {
            gl.Enable(GL_TEXTURE_CUBE_MAP);
        } else {
            gl.Disable(GL_TEXTURE_CUBE_MAP);
        }
        cached = on;
    }
}

// Brings every texture unit into the state pass p needs: off, cube map with bump vectors, or 2D
// texture with coordinates. Units beyond the pass's stages are switched off at the end, so nothing
// of the previous pass remains on them.
void j4GeForceRenderer::SetUpStages(int32_t p, bool strips)
{
    j4RenderPass& pass = state_.passes[p];
    const int32_t stages = std::clamp(pass.stageCount, 0, static_cast<int32_t>(StagesPerPass));
    for (int32_t s = 0; s < stages; ++s) {
        const j4TextureStage& stage = pass.stages[s];
        const int32_t fn = stage.texCoordGen;
        // Each stage sets up its own unit, a stage without a texture too.
        SelectUnit(s);
        SelectClientUnit(s);
        // The indexed draws have no bump vectors: a bump stage stays dark
        // there rather than binding its cube map as a 2D texture.
        const bool bump = fn >= 30;
        if (stage.textureId <= 0 || (bump && !strips)) {
            SetTexturing(false);
            SetCubeMapping(false);
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            continue;
        }
        if (bump) {
            SetTexturing(false);
            SetCubeMapping(true);
            // Bound around BindTexture on purpose: OpenGL keeps separate bindings for cube maps
            // and 2D textures, so the cached 2D binding stays right.
            gl.BindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(stage.textureId));
            // The vectors are given in tangent space as they are.
            SelectMatrix(GL_TEXTURE);
            gl.LoadIdentity();
            for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) {
                gl.Disable(gen);
            }
            // The matrix and the generation switches were just changed without ApplyTexGen, so its
            // cache is told what they are now. Otherwise a later 2D stage could skip loading a
            // matrix the unit no longer holds.
            texGen_[activeUnit_] = TexGenCache::MatrixOnly;
            texGenMatrix_[activeUnit_] = Matrix4D::Identity;
            const std::vector<Vector3D>& vectors = fn == 30 ? lightVectors_ : halfVectors_;
            if (vectors.empty()) {
                gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            } else {
                gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                // OpenGL keeps the pointer and reads through it at the draw, so the vectors must
                // not be resized before then. DrawIndexedMesh fills them once, ahead of all
                // passes.
                gl.TexCoordPointer(3, GL_FLOAT, sizeof(Vector3D), vectors.data());
            }
            continue;
        }
        SetCubeMapping(false);
        BindTexture(stage.textureId, s);
        SetTexturing(true);
        if (state_.texGenMode == ModeHardware) {
            ApplyTexGen(fn, stage.textureMatrix, stage.textureId);
        }
        const Vector2D* coords = nullptr;
        bool set = true;
        // An input set is chosen by fn - 1, so fn 3 reads set 2. A null result switches the
        // coordinate array off below.
        if (strips) {
            // Strips: the default or an input set; generated kinds go without.
            coords = fn == TexGenNone                                        ? state_.defaultTexCoords
                     : fn >= TexGenUseTexCoord0 && fn < TexGenMatrixTexCoord0 ? state_.texCoords[fn - 1]
                                                                                : nullptr;
        } else {
            coords = StageTexCoords(stage, set);
        }
        // When set is false the stage's coordinates are generated, and both the array and the
        // recorded drawTexCoords entry stay as they were.
        if (set) {
            state_.drawTexCoords[p][s] = coords;
            if (coords != nullptr) {
                gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vector2D), coords);
            } else {
                gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
    }
    DisableUnusedUnits(stages);
}

// Switches off the units from stageCount up; with 1, unit 0 is untouched. The last unit handled
// stays selected, so a caller that needs another one must select it again.
void j4GeForceRenderer::DisableUnusedUnits(int32_t stageCount)
{
    for (int32_t u = std::max(stageCount, 0); u < StagesPerPass; ++u) {
        SelectUnit(u);
        SelectClientUnit(u);
        SetTexturing(false);
        SetCubeMapping(false);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Unit 0 is selected after the others are switched off, because that loop leaves a higher unit
// active, and SetCubeMapping then acts on unit 0. Its 2D texturing is left as it is, with the
// cached switch still matching.
void j4GeForceRenderer::ReturnToUnitZero()
{
    gl.Disable(GL_REGISTER_COMBINERS_NV);
    DisableUnusedUnits(1);
    SelectClientUnit(0);
    SelectUnit(0);
    SetCubeMapping(false);
}

// ---------------------------------------------------------------------------
// Drawing

int32_t j4GeForceRenderer::DrawTriangleStrips()
{
    // A negative primitive stands for strips in DrawIndexedMesh.
    return DrawIndexedMesh(-1);
}

int32_t j4GeForceRenderer::DrawIndexedMesh(int32_t primitive)
{
    const bool strips = primitive < 0;
    GLenum mode = GL_TRIANGLE_STRIP;
    // An unknown primitive counts as success and draws nothing; it leaves before BeginPassDraw, so
    // there is no state to undo.
    if (!strips && !PrimitiveToGL(primitive, mode)) {
        return RenderOk;
    }
    // Must be matched by EndPassDraw below, so a new early return in between would have to call it
    // as well.
    const int32_t passes = BeginPassDraw();

    // Bump vectors only for draws with a bump pass; half vectors whenever a
    // specular pass reads them.
    lightVectors_.clear();
    halfVectors_.clear();
    if (strips) {
        bool light = false;
        bool half = false;
        for (int32_t p = 0; p < passes; ++p) {
            const j4RenderPass& pass = state_.passes[p];
            for (int32_t s = 0; s < std::clamp(pass.stageCount, 0, static_cast<int32_t>(StagesPerPass)); ++s) {
                // Generator 30 needs light vectors only, 31 half vectors too. The flags gather
                // over all passes, so a draw with both kinds computes its vectors once, with half
                // set.
                light = light || pass.stages[s].texCoordGen >= 30;
                half = half || pass.stages[s].texCoordGen == 31;
            }
        }
        if (light) {
            ComputeBumpVectors(half);
        }
    }

    gl.Enable(GL_REGISTER_COMBINERS_NV);
    for (int32_t p = 0; p < passes; ++p) {
        // Stages and combiners are set even when there are no indices, in which case only the draw
        // is left out.
        ApplyPassState(p);
        SetUpStages(p, strips);
        ApplyCombinerProgramme(p);
        if (state_.drawIndices == nullptr) {
            continue;
        }
        DrawCurrentIndices(strips, mode, "j4GeForceRenderer::DrawTriangleStrips");
        if (strips && vertexArrayRange_ && fences_) {
            // The next pass or draw may overwrite vertex memory the card still reads.
            gl.SetFenceNV(fence_, GL_ALL_COMPLETED_NV);
            if (gl.TestFenceNV(fence_) == GL_FALSE) {
                gl.FinishFenceNV(fence_);
            }
        }
    }
    ReturnToUnitZero();
    EndPassDraw();
    ForgetCurrentColor();  // a colour array leaves the current colour undefined
    return RenderOk;
}

int32_t j4GeForceRenderer::DrawSprites(int32_t kind)
{
    int32_t indices = 0;
    int32_t result = RenderOk;
    // Leaves before the combiners are enabled, so nothing has to be restored.
    if (!BuildSprites(kind, indices, result)) {
        return result;
    }
    const auto* indexOut = reinterpret_cast<const uint16_t*>(WorkIndices());
    gl.Enable(GL_REGISTER_COMBINERS_NV);
    const int32_t passes = PassCountToDraw();
    for (int32_t p = 0; p < passes; ++p) {
        j4RenderPass& pass = state_.passes[p];
        SetFrameBufferBlend(pass.frameBufferBlend);
        ApplyColorMask(pass.colorMask);
        const int32_t stages = std::clamp(pass.stageCount, 0, static_cast<int32_t>(StagesPerPass));
        for (int32_t s = 0; s < stages; ++s) {
            const j4TextureStage& stage = pass.stages[s];
            SelectUnit(s);
            SelectClientUnit(s);
            SetCubeMapping(false);
            if (stage.textureId > 0) {
                BindTexture(stage.textureId, s);
                SetTexturing(true);
                gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                // All stages share the one coordinate set the sprite builder made; the stages
                // differ only in texture and generated coordinates.
                gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vector2D), WorkTexCoords());
                if (state_.texGenMode == ModeHardware) {
                    ApplyTexGen(stage.texCoordGen, stage.textureMatrix, stage.textureId);
                }
            } else {
                SetTexturing(false);
                gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
        DisableUnusedUnits(stages);
        // Colour = texture 0 x vertex colour, alpha = their product.
        gl.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
        gl.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, constants_[p][0]);
        gl.CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, constants_[p][1]);
        // Only the alpha half is programmed: A x B, texture alpha times vertex alpha, goes to
        // spare 0 for input G. The colour is formed in the final combiner instead.
        gl.CombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                           GL_ALPHA);
        gl.CombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                           GL_ALPHA);
        gl.CombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                            GL_FALSE, GL_FALSE, GL_FALSE);
        // With C and D zero, A x B + (1 - A) x C + D leaves texture 0 times vertex colour: 0.5 x
        // 0.8 gives 0.4. The final combiner reads no other texture, so a second stage's texture
        // does not enter the product.
        gl.FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        gl.FinalCombinerInputNV(GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        for (GLenum v : {GL_VARIABLE_C_NV, GL_VARIABLE_D_NV, GL_VARIABLE_E_NV, GL_VARIABLE_F_NV}) {
            gl.FinalCombinerInputNV(v, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        }
        gl.FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
        // Draws from the work buffers BuildSprites filled, with the same indices in each pass.
        gl.DrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, indexOut);
    }
    ReturnToUnitZero();
    ForgetCurrentColor();
    return RenderOk;
}
