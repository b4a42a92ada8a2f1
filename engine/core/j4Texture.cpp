/*
 * Loads, saves, animates and binds the images of a texture node. Read sizes three parallel arrays
 * (texels, renderer ids, file names) and fills the slots through LoadPixelMap; SetTime picks the
 * frame; Bind uploads that frame's map on first use and hands its id and the texture-coordinate
 * matrix to a stage. Write goes the other way and names unsaved maps after their content before it
 * lists them. IsManaged decides ownership throughout: owned texels and ids are freed here, managed
 * ones belong to the cache set with SetManagedPixelMaps. An id of -1 means not uploaded, and ids
 * count only for the renderer held in Renderer.
 */
#include "engine/core/j4Texture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/j4DebugText.h"
#include "engine/core/j4File.h"
#include "engine/core/j4GraphFileList.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4ZipFile.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"
#include "platform/fileio.h"

// The texture calls the renderer only through its virtual operations, so the
// core library needs nothing of the renderer library at link time.

namespace {

std::string& TextureFolderText()
{
    // Made on first use and never deleted, so the string stays valid for static objects that still
    // ask for the folder while the program exits.
    static std::string* folder = new std::string;
    return *folder;
}

// Not owned. LoadPixelMap and Bind call through it after a null check only, so it must be
// withdrawn before the cache is destroyed.
j4ManagedPixelMaps* managedPixelMaps = nullptr;

// Turns a string without text into "", so that the result can go to %s or std::string without a
// null check.
const char* TextOf(const j4String& s)
{
    return s.Text() ? s.Text() : "";
}

// A path inside the texture folder; the bare name when no folder is set, so
// a texture never reads from or writes to the file system's root.
std::string TexturePath(const char* separator, const char* name)
{
    // Folder "maps", separator "/" and name "0000001A.tga" give "maps/0000001A.tga".
    const std::string& folder = TextureFolderText();
    return folder.empty() ? std::string(name) : folder + separator + name;
}

// The attribute table exposes Format as a plain number, so the index is checked against the last
// named format; anything outside gives "".
const char* FormatName(std::int32_t format)
{
    return format >= 0 && format <= TextureBGRA8888 ? j4PixelFormatNames[format] : "";
}

const char* FilterName(std::int32_t mode)
{
    return mode >= 0 && mode <= FilterLinearMipmapLinear ? j4FilterModeNames[mode] : "";
}

}  // namespace

// The folder is kept without a closing separator, because TexturePath puts one in. Null clears it.
void SetTextureFolder(const char* folder)
{
    TextureFolderText() = folder ? folder : "";
}

// The reference is to the shared string itself, so a later SetTextureFolder changes what its
// holder sees.
const std::string& GetTextureFolder()
{
    return TextureFolderText();
}

void SetManagedPixelMaps(j4ManagedPixelMaps* cache)
{
    managedPixelMaps = cache;
}

j4ManagedPixelMaps* GetManagedPixelMaps()
{
    return managedPixelMaps;
}

// The exact length and the hexadecimal test keep separators and dots out of the first eight
// characters: "00c0ffee.tga" passes, while "..\..\ab.tga" has the right length but fails at its
// first character.
bool IsPixelMapFileName(const char* name)
{
    if (!name || std::strlen(name) != 12) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return name[8] == '.' && (name[9] == 't' || name[9] == 'T') && (name[10] == 'g' || name[10] == 'G') &&
           (name[11] == 'a' || name[11] == 'A');
}

// ---------------------------------------------------------------- j4Texture

j4Base* j4Texture::CreateNode(std::uint32_t)
{
    // Null when memory runs out, instead of an exception.
    return new (std::nothrow) j4Texture;
}

// FreePixelMaps leaves the palette alone, so it is freed separately here.
j4Texture::~j4Texture()
{
    FreePixelMaps();
    FreePixelMap(Palette);
}

