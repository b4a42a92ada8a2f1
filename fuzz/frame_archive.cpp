// Frame archives (zip bytes) through the animated texture's TGA and GIF
// frame readers, every frame then blended into a drawn texture on the
// recording renderer.
#include <cstdint>
#include <cstdio>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Shader.h"
#include "framework/GBaseTime.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "testkit/RecordingRenderer.h"

namespace {

class StillClock : public GBaseTime {
public:
    GBaseTime* CreateClock() override { return new StillClock; }
    std::uint32_t GetMilliseconds() override { return 1; }
};

// A mesh whose shader holds one drawn 16 x 16 texture, made once.
struct Target {
    Target()
    {
        // Node types are registered before the first node is made. The nodes are never deleted
        // here: the one Target is static and serves every input.
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        texture = new j4Texture;
        texture->BindAttributeTable();
        texture->AllocatePixelMaps(1);
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = texture->Height = 16;
        texture->MinFilterMode = 5;
        // 16 x 16 pixels of 4 bytes, 1024 in all; this has to agree with Width, Height and
        // BytesPerPixel above.
        texture->PixelMapArray[0] = AllocatePixelMap(16 * 16 * 4);
        shader = new j4Shader;
        shader->BindAttributeTable();
        shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture);
        shader->Compile(0);
        mesh = new j4Mesh;
        mesh->BindAttributeTable();
        mesh->Allocate(4, 1);
        mesh->SetIndexListCount(1);
        mesh->Shaders[0].Assign(shader);
        // Uses the renderer member, which is already constructed when this body runs. Binding here
        // means the texture has been drawn with before any frame is blended in.
        texture->Bind(&renderer, 0, 0);
    }
    testkit::RecordingRenderer renderer;
    j4Texture* texture;
    j4Shader* shader;
    j4Mesh* mesh;
};

void ShowAll(GJ4AnimatedTexture& sequence, j4Mesh* mesh, std::int32_t x, std::int32_t y)
{
    // Setup comes before any ShowFrame and also runs for a sequence without frames, where the loop
    // does nothing.
    sequence.Setup(mesh, x, y, 1, false, 0, true, 0);
    for (std::int32_t i = 0; i < sequence.GetFrameCount(); ++i) {
        sequence.ShowFrame(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Target target;
    const std::string path = fuzz::ScratchFile("frames.zip", data, size);
    // A signed byte over 8 gives -16..15, so a frame can be shifted across any edge of the 16 x 16
    // texture. Division rounds towards zero: 0xFF is -1 and gives 0. The bytes stay part of the
    // archive, so one starting with "PK" gives x = 80 / 8 = 10 and y = 75 / 8 = 9.
    const std::int32_t x = size > 0 ? static_cast<std::int8_t>(data[0]) / 8 : 0;
    const std::int32_t y = size > 1 ? static_cast<std::int8_t>(data[1]) / 8 : 0;
    GJ4AnimatedTexture tga(new StillClock);
    tga.LoadTgaFrames(path.c_str(), "F", ".TGA");
    ShowAll(tga, target.mesh, x, y);
    GJ4AnimatedTexture gif(new StillClock);
    gif.LoadGifFrames(path.c_str(), "F", ".GIF");
    ShowAll(gif, target.mesh, x, y);
    // The renderer outlives the input, so its recorded calls would otherwise pile up from run to
    // run.
    target.renderer.ClearCalls();
    std::remove(path.c_str());
    return 0;
}
