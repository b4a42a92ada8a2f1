#pragma once
// GJ4Texture: a texture node the game loads itself (lens-flare sprites,
// skins, banners) and updates with images (animated textures). Its pixels
// go to the renderer that first drew it (the texture uploads at its first
// bind, on the main thread); updates go through that renderer too.
#include <cstdint>

#include "engine/core/j4Texture.h"

class GImage;
class j4FileStream;
class j4Mesh;

class GJ4Texture : public j4Texture {
public:
    GJ4Texture() = default;

    // Reads the TGA entry of the zip archive at archivePath. False when the
    // archive or entry cannot be opened (the texture unchanged) or the entry
    // is no readable TGA (the texture then has no map).
    bool LoadFromFile(const char* archivePath, const char* entry, std::int32_t minFilter, std::int32_t magFilter);
    // A one-map, mipmapped, unmanaged, wrapping texture from the TGA stream;
    // false when the stream gave no map.
    bool InitFromPixelMap(j4FileStream* file, std::int32_t minFilter, std::int32_t magFilter);
    // Lays this texture over the shape's shader as its next stage (the
    // shader takes a count). False for a null shape or one without a shader.
    bool AssignToShape(j4Mesh* shape);
    // Writes image into the renderer texture with its first pixel at (x, y),
    // into every mip level the source has; with blend the image is
    // alpha-blended over pixel map 0 (which must be 32-bit) first. The
    // rectangle is clipped to the texture. False when the texture was never
    // drawn (no renderer texture), its renderer is gone, or nothing is left
    // to write.
    bool UploadImage(std::int32_t x, std::int32_t y, const GImage* image, bool blend);
    // The same for any texture node (the textures of graph files that
    // animated textures write into).
    static bool UploadInto(j4Texture& texture, std::int32_t x, std::int32_t y, const GImage* image, bool blend);
    // 0 without an id array; 2 when the renderer says the texture is
    // resident, else 1 (also for a texture never drawn).
    std::int32_t GetResidency();

protected:
    ~GJ4Texture() override = default;
};
