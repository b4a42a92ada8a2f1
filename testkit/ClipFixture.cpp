/*
 * Builds clips from curves made in code and turns them into files, archive entries or bytes. The
 * writing paths here share WriteNodes, which fixes the record order; ClipFileBytes goes through a
 * temporary file.
 */
#include "testkit/ClipFixture.h"

#include <memory>

#include "engine/core/j4GraphStream.h"
#include "gamedata/GraphArchive.h"
#include "testkit/TempDir.h"

namespace testkit {

namespace {

bool WriteNodes(j4Clip& clip, j4GraphWriter& writer)
{
    bool ok = clip.Write(&writer);
    for (std::int32_t k = 0; k < clip.CurveCount(); ++k) {
        if (j4Base* curve = clip.AnimationCurveArray[k].Get()) {
            // The write stands before "&& ok" so that the remaining curves are still written after
            // one fails. Empty curve slots are skipped.
            ok = curve->Write(&writer) && ok;
        }
    }
    return ok;
}

}  // namespace

Counted<j4Clip> NewClip(const char* name, const std::vector<ClipTrack>& tracks, const ClipSettings& settings)
{
    Counted<j4Clip> clip = NewNode<j4Clip>(name);
    // Sizes both arrays filled below, so it has to come first.
    clip->AllocateCurves(static_cast<std::int32_t>(tracks.size()));
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        clip->AnimationCurveArray[k].Assign(tracks[k].curve);
        clip->CharacterMapArray[k] = tracks[k].output;
    }
    clip->StartTime = settings.start;
    clip->EndTime = settings.end;
    clip->OffsetType = settings.offsetType;
    clip->Loop = settings.loop;
    clip->Scale = settings.scale;
    return clip;
}

bool WriteClipFile(j4Clip& clip, const std::string& path)
{
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    if (!writer) {
        return false;
    }
    const bool ok = WriteNodes(clip, *writer);
    // Closes the writer before returning, because ClipFileBytes reads the file straight away.
    writer.reset();
    return ok;
}

bool AddClipToArchive(j4Clip& clip, const std::string& archive, const std::string& entry)
{
    return gamedata::AddClipToArchive(clip, archive, entry);
}

std::string ClipFileBytes(j4Clip& clip)
{
    const TempDir dir;
    const std::string path = dir.File("clip.znb");
    // A failed write gives an empty string.
    return WriteClipFile(clip, path) ? ReadBytes(path) : std::string();
}

}  // namespace testkit