// Each entry pairs a name with a function that finds the field's address in a given node, so the
// table holds no address of any one texture. The base entries are added first.
void j4Texture::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("Format", AttributeLong, &AttributeField<&j4Texture::Format>);
    table.Add("BytesPerPixel", AttributeLong, &AttributeField<&j4Texture::BytesPerPixel>);
    table.Add("Width", AttributeLong, &AttributeField<&j4Texture::Width>);
    table.Add("Height", AttributeLong, &AttributeField<&j4Texture::Height>);
    // The two halves of a vector are members of a member, so they get small accessors of their
    // own.
    table.Add("UVOffsetU", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Texture&>(n).UVOffset.x; });
    table.Add("UVOffsetV", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Texture&>(n).UVOffset.y; });
    table.Add("UVScaleU", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Texture&>(n).UVScale.x; });
    table.Add("UVScaleV", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4Texture&>(n).UVScale.y; });
    table.Add("UVRotate", AttributeFloat, &AttributeField<&j4Texture::UVRotate>);
    table.Add("UseOffsetScale", AttributeBool, &AttributeField<&j4Texture::UseOffsetScale>);
    table.Add("AnimationCycleRate", AttributeFloat, &AttributeField<&j4Texture::AnimationCycleRate>);
    table.Add("AnimationFrame", AttributeLong, &AttributeField<&j4Texture::AnimationFrame>);
    table.Add("nAnimationPixelMaps", AttributeLong, &AttributeField<&j4Texture::nAnimationPixelMaps>);
    table.Add("PixelMapArray", AttributeVoidPointer, &AttributeField<&j4Texture::PixelMapArray>, 20);
    table.Add("PixelMapHandleArray", AttributeLongPointer, &AttributeField<&j4Texture::PixelMapHandleArray>, 20);
    table.Add("WrapU", AttributeBool, &AttributeField<&j4Texture::WrapU>);
    table.Add("WrapV", AttributeBool, &AttributeField<&j4Texture::WrapV>);
    table.Add("MinFilterMode", AttributeLong, &AttributeField<&j4Texture::MinFilterMode>);
    table.Add("MagFilterMode", AttributeLong, &AttributeField<&j4Texture::MagFilterMode>);
    table.Add("MipMapped", AttributeBool, &AttributeField<&j4Texture::MipMapped>);
    table.Add("IsManaged", AttributeBool, &AttributeField<&j4Texture::IsManaged>);
}

// Runs while the handle array and its count are still in place. The ids are set to -1 even when
// the renderer is gone, since they mean nothing to the next one.
void j4Texture::ReleaseRendererTextures()
{
    // The lock is held through the loop, so the renderer cannot be destroyed between two
    // deletions.
    const std::shared_ptr<j4Renderer> owner = Renderer.lock();
    for (std::int32_t i = 0; PixelMapHandleArray && i < nAnimationPixelMaps; ++i) {
        // A managed texture's renderer textures are the cache's, shared with
        // every texture that shows the same image: the cache keeps them.
        if (owner && !IsManaged && PixelMapHandleArray[i] > 0) {
            owner->DeleteTexture(PixelMapHandleArray[i]);
        }
        PixelMapHandleArray[i] = -1;
    }
    Renderer.reset();
}

void j4Texture::UseRenderer(j4Renderer* renderer)
{
    // A destroyed renderer locks to null, which differs from the renderer passed in, so its ids
    // are dropped even if the new renderer lies at the old one's address. The argument must not be
    // null; Bind checks that.
    if (Renderer.lock().get() != renderer) {
        ReleaseRendererTextures();
        Renderer = renderer->Lifetime();
    }
}

// The renderer ids go first, because releasing them needs the handle array and the count. Pointers
// and count are reset at the end, so a second call, as from the destructor, finds nothing to free.
void j4Texture::FreePixelMaps()
{
    ReleaseRendererTextures();
    // Managed texels belong to the cache: only the array that points to them is deleted.
    for (std::int32_t i = 0; !IsManaged && PixelMapArray && i < nAnimationPixelMaps; ++i) {
        FreePixelMap(PixelMapArray[i]);
    }
    delete[] PixelMapArray;
    delete[] PixelMapHandleArray;
    delete[] Maps;
    PixelMapArray = nullptr;
    PixelMapHandleArray = nullptr;
    Maps = nullptr;
    nAnimationPixelMaps = 0;
}

