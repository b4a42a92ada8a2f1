#pragma once
// Graph files as the game reads them. A ".grf" archive holds the binary graph
// "<base>.znb", the pixel maps its textures wrote ("textures\%08X.tga") and,
// for a scene written with its clips apart, "CLIPS\CLP_<manager>_<clip>.znb"
// and "CLIPS\CRV_<clip>.znb".
#include <string>
#include <string_view>

class j4Clip;
class j4Graph;
class j4SceneGraph;

namespace gamedata {

class DataSink;

// Writes the graph by the path's extension: ".zna" text, ".znb" binary,
// ".grf" an archive holding "<base>.znb" and the graph's pixel maps (added
// to an archive that exists, so clips written into it before stay). The graph itself is not changed. False when any write fails.
bool SaveGraph(j4Graph& graph, const std::string& path);

// Writes a scene into a new ".grf" archive at path the way the game's
// characters are stored: root-motion curves of the node curvesNode (may be
// null) and every animation manager's clips go apart (and leave the scene),
// then the rest of the scene and its pixel maps. False when any write fails.
bool WriteSceneArchive(j4SceneGraph& scene, const std::string& path, const char* curvesNode = nullptr);

// Adds clip and its curves to archive (created when missing) as entry, in
// the binary form of a clip file.
bool AddClipToArchive(j4Clip& clip, const std::string& archive, const std::string& entry);

// A data file of the set: the graph saved into a new archive (one there
// before is removed), then cleared. False, the failure kept by the sink,
// when a write fails.
bool SaveGraphFile(DataSink& sink, std::string_view file, j4Graph& graph);

// A data file of the set: the scene written as WriteSceneArchive writes it,
// then cleared. False, the failure kept by the sink, when a write fails.
bool WriteSceneFile(DataSink& sink, std::string_view file, j4SceneGraph& scene, const char* curvesNode = nullptr);

}  // namespace gamedata
