/*
 * Writes and reads a NodeSet as four sections in a fixed order, so a change to the layout in Write
 * needs the same change in Read. Read creates the nodes before it makes connections, because a
 * record names its two ends by reference and they are looked up in the set. The file functions
 * pick a stream and call these two, and GraphText and the seed builder go through a temporary
 * directory. The set holds one count for each entry of nodes_ and drops it in the destructor.
 */
#include "testkit/GraphFixture.h"

#include <memory>

#include "engine/core/j4BinaryGraphStream.h"
#include "engine/core/j4Expression.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4ZipFile.h"
#include "testkit/TempDir.h"

namespace testkit {

NodeSet::~NodeSet()
{
    // Links are cut on the whole set before the first Release, since a node freed early could
    // still be an end of another node's connection. The inner loop takes the head of the list
    // until none is left.
    for (j4Base* node : nodes_) {
        while (j4Connection* c = node->GetConnections()) {
            node->Disconnect(c);
        }
        node->ClearInfluenceNodes();
    }
    for (j4Base* node : nodes_) {
        node->Release();
    }
}

// node must not be null. Adding the same node twice takes two counts and writes it twice.
j4Base* NodeSet::Add(j4Base* node)
{
    node->AddRef();
    nodes_.push_back(node);
    return node;
}

j4Base* NodeSet::FindNode(std::uint32_t id)
{
    for (j4Base* node : nodes_) {
        // Removed nodes are skipped here although they stay in nodes_ and are still written.
        if (id != 0 && node->NodeID == id && !(node->Flags & j4Base::FlagRemoved)) {
            return node;
        }
    }
    return nullptr;
}

j4Base* NodeSet::Find(const char* name)
{
    for (j4Base* node : nodes_) {
        // An unnamed node may have null text, which must not reach the std::string constructor.
        // With duplicate names the first one added wins.
        if (node->NodeName.Text() && name && std::string(node->NodeName.Text()) == name) {
            return node;
        }
    }
    return nullptr;
}

bool NodeSet::Write(j4GraphWriter& writer) const
{
    bool ok = writer.WriteText("ACTIVE_CAMERA", activeCamera.c_str());
    auto count = static_cast<std::int32_t>(nodes_.size());
    // The call stands before && ok, so later values are still written after a failure while the
    // result stays false.
    ok = writer.Write("GRAPH_NODES", &count, 1) && ok;
    for (j4Base* node : nodes_) {
        ok = node->Write(&writer) && ok;
    }
    // The set keeps no hierarchy, but the count is written because Read expects the section.
    const std::int32_t links = 0;
    ok = writer.Write("HIERARCHY_LINKS", &links, 1) && ok;
    count = 0;
    for (j4Base* node : nodes_) {
        // The total is needed up front, as the count precedes the records.
        count += node->GetConnectionCount();
    }
    ok = writer.Write("CONNECTIONS", &count, 1) && ok;
    for (j4Base* node : nodes_) {
        ok = node->WriteConnections(&writer) && ok;
    }
    return ok;
}

// Appends to the nodes already in the set. When it returns false, the nodes read so far stay in
// nodes_ and the destructor releases them.
bool NodeSet::Read(j4GraphReader& reader)
{
    char text[256] = {};
    if (!reader.ReadText("ACTIVE_CAMERA", text, sizeof text)) {
        return false;
    }
    activeCamera = text;

    std::int32_t count = 0;
    if (!reader.ReadCount("GRAPH_NODES", &count, 1)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        char type[256] = {};
        if (!reader.BeginSection("BASE_ATTRIBUTES") || !reader.ReadText("NodeType", type, sizeof type)) {
            return false;
        }
        j4Base* node = CreateNodeByTypeName(type, 0);
        if (!node) {
            return false;
        }
        node->BindAttributeTable();
        const bool read = node->Read(&reader);
        // Stored before the result is tested, so a node that failed to read is released with the
        // others.
        nodes_.push_back(node);  // adopts the creator's count
        if (!read) {
            return false;
        }
    }

    if (!reader.ReadCount("HIERARCHY_LINKS", &count, 8)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        j4NodeRef parent;
        j4NodeRef child;
        // Links are read only to get past them and are then dropped, so a hierarchy in the file is
        // lost if the set is written again.
        if (!reader.Read("Parent", &parent, 1) || !reader.Read("Child", &child, 1)) {
            return false;
        }
    }

    if (!reader.ReadCount("CONNECTIONS", &count, 29)) {
        return false;
    }
    struct Record {
        j4NodeRef input;
        j4NodeRef output;
        std::uint32_t inputAttribute = 0, inputIndex = 0, outputAttribute = 0, outputIndex = 0, type = 0;
        float factor = 1.0f;
    };
    std::vector<Record> records(static_cast<std::size_t>(count));
    for (Record& r : records) {
        bool ok = reader.Read("InputNode", &r.input, 1);
        ok = reader.Read("InputAttributeID", &r.inputAttribute, 1) && ok;
        ok = reader.Read("InputIndex", &r.inputIndex, 1) && ok;
        ok = reader.Read("OutputNode", &r.output, 1) && ok;
        ok = reader.Read("OutputAttributeID", &r.outputAttribute, 1) && ok;
        ok = reader.Read("OutputIndex", &r.outputIndex, 1) && ok;
        ok = reader.ReadEnum("AttributeType", &r.type, j4AttributeTypeNames, 1) && ok;
        ok = reader.Read("ConversionFactor", &r.factor, 1) && ok;
        if (!ok) {
            return false;
        }
    }
    // Connect puts each record at the head of its node's list: connecting
    // from the last record back keeps the order of the file.
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        // For records A, B, C on one node, connecting C, then B, then A leaves the list as A, B,
        // C.
        j4Base* from = r->input.Resolve(this);
        j4Base* to = r->output.Resolve(this);
        // A record with an end that is not found is skipped, and Read still succeeds.
        if (from && to) {
            to->Connect(from, r->inputAttribute, r->outputAttribute, r->inputIndex, r->outputIndex, r->factor);
        }
    }
    for (j4Base* node : nodes_) {
        node->ResolveConnections(this);
    }
    return true;
}

