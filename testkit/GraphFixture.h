#pragma once
// Engine nodes and graph files for tests: a counted reference, and a set of
// nodes written and read in the layout of a graph file (ACTIVE_CAMERA,
// GRAPH_NODES, HIERARCHY_LINKS, CONNECTIONS) with the engine's own streams,
// in text, binary or archive form.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/j4Base.h"
#include "engine/core/j4NodeRef.h"
#include "gamedata/Ref.h"

class j4GraphReader;
class j4GraphWriter;

namespace testkit {

// Holds one count on an engine object.
using gamedata::Ref;

// A new node of class T, named (when name is not null) and bound to its
// attribute table.
template <class T>
Ref<T> MakeNode(const char* name = nullptr)
{
    Ref<T> node(new T);
    node->BindAttributeTable();
    if (name) {
        node->SetName(name);
    }
    return node;
}

// A test's stand-in for a graph: the nodes of one graph file.
class NodeSet : public j4NodeLookup {
public:
    NodeSet() = default;
    NodeSet(const NodeSet&) = delete;
    NodeSet& operator=(const NodeSet&) = delete;
    // Disconnects every node (connections may form cycles), then releases.
    ~NodeSet();

    // Takes a count on node and returns it.
    j4Base* Add(j4Base* node);
    // The first node of that id (not 0), or null.
    j4Base* FindNode(std::uint32_t id) override;
    // The node of that name, or null.
    j4Base* Find(const char* name);
    const std::vector<j4Base*>& Nodes() const { return nodes_; }

    std::string activeCamera;

    // Writes the set as a graph file's content, nodes in the order added.
    bool Write(j4GraphWriter& writer) const;
    // Reads a graph file's content: creates each node through the type
    // registry, reads it, then makes the connections between nodes of the
    // set and resolves every node's references. False at the first value
    // that cannot be read or node type that is not registered.
    bool Read(j4GraphReader& reader);

private:
    std::vector<j4Base*> nodes_;
};

// Writes the set to path, choosing the form by its extension (".zna",
// ".znb").
bool WriteGraphFile(const NodeSet& nodes, const std::string& path);
// Writes the set as the ".znb" entry named after the archive (created or
// added to) and each texture as an entry of its own.
bool WriteGraphArchive(const NodeSet& nodes, const std::string& archivePath,
                       const std::vector<std::pair<std::string, std::string>>& textures = {});
// Reads the graph file (".zna", ".znb" or ".grf") at path into nodes.
bool ReadGraphFile(NodeSet& nodes, const std::string& path);

// The set as it reads in the text form: equal texts, equal sets.
std::string GraphText(const NodeSet& nodes);

// Seed inputs for the graph readers' fuzz targets: small graph files of the
// form of extension (".zna" or ".znb"), by name.
std::vector<std::pair<std::string, std::string>> GraphSeedFiles(const std::string& extension);

}  // namespace testkit