// The old maps are freed before the count is checked, so a failed call also leaves the texture
// empty.
bool j4Texture::AllocatePixelMaps(std::int32_t count)
{
    FreePixelMaps();
    if (count < 0) {
        return false;
    }
    // A count of 0 still gets arrays of one element, so success leaves the three pointers
    // non-null; the spare slot lies outside the count. The closing () sets every map pointer to
    // null, which stands for an absent map.
    auto* maps = new (std::nothrow) std::uint8_t*[count == 0 ? 1 : count]();
    auto* handles = new (std::nothrow) std::int32_t[count == 0 ? 1 : count];
    auto* names = new (std::nothrow) j4String[count == 0 ? 1 : count];
    if (!maps || !handles || !names) {
        delete[] maps;
        delete[] handles;
        delete[] names;
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        handles[i] = -1;
    }
    // The members change only after all three allocations have succeeded, so arrays and count
    // agree at all times.
    PixelMapArray = maps;
    PixelMapHandleArray = handles;
    Maps = names;
    nAnimationPixelMaps = count;
    return true;
}

std::uint8_t* j4Texture::GetPixelMap(std::int32_t index)
{
    return index >= 0 && index < nAnimationPixelMaps ? PixelMapArray[index] : nullptr;
}

void j4Texture::SetTime(float time)
{
    // A value pulled from a connection marks the node as changed in the same way as a direct
    // change does.
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    // Taken over before the flag is cleared below: Bind runs later and has only MatrixDirty to
    // tell it that the transform must be rebuilt.
    MatrixDirty = (Flags & FlagChanged) != 0;
    LastTime = CurrentTime;
    CurrentTime = time;
    if (nAnimationPixelMaps > 1) {
        const double n = nAnimationPixelMaps;
        // Counts whole frames since StartTime. With 4 maps at 0.5 cycles per second, 3 seconds
        // give 3 * 0.5 * 4 = 6 frames, and 6 modulo 4 shows frame 2. The sum is done in double, so
        // a long run time cannot overflow an integer; an infinite or NaN result falls back to
        // frame 0.
        const double cycles = std::trunc((static_cast<double>(time) - StartTime) * AnimationCycleRate * n);
        double frame = std::isfinite(cycles) ? std::fmod(cycles, n) : 0.0;
        // Before StartTime the remainder is negative: -1 of 4 maps becomes frame 3, so the
        // animation also runs backwards without leaving the array.
        if (frame < 0.0) {
            frame += n;
        }
        AnimationFrame = static_cast<std::int32_t>(frame);
    }
    Flags &= ~FlagChanged;
}

bool j4Texture::AddToEvaluationList(j4NodeListEntry*& head)
{
    // With fewer than two maps SetTime has no frame to pick, and without connections it has
    // nothing to pull.
    if (nAnimationPixelMaps < 2 && GetConnections() == nullptr) {
        return false;
    }
    return j4Base::AddToEvaluationList(head);
}

