/*
 * Decodes a TGA entry of a zip archive into a mipmapped pixel map, and writes images over part of
 * a texture the renderer already holds. Loading leaves the renderer handle at -1, and uploads are
 * refused until that handle is positive, so a draw has to come between the two. An upload clips
 * the image, converts it to red, green, blue, alpha, optionally blends it, then sends one level or
 * a chain of levels. Blending reads pixel map 0 but no upload writes to it, so successive blends
 * each start from the loaded pixels and do not accumulate.
 */
#include "game/shell/GJ4Texture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/j4PixelMap.h"
#include "engine/core/j4ZipFile.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4Shader.h"
#include "engine/render/j4Mesh.h"
#include "framework/GImage.h"
#include "platform/debug.h"

namespace {

// Passing a null pointer to %s is undefined, so a node without a name prints as an empty string.
const char* NameText(const j4String& s)
{
    return s.Text() ? s.Text() : "";
}

}  // namespace

bool GJ4Texture::LoadFromFile(const char* archivePath, const char* entry, std::int32_t minFilter,
                              std::int32_t magFilter)
{
    if (archivePath == nullptr || entry == nullptr) {
        return false;
    }
    auto* file = new j4ZipEntryFile;
    if (!file->Open(archivePath, entry, j4ZipEntryFile::ModeRead)) {
        file->Release();
        return false;
    }
    // InitFromPixelMap only borrows the stream; closing and releasing it stay here, whatever the
    // result.
    const bool ok = InitFromPixelMap(file, minFilter, magFilter);
    file->Close();
    file->Release();
    return ok;
}

bool GJ4Texture::InitFromPixelMap(j4FileStream* file, std::int32_t minFilter, std::int32_t magFilter)
{
    BindAttributeTable();
    // Starting values, which remain if nothing is decoded. They must be set before
    // ReadTgaPixelMap, which receives the addresses of size, format and depth; setting them later
    // would overwrite what the file supplied.
    Width = 512;
    Height = 512;
    Format = TextureARGB8888;
    BytesPerPixel = 4;
    UVOffset = {0.0f, 0.0f};
    UVScale = {1.0f, 1.0f};
    UVRotate = 0.0f;
    UseOffsetScale = false;
    AnimationCycleRate = 0.0f;
    AnimationFrame = 0;
    // Must succeed before slot 0 of the map and handle arrays is written below.
    if (!AllocatePixelMaps(1)) {
        return false;
    }
    WrapU = true;
    WrapV = true;
    MinFilterMode = minFilter;
    IsManaged = false;
    std::uint8_t* palette = nullptr;
    std::uint8_t* map = file ? ReadTgaPixelMap(file, &Format, &BytesPerPixel, &Width, &Height, &palette) : nullptr;
    // The texture takes ownership of the new palette, so the previous one is freed first. This
    // happens even when no map came with it.
    if (palette) {
        FreePixelMap(Palette);
        Palette = palette;
    }
    if (map) {
        // A map whose mip levels cannot be built is dropped entirely, so the load then reports
        // failure with slot 0 null.
        if (!BuildMipmaps(map, Width, Height, BytesPerPixel, Format)) {
            FreePixelMap(map);
            map = nullptr;
        }
    }
    PixelMapArray[0] = map;
    MagFilterMode = magFilter;
    MipMapped = true;
    // Any value below 1 means there is no renderer texture yet; UploadInto and GetResidency both
    // test for that.
    PixelMapHandleArray[0] = -1;
    BindAttributeTable();
    if (!map) {
        plat::DebugPrintf("GJ4Texture %s: no readable TGA\n", NameText(NodeName));
    }
    return map != nullptr;
}

bool GJ4Texture::AssignToShape(j4Mesh* shape)
{
    if (shape == nullptr) {
        return false;
    }
    j4Shader* shader = shape->GetShader(0);
    if (shader == nullptr) {
        return false;
    }
    AddRef();  // the shader takes over this count
    return shader->AppendTextureStage(this);
}

namespace {

// The image as red, green, blue, alpha bytes; null for a size or depth it
// cannot convert.
std::unique_ptr<GImage> ToRgba(const GImage& image)
{
    const std::int32_t w = image.GetWidth();
    const std::int32_t h = image.GetHeight();
    const std::uint32_t bpp = image.GetBytesPerPixel();
    if (w < 1 || h < 1 || image.GetPixels() == nullptr || (bpp != 3 && bpp != 4)) {
        return nullptr;
    }
    auto out = std::make_unique<GImage>();
    if (!out->Create(w, h, 4, false)) {
        return nullptr;
    }
    const std::uint8_t* s = image.GetPixels();
    std::uint8_t* d = out->GetPixels();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < count; ++i, s += bpp, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // Three-byte pixels carry no alpha and become fully opaque.
        d[3] = bpp == 4 ? s[3] : 255;
    }
    return out;
}

}  // namespace

bool GJ4Texture::UploadImage(std::int32_t x, std::int32_t y, const GImage* image, bool blend)
{
    return UploadInto(*this, x, y, image, blend);
}

