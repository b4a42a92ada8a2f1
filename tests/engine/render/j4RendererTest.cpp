/*
 * Checks the state keeping and vertex preparation of j4Renderer through a recording renderer that
 * logs operations and exposes its state. Setters store values and mark up to three change flags,
 * for transform, lighting and texture coordinates. PrepareVertices consumes those flags and points
 * the draw arrays either at the caller's data or at transformed copies. Tests that look at flags
 * or call counts therefore first run PrepareVertices or ClearCalls, so that only the step under
 * test shows.
 */
#include "engine/render/j4Renderer.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/DebugCapture.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::RecordingRenderer;

// The x offset lands in m[12], the element many tests below read to tell one matrix from another.
Matrix4D Translation(float x, float y, float z) { return Matrix4D::MakeTranslation(x, y, z); }

// Compares all 16 elements without stopping at the first mismatch, so a failure shows every
// element that differs.
void ExpectMatrixNear(const Matrix4D& a, const Matrix4D& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

TEST(j4Renderer, ModelStackHoldsFifteenPushesAndPopsBackToIdentity)
{
    RecordingRenderer r;
    std::vector<Matrix4D> pushed;
    for (int i = 1; i <= 16; ++i) {
        pushed.push_back(Translation(static_cast<float>(i), 0, 0));
        // The vector may move its elements as it grows, so this pointer is good only until the
        // next push_back.
        const int32_t result = r.PushModelMatrix(&pushed.back());
        // Returns 0 when the matrix was pushed and 1 when the stack is full.
        EXPECT_EQ(result, i <= 15 ? 0 : 1) << "push " << i;
    }
    // The refused 16th push leaves the 15th current.
    EXPECT_EQ(r.State().modelMatrix.m[12], 15.0f);
    EXPECT_EQ(r.State().modelDepth, 15);

    r.PopModelMatrix();
    EXPECT_EQ(r.State().modelMatrix.m[12], 14.0f);

    // Down to depth 1, then the pop that reaches depth 0 gives the identity,
    // not the first pushed matrix.
    while (r.State().modelDepth > 1) {
        r.PopModelMatrix();
    }
    EXPECT_EQ(r.State().modelMatrix.m[12], 1.0f);
    r.PopModelMatrix();
    ExpectMatrixNear(r.State().modelMatrix, Matrix4D::Identity);
    r.PopModelMatrix();  // popping an empty stack is harmless
    EXPECT_EQ(r.State().modelDepth, 0);
}

TEST(j4Renderer, ResetRestoresTheDefaultState)
{
    RecordingRenderer r(320, 200);
    // Disturb a few things, then reset.
    r.SetPerspective(10, 20, 3, 4);
    // Texture 7 goes to pass 3, stage 1, away from the first entry, so a reset that handled only
    // pass 0 would be caught by the loop over all passes below.
    r.SetStageTexture(7, 3, 1);
    r.SetPassCount(4);
    // Gives light 2 a kind, so that finding kind 0 there afterwards shows the reset cleared it.
    r.SetAmbientLight(2, 1, 1, 1);
    r.SetRenderMask(5);
    r.SetOccluder(true);
    // Drops the setup calls, so the counts at the end of the test cover Reset alone.
    r.ClearCalls();
    r.Reset();

    float nearZ = 0, farZ = 0;
    r.GetClipDistances(&nearZ, &farZ);
    // Clip distances are z values in eye space, which are negative in front of the eye.
    EXPECT_EQ(nearZ, -1.0f);
    EXPECT_EQ(farZ, -10000.0f);
    const j4Projection& p = r.State().projection;
    EXPECT_EQ(p.fovX, 60.0f);
    EXPECT_EQ(p.fovY, 60.0f);
    // Half of 60 degrees is pi / 6, so the right edge is tan(30 degrees), about 0.577.
    EXPECT_NEAR(p.right, std::tan(3.14159265 / 6), 1e-6);

    const j4RendererState& s = r.State();
    EXPECT_EQ(s.depthCompare, CompareLequal);
    EXPECT_TRUE(s.depthWrite);
    EXPECT_EQ(s.stencilCompare, CompareAlways);
    EXPECT_EQ(s.stencilFail, StencilZero);
    EXPECT_EQ(s.transformMode, 2);
    EXPECT_EQ(s.lightingMode, 2);
    EXPECT_EQ(s.passCount, 1);
    EXPECT_EQ(s.lightCount, 0);
    EXPECT_EQ(s.lights[2].kind, 0);
    EXPECT_EQ(s.renderMask, 0u);
    EXPECT_FALSE(s.occluder);
    EXPECT_EQ(s.viewport.width, 320);  // re-applied, not cleared
    // All three flags must be set after a reset, or the next draw could reuse arrays prepared
    // under the old state.
    EXPECT_TRUE(s.transformDirty && s.lightingDirty && s.texCoordDirty);
    for (const j4RenderPass& pass : s.passes) {
        EXPECT_EQ(pass.frameBufferBlend, OpUseArg1);
        for (const j4TextureStage& stage : pass.stages) {
            EXPECT_EQ(stage.textureId, -1);
            EXPECT_EQ(stage.color.arg1, ArgIteratedDiffuseColor);
            EXPECT_EQ(stage.alpha.operand1, FactorSrcAlpha);
            EXPECT_EQ(stage.constantColor[3], 1.0f);
        }
    }
    // Reset goes through the renderer's own operations, so a real renderer
    // sends the defaults to the device.
    EXPECT_EQ(r.Count("SetPerspective"), 1u);
    EXPECT_EQ(r.Count("SetViewport"), 1u);
    EXPECT_EQ(r.Count("DisableLightsFrom"), 1u);
}

TEST(j4Renderer, TextureSlotsRunFromOneTo1023)
{
    RecordingRenderer r;
    EXPECT_EQ(r.UploadTexture(nullptr, TextureRGB888, 1, 1, 0, true, true, 0, 0), 1);
    for (int id = 2; id <= 1023; ++id) {
        // A fatal check, so one wrong id ends the test instead of failing again for each of the
        // remaining slots.
        ASSERT_EQ(r.UploadTexture(nullptr, TextureRGB888, 1, 1, 0, true, true, 0, 0), id);
    }
    // Ids 1 to 1023 are all taken, and -1 reports a full table.
    EXPECT_EQ(r.AllocateTextureSlot(), -1);
    r.DeleteTexture(0);  // slot 0 is never freed
    EXPECT_EQ(r.AllocateTextureSlot(), -1);
    r.DeleteTexture(5000);  // out of range: nothing
    r.DeleteTexture(77);
    // Slot 77 is the only free one, so it must be the one handed out. This also shows that the two
    // earlier deletes freed nothing.
    EXPECT_EQ(r.AllocateTextureSlot(), 77);
}

TEST(j4Renderer, ModelViewIsCachedUntilAMatrixChanges)
{
    RecordingRenderer r;
    const Matrix4D camera = Translation(0, 0, 10);
    const Matrix4D model = Translation(1, 2, 3);
    r.SetCameraMatrix(&camera);
    r.LoadModelMatrix(&model);

    Matrix4D first;
    r.GetModelViewMatrix(&first);
    // The model-view applies the model matrix and then the inverse of the camera matrix: z is 3 -
    // 10 = -7, while x and y are untouched by this camera.
    ExpectMatrixNear(first, Translation(1, 2, -7));
    first.m[12] = 99.0f;  // the caller's copy is its own
    // With the flags consumed, the next read has no change to act on and must still give 1 for x,
    // not the 99 written into the caller's copy.
    r.PrepareVertices();  // consumes the change flags
    Matrix4D second;
    r.GetModelViewMatrix(&second);
    EXPECT_EQ(second.m[12], 1.0f);

    const Matrix4D moved = Translation(5, 0, 0);
    // Loading a matrix marks the transform again, so the next read must give the new x of 5 rather
    // than the cached 1.
    r.LoadModelMatrix(&moved);
    r.GetModelViewMatrix(&second);
    EXPECT_EQ(second.m[12], 5.0f);

    Matrix4D back;
    r.GetCameraMatrix(&back);
    // The camera comes back as it was set, at z = +10, not inverted.
    ExpectMatrixNear(back, camera);
}

TEST(j4Renderer, SettersMarkTheirChangeFlags)
{
    // One setter with the exact flags it must mark. A false is checked as strictly as a true, so
    // marking too much fails as well.
    struct Case {
        const char* name;
        std::function<void(j4Renderer&)> call;
        bool transform, lighting, texCoord;
    };
    // Static, so that the lambdas in the table can use these arrays without capturing them.
    static const Vector3D points[1] = {};
    static const float sizes[1] = {};
    static const Vector2D uv[1] = {};
    static const Vector4D colors[1] = {};
    // Positions and normals mark all three flags, and PopModelMatrix marks the transform even on
    // an empty stack. SetMode46 and the stage, pass and depth setters mark none.
    const Case cases[] = {
        {"LoadModelMatrix", [](j4Renderer& r) { r.LoadModelMatrix(&Matrix4D::Identity); }, true, false, false},
        {"PopModelMatrix", [](j4Renderer& r) { r.PopModelMatrix(); }, true, false, false},
        {"SetCameraMatrix", [](j4Renderer& r) { r.SetCameraMatrix(&Matrix4D::Identity); }, true, false, false},
        {"SetPositions", [](j4Renderer& r) { r.SetPositions(points, 1); }, true, true, true},
        {"SetNormals", [](j4Renderer& r) { r.SetNormals(points); }, true, true, true},
        {"SetColors", [](j4Renderer& r) { r.SetColors(colors); }, false, true, false},
        {"SetDefaultTexCoords", [](j4Renderer& r) { r.SetDefaultTexCoords(uv); }, false, true, true},
        {"SetTexCoords", [](j4Renderer& r) { r.SetTexCoords(uv, 3); }, false, false, true},
        {"SetSpriteWidths", [](j4Renderer& r) { r.SetSpriteWidths(sizes); }, true, true, false},
        {"SetSpriteAngle", [](j4Renderer& r) { r.SetSpriteAngle(1); }, true, true, false},
        {"SetIndices", [](j4Renderer& r) { r.SetIndices(nullptr, 0); }, true, false, false},
        {"SetTransformMode", [](j4Renderer& r) { r.SetTransformMode(1); }, true, false, false},
        {"SetMode46", [](j4Renderer& r) { r.SetMode46(1); }, false, false, false},
        {"SetLightingMode", [](j4Renderer& r) { r.SetLightingMode(1); }, false, true, false},
        {"SetTexGenMode", [](j4Renderer& r) { r.SetTexGenMode(1); }, false, false, true},
        {"SetAmbientLight", [](j4Renderer& r) { r.SetAmbientLight(0, 1, 1, 1); }, false, true, false},
        {"RestoreLightCount", [](j4Renderer& r) { r.RestoreLightCount(); }, false, true, false},
        {"SetTexCoordArrayCount", [](j4Renderer& r) { r.SetTexCoordArrayCount(2); }, false, false, true},
        {"SetStageTexture", [](j4Renderer& r) { r.SetStageTexture(1, 0, 0); }, false, false, false},
        {"SetPassCount", [](j4Renderer& r) { r.SetPassCount(2); }, false, false, false},
        {"SetDepthTest", [](j4Renderer& r) { r.SetDepthTest(2, 1, true); }, false, false, false},
    };
    for (const Case& c : cases) {
        RecordingRenderer r;
        // Clears the flags left by construction. The check after it is fatal because a flag
        // already set would make the results below meaningless.
        r.PrepareVertices();
        ASSERT_FALSE(r.State().transformDirty || r.State().lightingDirty || r.State().texCoordDirty);
        c.call(r);
        EXPECT_EQ(r.State().transformDirty, c.transform) << c.name;
        EXPECT_EQ(r.State().lightingDirty, c.lighting) << c.name;
        EXPECT_EQ(r.State().texCoordDirty, c.texCoord) << c.name;
    }
}

TEST(j4Renderer, SpriteConstantsClearTheirArrays)
{
    RecordingRenderer r;
    const float widths[2] = {1, 2}, heights[2] = {3, 4}, angles[2] = {0, 1};
    r.SetSpriteSizeArrays(widths, heights);
    r.SetSpriteAngles(angles);

    // A constant height drops only the heights array and leaves the widths in place, unlike
    // SetSpriteWidth below.
    r.SetSpriteHeight(7);
    EXPECT_EQ(r.State().spriteWidths, widths);
    EXPECT_EQ(r.State().spriteHeights, nullptr);

    r.SetSpriteHeights(heights);
    r.SetSpriteWidth(5);  // clears the heights array as well
    EXPECT_EQ(r.State().spriteWidths, nullptr);
    EXPECT_EQ(r.State().spriteHeights, nullptr);
    EXPECT_EQ(r.State().spriteWidth, 5.0f);
    // The 7 set earlier outlives both the later heights array and the constant width.
    EXPECT_EQ(r.State().spriteHeight, 7.0f);

    // The size setters have not touched the angles; only a constant angle drops that array.
    EXPECT_EQ(r.State().spriteAngles, angles);
    r.SetSpriteAngle(0.5f);
    EXPECT_EQ(r.State().spriteAngles, nullptr);
}

TEST(j4Renderer, IndicesOutsideTheTablesAreRefused)
{
    RecordingRenderer r;
    // Must exist before the refused calls, since it is what catches their messages.
    testkit::DebugCapture debug;
    const j4StageBlend blend{};
    // Lights and passes are numbered 0 to 7 and the stages of a pass 0 to 1, with the pass given
    // before the stage. Both ends are tried: -1 as well as the first index past the end.
    EXPECT_EQ(r.SetAmbientLight(8, 1, 1, 1), 1);
    EXPECT_EQ(r.SetDirectionalLight(-1, 1, 1, 1, 0, 0, -1, 1), 1);
    EXPECT_EQ(r.SetPointLight(8, 1, 1, 1, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(r.SetSpotLight(9, 1, 1, 1, 0, 0, 0, 0, 0, -1, 1, 0, 30, 5, 1), 1);
    EXPECT_EQ(r.SetLightIntensity(8, 2), 1);
    EXPECT_EQ(r.SetStageTexture(1, 8, 0), 1);
    EXPECT_EQ(r.SetStageBlend(blend, blend, 0, 2), 1);
    EXPECT_EQ(r.SetPassFog(true, -1), 1);
    // Counts have their own limits: 8 passes are accepted further down and 9 are refused here.
    EXPECT_EQ(r.SetPassCount(9), 1);
    EXPECT_EQ(r.SetPassStageCount(3, 0), 1);
    EXPECT_EQ(r.SetTexCoords(nullptr, 8), 1);
    EXPECT_EQ(r.SetSavedLightCount(9), 1);
    EXPECT_EQ(r.DisableLightsFrom(9), 1);
    EXPECT_TRUE(debug.Contains("SetAmbientLight: light 8 out of range"));
    // The refused count of 9 was not stored; the pass count is still the default 1.
    EXPECT_EQ(r.State().passCount, 1);

    // The last valid indices are accepted.
    EXPECT_EQ(r.SetAmbientLight(7, 0.5f, 0.25f, 1), 0);
    EXPECT_EQ(r.State().lights[7].kind, LightAmbient);
    EXPECT_EQ(r.State().lights[7].green, 0.25f);
    EXPECT_EQ(r.SetStageTexture(3, 7, 1), 0);
    EXPECT_EQ(r.SetPassCount(8), 0);
}

TEST(j4Renderer, HardwareModesDrawTheCallersArrays)
{
    RecordingRenderer r;
    const Vector3D positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector4D colors[3] = {};
    const uint32_t indices[3] = {0, 1, 2};
    r.SetPositions(positions, 3);
    r.SetColors(colors);
    r.SetIndices(indices, 3);
    r.ClearCalls();
    r.DrawIndexedMesh(PrimitiveTriangleList);
    // A draw prepares the vertices first and then applies the arrays, and these nested calls are
    // logged after the draw that made them.
    EXPECT_EQ(r.Ops(), (std::vector<std::string>{"DrawIndexedMesh", "PrepareVertices", "ApplyVertexArrays"}));
    // Compares pointers, not contents: in these modes the caller's arrays are used in place, so
    // they must stay alive until the draw is done.
    EXPECT_EQ(r.State().drawPositions, positions);
    EXPECT_EQ(r.State().drawColors, colors);
    EXPECT_EQ(r.State().drawIndices, indices);
    EXPECT_EQ(r.State().drawVertexCount, 3);

    // Nothing changed: the arrays are not applied again.
    r.ClearCalls();
    r.DrawIndexedMesh(PrimitiveTriangleList);
    EXPECT_EQ(r.Count("ApplyVertexArrays"), 0u);
}

TEST(j4Renderer, SoftwarePathTransformsLightsAndProjectsIntoTheViewport)
{
    RecordingRenderer r(200, 100);
    r.SetTransformMode(ModeSoftware);
    r.SetLightingMode(ModeSoftware);
    // With 90 degrees both ways the view reaches as far sideways as it does forwards, so at
    // distance 10 its half size is 10.
    r.SetPerspective(90, 90, 1, 100);
    const Matrix4D camera = Translation(0, 0, 10);  // eye at z = 10, looking down -z
    r.SetCameraMatrix(&camera);
    r.SetMaterial(Vector4D::One, {1, 1, 1, 1}, Vector4D::One, Vector4D::Zero, 0, 0, 1, 0, 0, 1, false, false, false,
                  false, false);
    r.SetAmbientLight(0, 0.25f, 0.25f, 0.25f);
    r.SetDirectionalLight(1, 0.5f, 0.5f, 0.5f, 0, 0, -1, 1);
    // Lights 0 and 1 stay on; everything from index 2 is switched off.
    r.DisableLightsFrom(2);

    const Vector3D positions[2] = {{0, 0, 0}, {1, 1, 0}};
    // The first normal has length 2 on purpose: without normalising, the directional light would
    // count double.
    const Vector3D normals[2] = {{0, 0, 2}, {0, 0, -1}};  // facing the light, facing away
    const Vector4D colors[2] = {{0.1f, 0.1f, 0.1f, 0.5f}, {0, 0, 0, 1}};
    r.SetPositions(positions, 2);
    r.SetNormals(normals);
    r.SetColors(colors);
    // Runs the whole software path without drawing; the draw arrays then hold window positions and
    // lit colours.
    ASSERT_TRUE(r.PrepareVertices());

    const j4RendererState& s = r.State();
    ASSERT_EQ(s.drawVertexCount, 2);
    // The origin is 10 in front of the eye: the viewport's centre.
    EXPECT_NEAR(s.drawPositions[0].x, 100.0f, 1e-3);
    EXPECT_NEAR(s.drawPositions[0].y, 50.0f, 1e-3);
    // (1, 1) at distance 10 with a 90-degree view: 0.1 of the half sizes, y down.
    EXPECT_NEAR(s.drawPositions[1].x, 110.0f, 1e-3);
    EXPECT_NEAR(s.drawPositions[1].y, 45.0f, 1e-3);
    EXPECT_NEAR(s.drawNormals[0].z, 1.0f, 1e-6);  // normalised
    // Base colour + ambient + the directional light on the facing normal only.
    EXPECT_NEAR(s.drawColors[0].x, 0.1f + 0.25f + 0.5f, 1e-5);
    // Lighting adds to the colour only; alpha is the vertex's own 0.5.
    EXPECT_NEAR(s.drawColors[0].w, 0.5f, 1e-6);
    // The light behind the surface counts as zero rather than as -0.5, which leaves just the
    // ambient 0.25.
    EXPECT_NEAR(s.drawColors[1].x, 0.25f, 1e-5);
}

TEST(j4Renderer, WorkBuffersRefuseMoreVerticesThanTheyHold)
{
    RecordingRenderer r;
    // The first number is the vertex capacity: 4 vertices fit and 5 do not.
    r.AllocateWorkBuffers(4, 8);
    // Transforming in software needs room for the results, which is why the capacity matters here.
    r.SetTransformMode(ModeSoftware);
    std::vector<Vector3D> positions(5, Vector3D{1, 2, 3});
    r.SetPositions(positions.data(), 5);
    testkit::DebugCapture debug;
    r.PrepareVertices();
    // A mesh that does not fit is dropped whole rather than cut to 4 vertices.
    EXPECT_EQ(r.State().drawVertexCount, 0);
    EXPECT_TRUE(debug.Contains("5 vertices exceed the work buffers"));

    r.SetPositions(positions.data(), 4);
    r.PrepareVertices();
    EXPECT_EQ(r.State().drawVertexCount, 4);

    // The same limit holds with the occluder on, and the count of 4 from the previous mesh must
    // not survive the refusal.
    r.SetOccluder(true);
    r.SetPositions(positions.data(), 5);
    r.PrepareVertices();
    EXPECT_EQ(r.State().drawVertexCount, 0);
}

TEST(j4Renderer, OccluderPassColoursVerticesByDepth)
{
    RecordingRenderer r;
    // The far distance of 50 is the divisor for the depth colours checked below.
    r.SetPerspective(60, 60, 1, 50);
    const Matrix4D camera = Translation(0, 0, 10);
    r.SetCameraMatrix(&camera);
    r.SetOccluder(true);
    const Vector3D positions[2] = {{0, 0, 0}, {3, 0, -15}};
    // No colours are supplied, since the occluder pass makes its own.
    r.SetPositions(positions, 2);
    ASSERT_TRUE(r.PrepareVertices());
    const j4RendererState& s = r.State();
    // The camera stands at z = 10, so -15 becomes -25. Positions stay in eye space here instead of
    // being projected into the viewport.
    EXPECT_NEAR(s.drawPositions[1].z, -25.0f, 1e-5);  // eye space
    EXPECT_NEAR(s.drawColors[0].z, 0.2f, 1e-6);       // -10 / -50
    // -25 / -50 = 0.5. Depth goes into the third component, while the first and the last are 1.
    EXPECT_NEAR(s.drawColors[1].z, 0.5f, 1e-6);
    EXPECT_EQ(s.drawColors[1].x, 1.0f);
    EXPECT_EQ(s.drawColors[1].w, 1.0f);
}

TEST(j4Renderer, DrawBoxDrawsOnlyAProperBoxInRange)
{
    struct Case {
        Vector3D min, max;
        bool drawn;
    };
    // Each corner may reach 1000 in either direction, that value included, and max must exceed min
    // on each axis. A NaN has to be refused too, although it compares false with everything.
    const Case cases[] = {
        {{-1, -2, -3}, {1, 2, 3}, true},
        {{-1000, -1000, -1000}, {1000, 1000, 1000}, true},
        {{0, 0, 0}, {0, 1, 1}, false},  // empty on x
        {{0, 2, 0}, {1, 1, 1}, false},  // inverted on y
        {{0, 0, 0}, {1, 1, 1001}, false},
        {{-1001, 0, 0}, {1, 1, 1}, false},
        {{0, 0, 0}, {1, NAN, 1}, false},
    };
    for (const Case& c : cases) {
        RecordingRenderer r;
        const Matrix4D m = Translation(4, 5, 6);
        r.ClearCalls();
        // The result is 0 whether or not the box is drawn, so a caller cannot learn from it that
        // the box was skipped.
        EXPECT_EQ(r.DrawBox(&c.min, &c.max, &m), 0);
        EXPECT_EQ(r.Count("DrawIndexedMesh"), c.drawn ? 1u : 0u) << c.min.x << " " << c.max.y;
        if (!c.drawn) {
            // The one call left is DrawBox itself: a refused box must not push a matrix or touch
            // other state.
            EXPECT_EQ(r.Calls().size(), 1u);
            continue;
        }
        EXPECT_EQ(r.Last("DrawIndexedMesh")->args, std::vector<double>{PrimitiveTriangleList});
        // Six faces of two triangles make 36 indices over the 8 shared corners.
        EXPECT_EQ(r.State().drawIndexCount, 36);
        EXPECT_EQ(r.State().drawVertexCount, 8);
        // The matrix is recorded element by element, so argument 12 is its x offset of 4.
        EXPECT_EQ(r.Last("PushModelMatrix")->args[12], 4.0);
        EXPECT_EQ(r.Count("PopModelMatrix"), 1u);
        // DrawBox returns with depth writing off, so a caller that needs it must switch it on
        // again.
        EXPECT_FALSE(r.State().depthWrite);
        // Every triangle faces outwards: its normal points away from the centre.
        const Vector3D* p = r.State().drawPositions;
        const uint32_t* idx = r.State().drawIndices;
        const Vector3D centre = Vector3D::Scale(Vector3D::Add(c.min, c.max), 0.5f);
        for (int t = 0; t < 12; ++t) {
            const Vector3D a = p[idx[3 * t]], b = p[idx[3 * t + 1]], d = p[idx[3 * t + 2]];
            // The cross product of two edges follows the winding, so swapping two indices of a
            // triangle would flip its sign.
            const Vector3D n = Vector3D::Cross(Vector3D::Subtract(b, a), Vector3D::Subtract(d, a));
            // The centre lies inside the box, so any corner of a face will do for the outward
            // direction. A triangle without area gives 0 and fails too.
            EXPECT_GT(Vector3D::Dot(n, Vector3D::Subtract(a, centre)), 0.0f) << "triangle " << t;
        }
    }
}

TEST(j4Renderer, DrawBoxOnAFullStackKeepsTheCallersMatrix)
{
    RecordingRenderer r;
    for (int i = 1; i <= 15; ++i) {
        const Matrix4D m = Translation(static_cast<float>(i), 0, 0);
        r.PushModelMatrix(&m);
    }
    const Vector3D lo{0, 0, 0}, hi{1, 1, 1};
    // The stack is full, so the box's own push is refused. A pop without a matching push would
    // take off the caller's matrix, leaving depth 14 and an x of 14.
    r.DrawBox(&lo, &hi, &Matrix4D::Identity);
    EXPECT_EQ(r.State().modelDepth, 15);
    EXPECT_EQ(r.State().modelMatrix.m[12], 15.0f);
}

TEST(j4Renderer, StageTextureMatricesMultiplyOnTheirSide)
{
    RecordingRenderer r;
    const Matrix4D scale = Matrix4D::MakeScale(2, 2, 2);
    const Matrix4D move = Translation(1, 0, 0);
    r.SetStageTextureMatrix(&move, 1, 1);
    r.PreMultiplyStageTextureMatrix(&scale, 1, 1);  // scale * move: the move is scaled
    // The offset of 1 is doubled, because the scale is applied after the move.
    EXPECT_EQ(r.State().passes[1].stages[1].textureMatrix.m[12], 2.0f);
    // Set again because the previous multiplication replaced the stored matrix.
    r.SetStageTextureMatrix(&move, 1, 1);
    r.PostMultiplyStageTextureMatrix(&scale, 1, 1);  // move * scale
    EXPECT_EQ(r.State().passes[1].stages[1].textureMatrix.m[12], 1.0f);
    // The offset of 1 alone would also fit a multiplication that did nothing; the 2 here shows
    // that the scale was applied.
    EXPECT_EQ(r.State().passes[1].stages[1].textureMatrix.m[0], 2.0f);
}

}  // namespace
