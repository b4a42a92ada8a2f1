#pragma once
// j4Texture: the graph node that holds the images a shader draws with: one
// pixel map, or several that it cycles through as an animation, how they are
// sampled (format, wrap, filters) and a texture-coordinate transform.
//
// Pixel maps live in TGA files named after their content ("%08X.tga", the
// node id of the texel bytes): in the texture folder beside the graph, or
// under "textures\" inside a ".grf" archive. A texture read with its graph
// owns its maps (mipmapped, not yet uploaded); the first Bind of each map
// uploads it through the renderer. Managed textures take their maps from the
// program-wide texture cache instead.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Matrix.h"
#include "engine/core/j4Base.h"

class j4FileStream;
class j4Renderer;

// The program-wide folder the game sets when it loads a graph ("<graph
// folder>\textures"): texture nodes read their pixel maps from it and write
// them into it. Loads never run on two threads at once.
void SetTextureFolder(const char* folder);
const std::string& GetTextureFolder();

// Where managed textures get their pixel maps and renderer textures: the
// renderer library's texture cache registers itself here.
class j4ManagedPixelMaps {
public:
    // The map cached under key, loading it from path when the key is new;
    // the outputs are filled only when it is loaded now. May be null.
    virtual std::uint8_t* FindOrLoad(std::uint32_t key, const char* path, std::int32_t* format,
                                     std::int32_t* bytesPerTexel, std::int32_t* width, std::int32_t* height,
                                     std::uint8_t** palette) = 0;
    // A renderer texture id for the image under key.
    virtual std::int32_t GetGLTexture(std::uint32_t key, j4Renderer* renderer, const std::uint8_t* pixels,
                                      std::int32_t format, std::int32_t width, std::int32_t height,
                                      const std::uint8_t* palette, bool wrapU, bool wrapV, std::int32_t minFilter,
                                      std::int32_t magFilter) = 0;

protected:
    ~j4ManagedPixelMaps() = default;
};
// Null withdraws the cache.
void SetManagedPixelMaps(j4ManagedPixelMaps* cache);
j4ManagedPixelMaps* GetManagedPixelMaps();

class j4Texture : public j4Base {
    J4_NODE_TYPE(j4Texture, j4TypeTexture)
    J4_NODE_ATTRIBUTES(j4Texture)

public:
    j4Texture() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Picks the animation frame from the time (pixel maps cycle at
    // AnimationCycleRate cycles per second from StartTime).
    void SetTime(float time) override;
    // Not evaluated at all when it neither animates nor is connected.
    bool AddToEvaluationList(j4NodeListEntry*& head) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // Reads the section and loads every pixel map the section names.
    bool Read(j4GraphReader* reader) override;
    // Saves every map that has no file name yet, then writes the section.
    bool Write(j4GraphWriter* writer) override;
    std::int32_t GetChildCount() override { return 0; }

    // ----------------------------------------------- operations of its own
    // Pixel map index, or null outside 0 to nAnimationPixelMaps - 1.
    virtual std::uint8_t* GetPixelMap(std::int32_t index);
    // Uploads the current map when it has no renderer texture yet (or sends
    // it again when Refresh is set), then sets the stage's texture matrix and
    // texture. True; nothing is bound when the current map is absent.
    virtual bool Bind(j4Renderer* renderer, std::int32_t pass, std::int32_t stage);
    // Loads pixel map index named by Maps[index]: from the archive the
    // reader reads, or from the texture folder. False only when the archive
    // entry object cannot be made or the index is out of range.
    virtual bool LoadPixelMap(j4GraphReader* reader, std::int32_t index);

    // Frees the maps the texture owns and makes count empty slots: no file
    // names, no maps, no renderer textures. False (no slots) for a negative
    // count or when memory runs out.
    bool AllocatePixelMaps(std::int32_t count);
    // Names map index after its content and writes it into the texture
    // folder unless a file of that name is there already.
    bool SavePixelMapFile(j4GraphWriter* writer, std::int32_t index);

    // -------------------------------------------------------------- fields
    std::int32_t Format = 0;
    std::int32_t BytesPerPixel = 0;
    std::uint32_t PixelMapID = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    Vector2D UVOffset{0.0f, 0.0f};
    Vector2D UVScale{1.0f, 1.0f};
    float UVRotate = 0.0f;
    bool UseOffsetScale = false;
    float AnimationCycleRate = 0.0f;
    std::int32_t AnimationFrame = 0;
    std::int32_t nAnimationPixelMaps = 0;
    std::uint8_t** PixelMapArray = nullptr;
    std::int32_t* PixelMapHandleArray = nullptr;
    bool WrapU = false;
    bool WrapV = false;
    std::int32_t MinFilterMode = 0;
    std::int32_t MagFilterMode = 0;
    bool MipMapped = false;
    bool Refresh = false;
    bool MatrixDirty = true;
    Matrix4D TextureMatrix = Matrix4D::Identity;
    bool IsManaged = true;
    std::uint8_t* Palette = nullptr;  // 256 "ARGB8888" texels
    // The renderer that made the ids in PixelMapHandleArray. Held weakly: a
    // renderer can be destroyed before the texture, and its textures go
    // with it, so a texture gives its ids back only to a renderer that still
    // exists.
    std::weak_ptr<j4Renderer> Renderer;
    j4String* Maps = nullptr;  // file names "%08X.tga"

protected:
    ~j4Texture() override;

    // Called by Bind before it looks at the ids: when they are another
    // renderer's (or a destroyed one's), they are given back and every map
    // counts as not uploaded, so that renderer's maps are uploaded anew.
    void UseRenderer(j4Renderer* renderer);
    // Gives the renderer textures the texture owns back to the renderer
    // that made them, when it still exists; every map counts as not
    // uploaded afterwards.
    void ReleaseRendererTextures();

private:
    // Frees the owned maps, the renderer textures and the four arrays.
    void FreePixelMaps();
};

// True when name is a pixel-map file name: eight hexadecimal digits and
// ".tga" (either case), so it may safely become part of a path.
bool IsPixelMapFileName(const char* name);
