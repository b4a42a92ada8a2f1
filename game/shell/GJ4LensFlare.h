#pragma once
// GJ4LensFlare: three shine sprites on the sun and twelve flare sprites
// along the screen line through it, drawn over a scene when the sun is in
// view. Its nine textures come from the archive "<folder>flare.grf"
// ("Shine_0.tga" to "Shine_2.tga", "Flare_0.tga" to "Flare_5.tga").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Matrix.h"
#include "framework/GBase.h"

class GJ4Texture;
class j4Renderer;

struct GJ4FlareElement {
    std::int32_t texture;  // -1: a shine sprite, else the flare texture index
    float size;
    float position;  // along the flare line
    float red, green, blue, alpha;
};

class GJ4LensFlare : public GBase {
public:
    static constexpr std::size_t kElementCount = 15;
    static constexpr int kShineCount = 3;
    static constexpr int kFlareCount = 6;

    explicit GJ4LensFlare(const char* folder);
    ~GJ4LensFlare();
    GJ4LensFlare(const GJ4LensFlare&) = delete;
    GJ4LensFlare& operator=(const GJ4LensFlare&) = delete;

    // Fills the element table and loads the textures; throws
    // std::logic_error "Fail to load shine texture" or "Fail to load flare
    // texture", leaving the flare empty.
    void Load();
    // Draws the sprites for a camera of that world matrix and horizontal
    // field of view (degrees); nothing when the sun (renderer light 0) is
    // behind the camera or outside the field of view.
    void Draw(j4Renderer* renderer, const Matrix4D& cameraWorld, float horizontalFov);

    const std::vector<GJ4FlareElement>& Elements() const { return elements_; }
    const std::string& Archive() const { return archive_; }
    std::size_t TextureCount() const { return shines_.size() + flares_.size(); }

private:
    void Empty();

    std::vector<GJ4FlareElement> elements_;
    std::vector<GJ4Texture*> shines_;  // one count each
    std::vector<GJ4Texture*> flares_;
    std::string shineFormat_ = "Shine_%d.tga";
    std::string flareFormat_ = "Flare_%d.tga";
    std::string archive_ = "flare.grf";
    std::string folder_;
};