bool j4Texture::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4Base::DrawAttributesText(x, y, device);
    // One buffer serves all the values, so each must be drawn before the next is formatted.
    char text[96];
    const auto line = [&](const char* label, const char* value) { DrawTextLine(x, y, device, label, value); };
    const auto number = [&](const char* label, std::int32_t value) {
        std::snprintf(text, sizeof text, "%d", value);
        line(label, text);
    };
    line("TEXTURE_ATTRIBUTES", nullptr);
    line("Format", FormatName(Format));
    number("BytesPerPixel", BytesPerPixel);
    number("Width", Width);
    number("Height", Height);
    std::snprintf(text, sizeof text, "%.6f, %.6f", UVOffset.x, UVOffset.y);
    line("UVOffset", text);
    std::snprintf(text, sizeof text, "%.6f, %.6f", UVScale.x, UVScale.y);
    line("UVScale", text);
    number("UseOffsetScale", UseOffsetScale);
    std::snprintf(text, sizeof text, "%.6f", AnimationCycleRate);
    line("AnimationCycleRate", text);
    number("AnimationFrame", AnimationFrame);
    number("NumberAnimationPixelMaps", nAnimationPixelMaps);
    number("WrapU", WrapU);
    number("WrapV", WrapV);
    line("MinFilterMode", FilterName(MinFilterMode));
    line("MagFilterMode", FilterName(MagFilterMode));
    number("MipMapped", MipMapped);
    line("Maps", nullptr);
    for (std::int32_t i = 0; i < nAnimationPixelMaps; ++i) {
        // The node name is cut at 60 characters so that "_Map", the number and ".tga" still fit
        // the buffer. The line is built from the node name and index, not from the file name in
        // Maps.
        std::snprintf(text, sizeof text, "%.60s_Map%d.tga", TextOf(NodeName), i);
        DrawTextLine(x, y, device, "", text);
    }
    return true;
}

bool j4Texture::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("TEXTURE_ATTRIBUTES");
    // The enum reader works on an unsigned number, so the value passes through a copy and Format
    // changes only when the read succeeds.
    std::uint32_t format = static_cast<std::uint32_t>(Format);
    if (reader->ReadEnum("Format", &format, j4PixelFormatNames, 1)) {
        Format = static_cast<std::int32_t>(format);
    }
    std::uint32_t bytesPerPixel = static_cast<std::uint32_t>(BytesPerPixel);
    if (reader->Read("BytesPerPixel", &bytesPerPixel, 1)) {
        // More than four bytes per texel is not accepted and becomes 0.
        BytesPerPixel = bytesPerPixel <= 4 ? static_cast<std::int32_t>(bytesPerPixel) : 0;
    }
    reader->Read("Width", &Width, 1);
    reader->Read("Height", &Height, 1);
    reader->Read("UVOffset", &UVOffset, 1);
    reader->Read("UVScale", &UVScale, 1);
    reader->Read("UVRotate", &UVRotate, 1);
    reader->Read("UseOffsetScale", &UseOffsetScale, 1);
    reader->Read("AnimationCycleRate", &AnimationCycleRate, 1);
    reader->Read("AnimationFrame", &AnimationFrame, 1);
    // Every map name takes at least four bytes in either form.
    std::int32_t count = 0;
    // Allocation comes before IsManaged is read further down: the maps of an earlier Read must be
    // freed under the ownership they were loaded with. On failure the section is still closed, and
    // the texture is left with no maps.
    if (!reader->ReadCount("NumberAnimationPixelMaps", &count, 4) || !AllocatePixelMaps(count)) {
        AllocatePixelMaps(0);
        reader->EndSection();
        return false;
    }
    // The frame indexes the map arrays, so it must lie below the count; with no maps only frame 0
    // passes.
    if (AnimationFrame < 0 || AnimationFrame >= (count > 0 ? count : 1)) {
        plat::DebugPrintf("j4Texture %s: animation frame %d outside its %d maps; frame 0 shown\n",
                          TextOf(NodeName), AnimationFrame, count);
        AnimationFrame = 0;
    }
    reader->Read("WrapU", &WrapU, 1);
    reader->Read("WrapV", &WrapV, 1);
    std::uint32_t filter = static_cast<std::uint32_t>(MinFilterMode);
    if (reader->ReadEnum("MinFilterMode", &filter, j4FilterModeNames, 1)) {
        MinFilterMode = static_cast<std::int32_t>(filter);
    }
    filter = static_cast<std::uint32_t>(MagFilterMode);
    if (reader->ReadEnum("MagFilterMode", &filter, j4FilterModeNames, 1)) {
        MagFilterMode = static_cast<std::int32_t>(filter);
    }
    reader->Read("MipMapped", &MipMapped, 1);
    reader->Read("Refresh", &Refresh, 1);
    reader->Read("IsManaged", &IsManaged, 1);
    if (count > 0) {
        reader->Read("Maps", Maps, count);
    }
    reader->EndSection();

    // Maps read with a graph belong to the texture, whatever the file says.
    IsManaged = false;
    for (std::int32_t i = 0; i < count; ++i) {
        // The result is not used: a map that fails to load leaves its slot null, and the remaining
        // maps are still loaded.
        LoadPixelMap(reader, i);
        PixelMapHandleArray[i] = -1;
    }
    return true;
}