bool WriteGraphFile(const NodeSet& nodes, const std::string& path)
{
    // The writer is destroyed on return, before GraphText or the seed builder reads the file back.
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    return writer && nodes.Write(*writer);
}

bool WriteGraphArchive(const NodeSet& nodes, const std::string& archivePath,
                       const std::vector<std::pair<std::string, std::string>>& textures)
{
    // "out/rig.grf" becomes "rig.grf" and then "rig". Without a separator, npos + 1 wraps to 0 and
    // the whole path is kept; without a dot the name stays whole.
    std::string base = archivePath.substr(archivePath.find_last_of("\\/") + 1);
    base = base.substr(0, base.find_last_of('.'));
    bool ok = false;
    {
        // The block ends the life of this entry and its writer before the textures open entries in
        // the same archive.
        Ref<j4ZipEntryFile> entry(new j4ZipEntryFile);
        if (!entry->Open(archivePath.c_str(), (base + ".znb").c_str(), j4ZipEntryFile::ModeWrite)) {
            return false;
        }
        j4BinaryGraphWriter writer(entry.get());
        ok = nodes.Write(writer) && writer.Close();
    }
    for (const auto& [name, bytes] : textures) {
        Ref<j4ZipEntryFile> entry(new j4ZipEntryFile);
        // ok comes last, so the remaining textures are still tried after a failure. A short write
        // counts as one.
        ok = entry->Open(archivePath.c_str(), name.c_str(), j4ZipEntryFile::ModeWrite) &&
             entry->Write(bytes.data(), bytes.size()) == bytes.size() && entry->Close() && ok;
    }
    return ok;
}

bool ReadGraphFile(NodeSet& nodes, const std::string& path)
{
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    return reader && nodes.Read(*reader);
}

std::string GraphText(const NodeSet& nodes)
{
    TempDir dir;
    const std::string path = dir.File("graph.zna");
    if (!WriteGraphFile(nodes, path)) {
        return "<not written>";
    }
    return ReadBytes(path);
}

std::vector<std::pair<std::string, std::string>> GraphSeedFiles(const std::string& extension)
{
    RegisterAllNodeTypes();
    std::vector<std::pair<std::string, std::string>> seeds;
    TempDir dir;
    const auto add = [&](const std::string& name, const NodeSet& nodes) {
        const std::string path = dir.File(name + extension);
        // A set that cannot be written is left out of the seeds.
        if (WriteGraphFile(nodes, path)) {
            seeds.emplace_back(name, ReadBytes(path));
        }
    };

    NodeSet empty;
    add("empty", empty);

    NodeSet scene;
    // No node here has this name; it is stored as plain text and not looked up.
    scene.activeCamera = "perspShape";
    Ref<j4Base> clock = MakeNode<j4Base>("clock");
    clock->StartTime = 0.5f;
    clock->EndTime = 10;
    Ref<j4Expression> wave = MakeNode<j4Expression>("wave");
    wave->Expression.Assign("out = sin(time) * 2;\nprint(\"done\");");
    Ref<j4Base> unnamed = MakeNode<j4Base>();
    wave->Connect(clock.get(), 4, 4, 0, 0, 1);
    wave->Connect(clock.get(), 7, 6, 0, 0, 0.5f);
    // Closes a cycle: wave already takes two inputs from clock, and now clock takes one from wave.
    clock->Connect(wave.get(), 12, 1, 0, 0, 1);
    // scene takes its own counts and, being declared before the Refs, is destroyed after them, so
    // its destructor undoes the cycle.
    scene.Add(clock.get());
    scene.Add(wave.get());
    scene.Add(unnamed.get());
    add("scene", scene);
    return seeds;
}

}  // namespace testkit
