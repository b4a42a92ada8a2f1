/*
 * Keeps a list of pairs, a specular shader and a highlight texture at the same index of two
 * parallel arrays, and announces itself to the graph in Prepare. AllocateSpecularShaders is the
 * one place here that sizes the arrays, and both Read and Clone go through it before they fill any
 * pair. References read from a file have to pass through ResolveConnections before they lead to
 * nodes.
 */
#include "engine/render/j4SpecularEnvNode.h"

#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "platform/debug.h"

j4Base* j4SpecularEnvNode::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4SpecularEnvNode;
}

j4SpecularEnvNode::~j4SpecularEnvNode()
{
    delete[] SpecularShaders;
    delete[] SpecularHighlightTextures;
}

void j4SpecularEnvNode::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    // The accessor returns the array itself, not the address of the member. A pointer obtained
    // earlier is dead once AllocateSpecularShaders has run.
    table.Add("pSpecularShader", AttributeBaseNodePointer,
              [](j4Base& n) -> void* { return static_cast<j4SpecularEnvNode&>(n).SpecularShaders; }, 38);
    table.Add("pSpecularHighlightTexture", AttributeBaseNodePointer,
              [](j4Base& n) -> void* { return static_cast<j4SpecularEnvNode&>(n).SpecularHighlightTextures; }, 38);
    table.Add("nSpecularShaders", AttributeLong, &AttributeField<&j4SpecularEnvNode::NumberSpecularShaders>);
}

bool j4SpecularEnvNode::AllocateSpecularShaders(std::int32_t n)
{
    // The old pairs go first, so they are lost even when the call then fails, and the node is left
    // with none.
    delete[] SpecularShaders;
    delete[] SpecularHighlightTextures;
    SpecularShaders = nullptr;
    SpecularHighlightTextures = nullptr;
    NumberSpecularShaders = 0;
    if (n < 0) {
        return false;
    }
    // A count of 0 still gets one element, so success always leaves both pointers non-null while
    // NumberSpecularShaders stays 0.
    SpecularShaders = new (std::nothrow) j4NodeRef[n == 0 ? 1 : n];
    SpecularHighlightTextures = new (std::nothrow) j4NodeRef[n == 0 ? 1 : n];
    // If just one array was obtained it is freed as well, since a pair needs both; deleting the
    // null one does nothing.
    if (!SpecularShaders || !SpecularHighlightTextures) {
        delete[] SpecularShaders;
        delete[] SpecularHighlightTextures;
        SpecularShaders = nullptr;
        SpecularHighlightTextures = nullptr;
        return false;
    }
    // Set last, so that the loops over the pairs never see a count without its arrays.
    NumberSpecularShaders = n;
    return true;
}

void j4SpecularEnvNode::Prepare(j4Graph* graph)
{
    if (graph) {
        graph->AddSpecularEnvironment(this);
    }
}

bool j4SpecularEnvNode::CollectSpecialNode(j4NodeListEntry*& head)
{
    // The new entry becomes the head and links to the old one, so nodes collected later come
    // first.
    head = new j4NodeListEntry(this, head);
    return true;
}

bool j4SpecularEnvNode::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("SPECULAR_ENV_NODE_ATTRIBUTES");
    std::int32_t count = 0;
    // Two node references (4 bytes each) a pair in the binary form.
    if (!reader->ReadCount("NumberSpecularShaders", &count, 8) || !AllocateSpecularShaders(count)) {
        plat::DebugPrintf("j4SpecularEnvNode %s: bad pair count\n", NodeName.Text() ? NodeName.Text() : "");
        return false;
    }
    // The arrays are stored one after the other, not interleaved: two pairs read as shader 0,
    // shader 1, texture 0, texture 1. Write must keep this order.
    reader->Read("SpecularShaders", SpecularShaders, count);
    reader->Read("SpecularHighlightTextures", SpecularHighlightTextures, count);
    reader->Read("Default", &Default, 1);
    reader->EndSection();
    return true;
}

bool j4SpecularEnvNode::Write(j4GraphWriter* writer)
{
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("SPECULAR_ENV_NODE_ATTRIBUTES") && ok;
    ok = writer->Write("NumberSpecularShaders", &NumberSpecularShaders, 1) && ok;
    ok = writer->Write("SpecularShaders", SpecularShaders, NumberSpecularShaders) && ok;
    ok = writer->Write("SpecularHighlightTextures", SpecularHighlightTextures, NumberSpecularShaders) && ok;
    ok = writer->Write("Default", &Default, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4SpecularEnvNode::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    for (std::int32_t i = 0; i < NumberSpecularShaders; ++i) {
        SpecularShaders[i].Resolve(graph);
        SpecularHighlightTextures[i].Resolve(graph);
    }
}

void j4SpecularEnvNode::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    for (std::int32_t i = 0; i < NumberSpecularShaders; ++i) {
        if (SpecularShaders) {
            SpecularShaders[i].Release();
        }
        if (SpecularHighlightTextures) {
            SpecularHighlightTextures[i].Release();
        }
    }
}

j4Base* j4SpecularEnvNode::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4SpecularEnvNode*>(target) : new j4SpecularEnvNode;
    j4Transform::Clone(copy);
    // Any pairs the target already had are dropped here. If memory runs out the copy has no pairs,
    // but it still receives the two fields below and is returned.
    if (copy->AllocateSpecularShaders(NumberSpecularShaders)) {
        for (std::int32_t i = 0; i < NumberSpecularShaders; ++i) {
            copy->SpecularShaders[i].CopyFrom(SpecularShaders[i]);
            copy->SpecularHighlightTextures[i].CopyFrom(SpecularHighlightTextures[i]);
        }
    }
    copy->Default = Default;
    copy->Reserved = Reserved;
    return copy;
}
