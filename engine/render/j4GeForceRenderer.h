#pragma once
// j4GeForceRenderer: the renderer of the "GeForce" card class. It draws with
// two texture units and register combiners (GL_NV_register_combiners): each
// pass sends the combiner programme the shader recorded for it. For bump
// mapping it computes per-vertex tangent-space light and half vectors, which
// a normalisation cube map turns into per-pixel vectors, and it builds the
// normal maps and the cube map the shaders ask for. Vertex arrays may live
// in vertex memory (GL_NV_vertex_array_range) with a fence after each strip
// pass. Everything else is the generic renderer's.
//
// Every draw ends with register combiners off, unit 1 and the cube maps off
// and unit 0 selected, so that the inherited single-unit operations draw as
// on the generic renderer. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/j4GLRenderer.h"

// The vertex memory of the GeForce renderer: blocks taken one after the
// other from one region. A block always follows the most recent one, so
// space comes back only as the most recent blocks are freed.
class j4VertexMemoryArena {
public:
    // Takes a new region and forgets every block.
    void Reset(void* base, size_t size);
    // The address of a new block, or null when the size is 0 or less, there
    // is no region or the region has no room for it.
    void* Allocate(int32_t size);
    // Forgets the block at that address (nothing when none is there).
    void Free(void* address);

    void* Base() const { return base_; }
    size_t Size() const { return size_; }
    size_t BlockCount() const { return blocks_.size(); }

private:
    struct Block {
        uint8_t* address;
        size_t size;
        size_t remaining;  // the region's bytes after this block
    };
    uint8_t* base_ = nullptr;
    size_t size_ = 0;
    std::vector<Block> blocks_;
};

class j4GeForceRenderer : public j4GLRenderer {
public:
    // The vertex-array-range flag is bit 0x8 of the capability word.
    j4GeForceRenderer();
    // Frees the vertex memory it allocated.
    ~j4GeForceRenderer() override;

    // Does not flush: fences keep the frame in order.
    int32_t EndFrame() override { return RenderOk; }
    int32_t DrawIndexedMesh(int32_t primitive) override;
    int32_t DrawTriangleStrips() override;
    int32_t DrawSprites(int32_t kind) override;
    int32_t SetPassCombinerCount(int32_t pass, int32_t count) override;
    int32_t SetPassCombinerStage(int32_t pass, int32_t index, const j4CombinerStage* record) override;
    int32_t SetPassFinalCombiner(int32_t pass, const j4FinalCombiner* record) override;
    int32_t SetPassCombinerConstant0(int32_t pass, const float* color4) override;
    int32_t SetPassCombinerConstant1(int32_t pass, const float* color4) override;
    // A cube map whose texel in each direction is that direction, stored as
    // (component * 127 + 128) bytes: the texture id, or 0.
    int32_t CreateNormalizationCubeMap(int32_t edge) override;
    // A mipmapped normal map of a height map whose sides are powers of two
    // (or one more, then the map is one texel smaller): the texture id, or 0.
    int32_t UploadNormalMap(const uint8_t* heights, int32_t width, int32_t height, float bumpDepth) override;
    const char* GetName() override { return "GeForce"; }
    // The generic post-initialisation, then InitGeForceExtensions.
    bool PostInit(int32_t width, int32_t height) override;

    // False when the context lacks register combiners, vertex array range,
    // two texture units or texture compression. Sets the final combiner's
    // defaults and, with the vertex-array-range flag, takes 16 MB of vertex
    // memory (or clears the flag and bit 0x8 when it cannot be had).
    bool InitGeForceExtensions();

    // The program-wide vertex memory, used by meshes. Blocks may be taken
    // and given back from any thread; the arena itself is the main thread's.
    static void* AllocateVertexMemory(int32_t size);
    static void FreeVertexMemory(void* address);
    static j4VertexMemoryArena& VertexMemory();

    // Normal-map texels (bytes blue, green, red, alpha: the normal's z, -x
    // slope and y slope) of a height map; false for sizes that are no power
    // of two (or one more).
    static bool BuildNormalMap(const uint8_t* heights, int32_t width, int32_t height, float depth,
                               std::vector<uint8_t>& texels, int32_t& mapWidth, int32_t& mapHeight);
    // One mipmap level from the previous: each texel averages 2 x 2 normals
    // weighted by their alpha; its alpha says how much they agree.
    static void DownsampleNormalMap(const uint8_t* previous, int32_t width, int32_t height, int32_t newWidth,
                                    int32_t newHeight, uint8_t* out);
    // The RGB texels of one face (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) of a
    // normalisation cube map.
    static void BuildCubeMapFace(int32_t face, int32_t edge, uint8_t* out);

    // Tangent-space vectors per vertex of the strips to draw: to the
    // strongest light, and (with half vectors) halfway between it and the
    // camera. Degenerate texture coordinates or tangents give a frame made
    // from the normal alone, never a NaN.
    void ComputeBumpVectors(bool withHalfVectors);
    const std::vector<Vector3D>& LightVectors() const { return lightVectors_; }
    const std::vector<Vector3D>& HalfVectors() const { return halfVectors_; }
    bool UsesVertexArrayRange() const { return vertexArrayRange_; }

protected:
    void ApplyCombinerProgramme(int32_t pass);
    void SetUpStages(int32_t pass, bool strips);
    void DisableUnusedUnits(int32_t stageCount);
    void SetCubeMapping(bool on);
    void ReturnToUnitZero();
    void ComputeStripBumpVectors(const Vector3D& light, bool directional, const Vector3D& eye, uint32_t first,
                                 uint32_t count, bool withHalfVectors);

    std::vector<Vector3D> lightVectors_;
    std::vector<Vector3D> halfVectors_;
    int32_t combinerCounts_[MaxPasses];
    j4CombinerStage combinerStages_[MaxPasses][2];
    j4FinalCombiner finalCombiners_[MaxPasses];
    float constants_[MaxPasses][2][4] = {};
    GLuint fence_ = 0;
    bool vertexArrayRange_ = false;
    bool fences_ = false;
    bool ownsVertexMemory_ = false;
    bool cubeOn_[StagesPerPass] = {};
};
