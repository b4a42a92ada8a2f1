/*
 * Keeps one decoded image per key and makes a renderer texture from it on request. FindOrLoad
 * fills the map, and GetGLTexture later uploads the stored pixels and records the id with the
 * renderer that made it. One mutex guards the map, the ids and the loader pointer. Nothing erases
 * an entry and std::map never moves its nodes, so the pointers handed out stay valid after the
 * lock is released.
 */
#include "engine/render/j4TextureCache.h"

#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

namespace {

// The engine's reader of pixel-map files; none until the texture code
// provides one.
constexpr j4PixelMapLoader kDefaultLoader = nullptr;

void FillOut(const j4PixelMapImage& image, std::int32_t* format, std::int32_t* bytesPerPixel, std::int32_t* width,
             std::int32_t* height, std::uint8_t** palette)
{
    if (!image.pixels) {
        return;
    }
    if (format) {
        *format = image.format;
    }
    if (bytesPerPixel) {
        *bytesPerPixel = image.bytesPerPixel;
    }
    if (width) {
        *width = image.width;
    }
    if (height) {
        *height = image.height;
    }
    // The palette is lent, like the pixels: the caller must not free it. It is set to null for an
    // image without one.
    if (palette) {
        *palette = image.palette.get();
    }
}

}  // namespace

j4TextureCache& j4TextureCache::Instance()
{
    static j4TextureCache cache;
    return cache;
}

std::uint8_t* j4TextureCache::FindOrLoad(std::uint32_t key, const char* path, std::int32_t* format,
                                         std::int32_t* bytesPerPixel, std::int32_t* width, std::int32_t* height,
                                         std::uint8_t** palette)
{
    j4PixelMapLoader loader;
    {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(key); found != entries_.end()) {
            FillOut(found->second.Image, format, bytesPerPixel, width, height, palette);
            return found->second.Image.pixels.get();
        }
        // The pointer is copied under the lock, so a SetLoader call during the read below cannot
        // change which reader this load uses.
        loader = loader_ ? loader_ : kDefaultLoader;
    }
    if (!loader) {
        plat::DebugPrintf("j4TextureCache: no pixel-map reader for %s\n", path ? path : "(null)");
        // No entry is made on this path, so the same key is tried again once a reader is set. A
        // failed read below does leave an entry.
        return nullptr;
    }

    // Read outside the lock: the main thread keeps drawing meanwhile.
    j4PixelMapImage image;
    if (!path || !loader(path, &image) || !image.pixels) {
        plat::DebugPrintf("j4TextureCache: cannot read %s; the map stays absent\n", path ? path : "(null)");
        // Resetting drops whatever a failed read had filled in, so an absent entry has null pixels
        // and zero sizes.
        image = j4PixelMapImage{};
    }

    std::lock_guard lock(mutex_);
    // Another thread may have loaded the key meanwhile: its entry stays.
    auto [entry, inserted] = entries_.try_emplace(key);
    // If another thread won the race, this thread's image is freed on return and both callers get
    // the winner's pixels.
    if (inserted) {
        entry->second.Key = key;
        entry->second.Image = std::move(image);
    }
    FillOut(entry->second.Image, format, bytesPerPixel, width, height, palette);
    return entry->second.Image.pixels.get();
}

std::int32_t j4TextureCache::GetGLTexture(std::uint32_t key, j4Renderer* renderer, const void* pixels,
                                          std::int32_t format, std::int32_t width, std::int32_t height, const void*,
                                          bool wrapU, bool wrapV, std::int32_t minFilter, std::int32_t magFilter)
{
    if (!renderer) {
        return -1;
    }
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return renderer->UploadTexture(pixels, format, width, height, 0, wrapU, wrapV, minFilter, magFilter);
    }
    j4TextureCacheEntry& entry = found->second;
    // An id is reused only for the renderer that made it. The wrap and filter modes of a later
    // call are ignored while the id is reused.
    if (entry.TextureId > 0 && entry.Owner == renderer) {
        return entry.TextureId;
    }
    if (!entry.Image.pixels) {
        return -1;
    }
    const j4PixelMapImage& image = entry.Image;
    const std::int32_t id = renderer->UploadTexture(image.pixels.get(), image.format, image.width, image.height, 0,
                                                    wrapU, wrapV, minFilter, magFilter);
    // A failed upload leaves the entry as it was, so the next call tries again.
    if (id <= 0) {
        return -1;
    }
    entry.TextureId = id;
    entry.Owner = renderer;
    return id;
}

const j4TextureCacheEntry* j4TextureCache::Find(std::uint32_t key)
{
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    return found != entries_.end() ? &found->second : nullptr;
}

void j4TextureCache::ForgetRenderer(const j4Renderer* renderer)
{
    std::lock_guard lock(mutex_);
    for (auto& [key, entry] : entries_) {
        if (entry.Owner == renderer) {
            entry.TextureId = -1;
            entry.Owner = nullptr;
        }
    }
}

j4PixelMapLoader j4TextureCache::SetLoader(j4PixelMapLoader loader)
{
    std::lock_guard lock(mutex_);
    const j4PixelMapLoader previous = loader_;
    loader_ = loader;
    return previous;
}

std::size_t j4TextureCache::Size()
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}
