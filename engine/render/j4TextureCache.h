#pragma once
// The program-wide texture cache: managed texture nodes (j4Texture with
// IsManaged) do not own their images. The cache keeps every pixel map it has
// loaded under its PixelMapID (the node id of the image's texels, which is
// also its "%08X.tga" file name) together with the renderer texture made from
// it, so every managed texture that names one image shares one decoded image
// and one renderer texture. Entries are kept until the program ends; an image
// that cannot be read is remembered as absent and never tried again.
//
// Graphs are read on the loader's worker thread while the main thread draws,
// so every operation takes the cache's lock. Files are read outside the lock;
// uploads happen under it (they run on the main thread only).
//
// The cache owns the renderer textures it made: texture nodes never delete
// them. A renderer that goes away tells the cache (ForgetRenderer), after
// which the images are uploaded again when another renderer binds them.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class j4Renderer;

// One decoded image as the cache keeps it.
struct j4PixelMapImage {
    std::unique_ptr<std::uint8_t[]> pixels;   // the pixel map, mipmap chain included
    std::unique_ptr<std::uint8_t[]> palette;  // 256 ARGB8888 texels of a Palette8 map, else null
    std::int32_t format = 0;                  // j4TextureFormat
    std::int32_t bytesPerPixel = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Reads the image file at path into image; false when it cannot be opened or
// read. Runs on whichever thread loads the texture.
using j4PixelMapLoader = bool (*)(const char* path, j4PixelMapImage* image);

// One cached image. Key and Image never change once the entry exists.
struct j4TextureCacheEntry {
    std::uint32_t Key = 0;
    j4PixelMapImage Image;        // pixels null: the file could not be read
    std::int32_t TextureId = -1;  // -1 until uploaded
    j4Renderer* Owner = nullptr;  // the renderer TextureId belongs to
};

class j4TextureCache {
public:
    // The program's cache.
    static j4TextureCache& Instance();

    j4TextureCache() = default;
    j4TextureCache(const j4TextureCache&) = delete;
    j4TextureCache& operator=(const j4TextureCache&) = delete;

    // The pixel map cached under key, loading it from path (system form) when
    // the key is new. The out values (each may be null) describe the image
    // that is returned, whether it was loaded now or earlier; they are left
    // as they were when the image is absent. The map stays the cache's.
    std::uint8_t* FindOrLoad(std::uint32_t key, const char* path, std::int32_t* format, std::int32_t* bytesPerPixel,
                             std::int32_t* width, std::int32_t* height, std::uint8_t** palette);

    // A renderer texture of the image under key. A key the cache does not
    // hold uploads the caller's pixels, every time, and remembers nothing;
    // a cached image is uploaded once per renderer (with its own format and
    // size and the caller's wrap and filter modes) and its id returned from
    // then on. -1 for an absent image or a failed upload.
    std::int32_t GetGLTexture(std::uint32_t key, j4Renderer* renderer, const void* pixels, std::int32_t format,
                              std::int32_t width, std::int32_t height, const void* palette, bool wrapU, bool wrapV,
                              std::int32_t minFilter, std::int32_t magFilter);

    // The entry under key, or null. Read its TextureId on the main thread.
    const j4TextureCacheEntry* Find(std::uint32_t key);

    // The renderer is going away: its textures go with it, so the entries it
    // uploaded are marked not uploaded. No renderer call is made.
    void ForgetRenderer(const j4Renderer* renderer);

    // Replaces the image reader (null restores the engine's TGA reader).
    // Returns the previous one.
    j4PixelMapLoader SetLoader(j4PixelMapLoader loader);

    // Number of entries (absent images included).
    std::size_t Size();

private:
    std::mutex mutex_;
    std::map<std::uint32_t, j4TextureCacheEntry> entries_;  // ordered as unsigned numbers
    j4PixelMapLoader loader_ = nullptr;
};
