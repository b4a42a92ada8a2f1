#pragma once
// Clips and clip files for tests and fuzz seeds: a clip over curves built in
// code, written as the scene graph writes clip files (the clip's node record,
// then each of its curves', with no graph header) in text or binary form, or
// as an entry of a ".grf" archive.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/motion/j4Clip.h"
#include "testkit/GraphBuilder.h"

namespace testkit {

// A curve of the clip and the manager output it feeds.
struct ClipTrack {
    j4AnimationCurve* curve;
    std::uint32_t output;
};

struct ClipSettings {
    float start = 0.0f;
    float end = 1.0f;
    std::uint32_t offsetType = j4ClipBase::OffsetAbsolute;
    bool loop = false;
    float scale = 1.0f;
};

// A clip named name over tracks (the clip holds the curves).
Counted<j4Clip> NewClip(const char* name, const std::vector<ClipTrack>& tracks, const ClipSettings& settings = {});

// Writes clip and its curves as a clip file; ".zna" text, else binary.
bool WriteClipFile(j4Clip& clip, const std::string& path);
// Adds clip and its curves to archive (created when missing) as entry.
bool AddClipToArchive(j4Clip& clip, const std::string& archive, const std::string& entry);
// The clip file's bytes in binary form.
std::string ClipFileBytes(j4Clip& clip);

}  // namespace testkit