bool GJ4Texture::UploadInto(j4Texture& t, std::int32_t x, std::int32_t y, const GImage* image, bool blend)
{
    if (t.PixelMapHandleArray == nullptr || t.nAnimationPixelMaps < 1 || t.PixelMapHandleArray[0] < 1 || image == nullptr) {
        return false;
    }
    // Holding the shared pointer keeps the renderer alive until the upload ends.
    const std::shared_ptr<j4Renderer> renderer = t.Renderer.lock();
    if (!renderer) {
        return false;
    }
    const std::int32_t id = t.PixelMapHandleArray[0];
    // The part of the image that lies on the texture.
    const std::int32_t x0 = std::max(x, 0);
    // Clipping example: a 64 wide image at x = -10 on a 256 wide texture gives x0 = 0 and x1 = 54,
    // so 54 columns are written, starting at image column 10 (x0 - x).
    const std::int32_t y0 = std::max(y, 0);
    const std::int32_t x1 = std::min(x + image->GetWidth(), t.Width);
    const std::int32_t y1 = std::min(y + image->GetHeight(), t.Height);
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    const std::int32_t w = x1 - x0;
    const std::int32_t h = y1 - y0;
    std::unique_ptr<GImage> rgba = ToRgba(*image);
    if (!rgba) {
        plat::DebugPrintf("GJ4Texture %s: an image of %u bytes per pixel cannot be uploaded\n", NameText(t.NodeName),
                          image->GetBytesPerPixel());
        return false;
    }
    std::unique_ptr<GImage> source =
        (x0 == x && y0 == y && w == rgba->GetWidth() && h == rgba->GetHeight())
            ? std::move(rgba)
            : rgba->CopyRegion(x0 - x, y0 - y, w, h, false);
    if (!source) {
        return false;
    }
    // The caller's image decides whether levels are wanted; the converted copy holds just the base
    // pixels, so its levels are rebuilt below.
    bool withLevels = !image->GetMipmaps().Empty() && source.get() != nullptr;
    if (blend) {
        const std::uint8_t* map = t.PixelMapArray ? t.PixelMapArray[0] : nullptr;
        if (map == nullptr || t.BytesPerPixel != 4) {
            plat::DebugPrintf("GJ4Texture %s: blending needs a 32-bit pixel map\n", NameText(t.NodeName));
            return false;
        }
        // The texture's pixels under the rectangle, as red, green, blue, alpha.
        auto under = std::make_unique<GImage>();
        if (!under->Create(w, h, 4, false)) {
            return false;
        }
        const bool swap = t.Format == TextureARGB8888;  // stored blue, green, red, alpha
        for (std::int32_t row = 0; row < h; ++row) {
            const std::uint8_t* s = map + (static_cast<std::size_t>(y0 + row) * t.Width + x0) * 4;
            std::uint8_t* d = under->GetPixels() + static_cast<std::size_t>(row) * w * 4;
            for (std::int32_t c = 0; c < w; ++c, s += 4, d += 4) {
                d[0] = swap ? s[2] : s[0];
                d[1] = s[1];
                d[2] = swap ? s[0] : s[2];
                d[3] = s[3];
            }
        }
        // The image goes over the copied texture pixels, and the result gets its own levels even
        // if the caller's image had none.
        under->BlendFrom(source.get());
        under->BuildMipmaps();
        source = std::move(under);
        withLevels = !source->GetMipmaps().Empty();
    } else if (withLevels && source->GetWidth() == image->GetWidth() && source->GetHeight() == image->GetHeight()) {
        source->BuildMipmaps();
    } else {
        // A clipped image, or one without mipmaps, updates level 0 alone when not blending.
        withLevels = false;
    }

    if (!withLevels) {
        return renderer->UpdateTextureRegion(id, 0, x0, y0, w, h, TextureABGR8888, source->GetPixels()) == RenderOk;
    }
    // The list index serves as the mip level number, so entry 0 goes to the full-size level.
    const GImageList levels = source->GetMipmaps();
    bool ok = true;
    std::int32_t levelWidth = t.Width;
    std::int32_t levelHeight = t.Height;
    for (std::size_t l = 0; l < levels.Size(); ++l) {
        const GImage* level = levels.At(l);
        if (level == nullptr || level->GetPixels() == nullptr) {
            break;
        }
        // Scales the corner to this level, rounding down: x0 = 100 on a 256 wide texture gives 50,
        // 25, then 12 on the levels 128, 64 and 32 wide. The product is 64-bit so it cannot
        // overflow.
        const std::int32_t lx = static_cast<std::int32_t>(static_cast<std::int64_t>(x0) * levelWidth / t.Width);
        const std::int32_t ly = static_cast<std::int32_t>(static_cast<std::int64_t>(y0) * levelHeight / t.Height);
        // The call stands before "&& ok", so later levels are still sent after one fails, while
        // the failure is kept in the result.
        ok = renderer->UpdateTextureRegion(id, static_cast<std::int32_t>(l), lx, ly, level->GetWidth(),
                                           level->GetHeight(), TextureABGR8888, level->GetPixels()) == RenderOk &&
             ok;
        levelWidth = std::max(levelWidth / 2, 1);
        levelHeight = std::max(levelHeight / 2, 1);
    }
    return ok;
}

std::int32_t GJ4Texture::GetResidency()
{
    if (PixelMapHandleArray == nullptr) {
        return 0;
    }
    const std::shared_ptr<j4Renderer> renderer = Renderer.lock();
    if (!renderer || PixelMapHandleArray[0] < 1) {
        return 1;
    }
    // Any renderer answer other than 2 is folded into 1.
    return renderer->GetTextureResidency(PixelMapHandleArray[0]) == 2 ? 2 : 1;
}
