/*
 * Checks the calls that mark a mirror in the stencil buffer and later lay its depth back, using a
 * recording renderer in place of a real one. The same renderer serves both steps, so the second
 * starts from the state the first left behind.
 */
#include "engine/render/j4MirrorStencil.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/RecordingRenderer.h"

namespace {

TEST(j4MirrorStencil, MarksTheMirrorThenPassesOnlyThereAndRestoresAfterwards)
{
    testkit::RecordingRenderer renderer;
    auto draw = [&] { renderer.DrawPoints(1); };  // stands in for the mirror's mesh
    // The state changes and the draw, in order.
    auto sequenceOf = [&] {
        std::vector<std::string> out;
        for (const testkit::RenderCall& c : renderer.Calls()) {
            if (c.op == "SetDepthTest" || c.op == "SetColorMask" || c.op == "SetStencilTest" || c.op == "DrawPoints") {
                out.push_back(c.op);
            }
        }
        return out;
    };

    MarkMirrorStencil(&renderer, 4, draw);
    EXPECT_EQ(sequenceOf(), (std::vector<std::string>{"SetDepthTest", "SetColorMask", "SetStencilTest", "DrawPoints",
                                                   "SetStencilTest", "SetDepthTest", "SetColorMask"}));
    const std::vector<testkit::RenderCall> stencil = renderer.CallsOf("SetStencilTest");
    // Recorded arguments are doubles, which hold a 32-bit mask exactly.
    const double all = 0xFFFFFFFFu;
    // While marking, each outcome of the test writes the value 4; afterwards only pixels equal to
    // 4 pass and nothing changes them.
    EXPECT_EQ(stencil[0].args, (std::vector<double>{CompareAlways, StencilReplace, StencilReplace, StencilReplace, 4, all}));
    EXPECT_EQ(stencil[1].args, (std::vector<double>{CompareEqual, StencilKeep, StencilKeep, StencilKeep, 4, all}));
    EXPECT_EQ(renderer.CallsOf("SetColorMask")[0].args, (std::vector<double>{0, 0, 0, 0}));
    // Left for the mirrored scene: colour on, the test at the mirror's value,
    // depth tested but not written.
    const j4RendererState& state = renderer.State();
    EXPECT_EQ(state.colorMask[0], 1);
    EXPECT_EQ(state.stencilCompare, CompareEqual);
    EXPECT_EQ(state.stencilReference, 4);
    EXPECT_EQ(state.depthCompare, CompareLequal);
    EXPECT_FALSE(state.depthWrite);

    renderer.ClearCalls();
    renderer.SetDepthTest(DepthBufferZ, CompareLequal, true);  // the caller's depth state
    RestoreMirrorDepth(&renderer, draw);
    // The leading SetDepthTest is the caller's own, made after the calls were cleared;
    // RestoreMirrorDepth begins with the colour mask.
    EXPECT_EQ(sequenceOf(), (std::vector<std::string>{"SetDepthTest", "SetColorMask", "DrawPoints", "SetStencilTest",
                                                   "SetColorMask"}));
    EXPECT_EQ(renderer.Last("SetStencilTest")->args,
              (std::vector<double>{CompareAlways, StencilKeep, StencilKeep, StencilKeep, 0, all}));
    EXPECT_EQ(renderer.State().colorMask[3], 1);
    // The depth write comes from the caller's setting: marking left it off, and without it the
    // mirror's depth would not be stored.
    EXPECT_TRUE(renderer.State().depthWrite);
}

}  // namespace