// Texels are read into local variables and checked before the texture changes, so a refused map
// leaves size, format, palette and slot as they were. A missing or refused map still returns true.
bool j4Texture::LoadPixelMap(j4GraphReader* reader, std::int32_t index)
{
    if (index < 0 || index >= nAnimationPixelMaps) {
        return false;
    }
    const char* name = TextOf(Maps[index]);
    // The name becomes part of a path: only a content name is used.
    if (!IsPixelMapFileName(name)) {
        plat::DebugPrintf("j4Texture %s: map name \"%.64s\" is no pixel-map file name; map %d left out\n",
                          TextOf(NodeName), name, index);
        return true;
    }
    // The eight digits are the id in hexadecimal: "0000001A.tga" gives 26.
    PixelMapID = static_cast<std::uint32_t>(std::strtoul(std::string(name, 8).c_str(), nullptr, 16));

    // These start as the texture's own values because the cache leaves them untouched when it
    // already holds the map; the comparison below then sees a match.
    std::int32_t format = Format;
    std::int32_t bytesPerPixel = BytesPerPixel;
    std::int32_t width = Width;
    std::int32_t height = Height;
    std::uint8_t* palette = nullptr;
    std::uint8_t* map = nullptr;
    bool owned = true;

    if (reader && reader->IsGrfArchive()) {
        char entry[32];
        // The prefix has 9 characters and a checked name 12, so the entry fits the buffer with
        // room to spare.
        std::snprintf(entry, sizeof entry, "textures\\%s", name);
        auto* file = new (std::nothrow) j4ZipEntryFile;
        if (!file) {
            return false;
        }
        if (file->Open(reader->GetFileName(), entry, j4ZipEntryFile::ModeRead)) {
            map = ReadTgaPixelMap(file, &format, &bytesPerPixel, &width, &height, &palette);
            file->Close();
        }
        file->Release();
    } else if (IsManaged) {
        // Read does not come this way, since it clears IsManaged before it loads.
        const std::string path = TexturePath("\\", name);
        if (managedPixelMaps) {
            map = managedPixelMaps->FindOrLoad(PixelMapID, path.c_str(), &format, &bytesPerPixel, &width, &height,
                                               &palette);
        } else {
            plat::DebugPrintf("j4Texture %s: no texture cache for the managed map %s\n", TextOf(NodeName), name);
        }
        owned = false;
    } else {
        const std::string path = TexturePath("\\", name);
        auto* file = new (std::nothrow) j4File;
        if (file && file->Open(path.c_str(), j4File::ModeRead)) {
            map = ReadTgaPixelMap(file, &format, &bytesPerPixel, &width, &height, &palette);
            file->Close();
        }
        if (file) {
            file->Release();
        }
    }
    if (!map) {
        // A palette may have arrived without a map; it is freed only if it is not the cache's.
        FreePixelMap(owned ? palette : nullptr);
        return true;
    }

    // All maps of a texture share one size and format: Bind uploads every
    // map with the texture's. A map that differs from those already held
    // would be read past its end, so it stays out.
    for (std::int32_t j = 0; j < nAnimationPixelMaps; ++j) {
        // The first map to arrive finds no other and sets the size and format for the rest: after
        // a 64 by 64 map, a 128 by 128 one is refused. The slot being loaded is skipped, so a
        // texture's only map can be replaced by one of another size.
        if (j != index && PixelMapArray[j] &&
            (format != Format || bytesPerPixel != BytesPerPixel || width != Width || height != Height)) {
            plat::DebugPrintf("j4Texture %s: map %s differs in size or format from the others; left out\n",
                              TextOf(NodeName), name);
            if (owned) {
                FreePixelMap(map);
                FreePixelMap(palette);
            }
            return true;
        }
    }
    Format = format;
    BytesPerPixel = bytesPerPixel;
    Width = width;
    Height = height;
    if (palette && owned) {
        FreePixelMap(Palette);
        Palette = palette;
    }
    if (owned) {
        // The old map of this slot goes only now, when its replacement has passed every check.
        FreePixelMap(PixelMapArray[index]);
        // The shared maps of the cache are not replaced by a chain here.
        BuildMipmaps(map, Width, Height, BytesPerPixel, Format);
    }
    // Stored after the mipmaps are built, because building them may replace the map.
    PixelMapArray[index] = map;
    return true;
}

