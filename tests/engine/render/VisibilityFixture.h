#pragma once
// Nodes and scenes for the visibility tests: a probe that records when it is
// drawn or queried, a graph with an active camera, and the registry set up
// with the rendering library's classes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/GraphBuilder.h"

namespace visibility {

// A leaf that appends its name to a log when it is drawn or asked a query.
class Probe : public j4HierarchyBase {
public:
    explicit Probe(std::vector<std::string>* log) : log_(log) {}

    void Render(j4Renderer*, int, int) override { log_->push_back(std::string("draw ") + NodeName.Text()); }
    bool IntersectSegment(float, float, float, float, float, float, j4HitRecord*) override
    {
        log_->push_back(std::string("segment ") + NodeName.Text());
        return true;
    }
    bool CollideBox(j4HierarchyBase*, j4ContactRecord*, int*, bool) override
    {
        log_->push_back(std::string("collide ") + NodeName.Text());
        return true;
    }

protected:
    ~Probe() override = default;

private:
    std::vector<std::string>* log_;
};

inline testkit::Counted<Probe> NewProbe(const char* name, std::vector<std::string>* log)
{
    testkit::Counted<Probe> probe(new Probe(log));
    probe->BindAttributeTable();
    probe->SetName(name);
    return probe;
}

// A graph that views through a camera of its own, as a scene graph does.
class Scene : public j4Graph {
public:
    j4HierarchyBase* GetActiveCamera() override { return camera; }
    j4Camera* camera = nullptr;

protected:
    ~Scene() override = default;
};

// Type tests need the registry; graph files need the render classes' factories.
class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

}  // namespace visibility
