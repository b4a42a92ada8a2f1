#pragma once
// Graphs for tests and benchmarks, built in code from the engine's own node
// classes and written and read with the engine's own streams: a counted
// handle, named nodes, curves from key lists, the camera rig fixture and a
// generated animated scene of any size.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "testkit/GraphFixture.h"

namespace testkit {

// The counted handle and node maker of the graph-file fixtures, under the
// names these builders have always used.
template <class T>
using Counted = Ref<T>;

template <class T>
Counted<T> NewNode(const char* name = nullptr)
{
    return MakeNode<T>(name);
}

struct CurveKey {
    float time, value, inSlope, outSlope;
};

// A curve driven by the time (UseCurrentTime), with these keys.
Counted<j4AnimationCurve> NewCurve(const char* name, std::initializer_list<CurveKey> keys);

// Adds node to the graph's node list and returns it (the graph keeps it).
template <class T>
T* AddNode(j4Graph& graph, const Counted<T>& node)
{
    graph.AddNode(node.get());
    return node.get();
}

// Attribute indices the fixtures connect.
inline constexpr std::uint32_t kCurveCurrentValue = 9;
inline constexpr std::uint32_t kTranslateX = 15;
inline constexpr std::uint32_t kRotateY = 20;

// The camera rig: transform "rig" under the graph with the camera
// "rigCamera" as its child, and the curve "rigCurve", keys (0, 0) and
// (1, 10) with slopes 10, driving rig's TranslateX. The active camera is
// "rigCamera". The lists are built, as after reading.
Counted<j4Graph> BuildCameraRig();

// A scene of count transforms "t<i>" under the graph, each with its own two
// curves "tx<i>" and "ry<i>" (four keys each) driving TranslateX and RotateY.
Counted<j4Graph> BuildAnimatedScene(int count);

// Writes the graph by the path's extension: ".zna" text, ".znb" binary,
// ".grf" an archive holding "<base name>.znb" and the pixel maps (the game
// data's writer). False when any write fails.
bool SaveGraph(j4Graph& graph, const std::string& path);
// Reads a ".zna", ".znb" or ".grf" graph file (the node types registered
// first); null when it cannot be opened or read.
Counted<j4Graph> LoadGraph(const std::string& path);
// The graph as the text form writes it: equal texts, equal graphs.
std::string GraphAsText(j4Graph& graph);

}  // namespace testkit