bool j4Texture::Write(j4GraphWriter* writer)
{
    for (std::int32_t i = 0; i < nAnimationPixelMaps; ++i) {
        // An empty name marks a map that has not been saved. The names must be settled before the
        // section is written, because the section lists them.
        if (Maps[i].Length() == 0) {
            SavePixelMapFile(writer, i);
        }
    }
    bool ok = j4Base::Write(writer);
    // The call stands before "&& ok" here and below, so every field is still written after a
    // failure and the result only remembers it.
    ok = writer->BeginSection("TEXTURE_ATTRIBUTES") && ok;
    const std::uint32_t format = static_cast<std::uint32_t>(Format);
    ok = writer->WriteEnum("Format", &format, j4PixelFormatNames, 1) && ok;
    const std::uint32_t bytesPerPixel = static_cast<std::uint32_t>(BytesPerPixel);
    ok = writer->Write("BytesPerPixel", &bytesPerPixel, 1) && ok;
    ok = writer->Write("Width", &Width, 1) && ok;
    ok = writer->Write("Height", &Height, 1) && ok;
    ok = writer->Write("UVOffset", &UVOffset, 1) && ok;
    ok = writer->Write("UVScale", &UVScale, 1) && ok;
    ok = writer->Write("UVRotate", &UVRotate, 1) && ok;
    ok = writer->Write("UseOffsetScale", &UseOffsetScale, 1) && ok;
    ok = writer->Write("AnimationCycleRate", &AnimationCycleRate, 1) && ok;
    ok = writer->Write("AnimationFrame", &AnimationFrame, 1) && ok;
    ok = writer->Write("NumberAnimationPixelMaps", &nAnimationPixelMaps, 1) && ok;
    ok = writer->Write("WrapU", &WrapU, 1) && ok;
    ok = writer->Write("WrapV", &WrapV, 1) && ok;
    const std::uint32_t minFilter = static_cast<std::uint32_t>(MinFilterMode);
    ok = writer->WriteEnum("MinFilterMode", &minFilter, j4FilterModeNames, 1) && ok;
    const std::uint32_t magFilter = static_cast<std::uint32_t>(MagFilterMode);
    ok = writer->WriteEnum("MagFilterMode", &magFilter, j4FilterModeNames, 1) && ok;
    ok = writer->Write("MipMapped", &MipMapped, 1) && ok;
    ok = writer->Write("Refresh", &Refresh, 1) && ok;
    ok = writer->Write("IsManaged", &IsManaged, 1) && ok;
    if (nAnimationPixelMaps > 0) {
        ok = writer->Write("Maps", Maps, nAnimationPixelMaps) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

bool j4Texture::SavePixelMapFile(j4GraphWriter*, std::int32_t index)
{
    if (index < 0 || index >= nAnimationPixelMaps) {
        return false;
    }
    const std::uint8_t* map = PixelMapArray[index];
    if (!map) {
        return true;
    }
    // The bytes of one full-size image, 64 * 32 * 4 = 8192 for instance; smaller mipmap levels do
    // not enter the name. Negative sizes count as 0, and the product is formed in size_t to avoid
    // overflow in 32 bits.
    const std::size_t bytes = static_cast<std::size_t>(BytesPerPixel > 0 ? BytesPerPixel : 0) *
                              static_cast<std::size_t>(Width > 0 ? Width : 0) *
                              static_cast<std::size_t>(Height > 0 ? Height : 0);
    PixelMapID = NameToID(map, bytes);
    char name[16];
    std::snprintf(name, sizeof name, "%08X.tga", PixelMapID);
    // Write lists this name afterwards, even when the file below cannot be written.
    Maps[index].Assign(name);

    const std::string path = TexturePath("/", name);
    // Recorded before the check for an existing file, so the graph's list also includes maps that
    // were already on disk.
    RecordGraphFile(GraphFileTexture, path.c_str());
    if (plat::FileExists(path.c_str())) {
        return true;  // the name is the content: the file holds this map already
    }
    auto* file = new (std::nothrow) j4File;
    if (!file) {
        return false;
    }
    if (file->Open(path.c_str(), j4File::ModeWrite)) {
        if (!WriteTgaPixelMap(file, map, Format, Width, Height)) {
            plat::DebugPrintf("j4Texture %s: pixel map %s could not be written\n", TextOf(NodeName), path.c_str());
        }
    }
    file->Release();
    return true;
}

bool j4Texture::Bind(j4Renderer* renderer, std::int32_t pass, std::int32_t stage)
{
    const std::int32_t frame = AnimationFrame;
    std::uint8_t* map = GetPixelMap(frame);
    if (!map || !renderer) {
        return true;
    }
    // Must come before the id is looked at, since a change of renderer resets every id to -1.
    UseRenderer(renderer);
    // A reference into the array: the id from the upload is kept for this frame, and later calls
    // skip the upload.
    std::int32_t& handle = PixelMapHandleArray[frame];
    if (handle < 0) {
        if (IsManaged && managedPixelMaps) {
            handle = managedPixelMaps->GetGLTexture(PixelMapID, renderer, map, Format, Width, Height, Palette, WrapU,
                                                    WrapV, MinFilterMode, MagFilterMode);
        } else {
            handle = renderer->UploadTexture(map, Format, Width, Height, 0, WrapU, WrapV, MinFilterMode,
                                             MagFilterMode);
        }
    } else if (Refresh) {
        // Sends the texels again under the same id, so whatever already refers to that id stays
        // valid.
        renderer->ReuploadTexture(handle, map, Format, Width, Height, MinFilterMode);
        Refresh = false;
    }
    if (UseOffsetScale && MatrixDirty) {
        // The factors act from last to first: offset, then scale, then a rotation about the image
        // centre (0.5, 0.5) rather than its corner. Without rotation, a scale of 2 and an offset
        // of 0.25 take u = 0.5 to 2 * (0.5 + 0.25) = 1.5.
        Matrix4D m = Matrix4D::MakeTranslation(0.5f, 0.5f, 0.0f);
        m = Matrix4D::Multiply(m, Matrix4D::FromEulerAngles(0.0f, 0.0f, UVRotate, RotateXYZ));
        m = Matrix4D::Multiply(m, Matrix4D::MakeTranslation(-0.5f, -0.5f, 0.0f));
        m = Matrix4D::Multiply(m, Matrix4D::MakeScale(UVScale.x, UVScale.y, 1.0f));
        m = Matrix4D::Multiply(m, Matrix4D::MakeTranslation(UVOffset.x, UVOffset.y, 0.0f));
        TextureMatrix = m;
        MatrixDirty = false;
    }
    // The matrix is sent even without UseOffsetScale, so that the stage does not keep the one of
    // the texture bound before.
    renderer->SetStageTextureMatrix(&TextureMatrix, pass, stage);
    renderer->SetStageTexture(handle, pass, stage);
    return true;
}
