// The NVIDIA extensions the GL layer supplies on Mesa: their names in the
// extension string, fences over sync objects and the vertex array range
// over ordinary memory. (Register combiners: GLCombiners.gl.cpp.)
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/gl.h"
#include "testkit/DebugCapture.h"
#include "testkit/HeadlessGL.h"

namespace {

using plat::gl;
using testkit::PixelNear;
using testkit::ReadPixel;

TEST(SuppliedExtensions, MesaGetsTheThreeNvidiaExtensionsByName)
{
    EXPECT_EQ(plat::GLSuppliedExtensions(), "");  // no context
    testkit::HeadlessContext context;
    ASSERT_TRUE(context.Ok());
    EXPECT_EQ(plat::GLSuppliedExtensions(), "GL_NV_register_combiners GL_NV_vertex_array_range GL_NV_fence");
    for (const char* name : {"GL_NV_register_combiners", "GL_NV_vertex_array_range", "GL_NV_fence",
                             "GL_ARB_multitexture", "GL_ARB_texture_compression", "GL_EXT_texture_env_combine"})
        EXPECT_TRUE(plat::CurrentContextHasExtension(name)) << name;
    EXPECT_EQ(plat::CombinerProgramCount(), 0u);
}

TEST(SuppliedExtensions, FencesFinishAndTest)
{
    testkit::HeadlessContext context;
    ASSERT_TRUE(context.Ok());
    GLuint fences[2] = {};
    gl.GenFencesNV(2, fences);
    EXPECT_NE(fences[0], 0u);
    EXPECT_NE(fences[1], 0u);
    EXPECT_NE(fences[0], fences[1]);
    EXPECT_EQ(gl.TestFenceNV(fences[0]), GL_TRUE);  // never set: nothing to wait for

    gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.SetFenceNV(fences[0], GL_ALL_COMPLETED_NV);
    gl.FinishFenceNV(fences[0]);
    EXPECT_EQ(gl.TestFenceNV(fences[0]), GL_TRUE);
    gl.SetFenceNV(fences[0], GL_ALL_COMPLETED_NV);  // set again: a new sync replaces the old
    gl.FinishFenceNV(fences[0]);
    EXPECT_EQ(gl.TestFenceNV(fences[0]), GL_TRUE);

    testkit::DebugCapture debug;
    gl.SetFenceNV(fences[1], GL_FENCE_STATUS_NV);
    EXPECT_TRUE(debug.Contains("glSetFenceNV: condition"));
    gl.DeleteFencesNV(2, fences);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SuppliedExtensions, VertexArrayRangeIsOrdinaryMemoryTheDriverDrawsFrom)
{
    EXPECT_EQ(plat::AllocateMemoryNV(0, 0, 0, 0.5f), nullptr);
    testkit::HeadlessContext context(8, 8);
    ASSERT_TRUE(context.Ok());
    constexpr GLsizei kSize = 0x1000000;
    void* memory = plat::AllocateMemoryNV(kSize, 0.0f, 0.0f, 0.5f);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 64, 0u);

    gl.VertexArrayRangeNV(kSize, memory);
    gl.EnableClientState(GL_VERTEX_ARRAY_RANGE_NV);
    EXPECT_TRUE(gl.IsEnabled(GL_VERTEX_ARRAY_RANGE_NV));
    // A quad whose positions live in the range, drawn in a flat colour.
    const float positions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    std::memcpy(memory, positions, sizeof positions);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, 0, memory);
    gl.Color4f(1.0f, 0.5f, 0.0f, 1.0f);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.FlushVertexArrayRangeNV();
    EXPECT_TRUE(PixelNear(ReadPixel(4, 4), {255, 128, 0, 255}));
    gl.DisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
    EXPECT_FALSE(gl.IsEnabled(GL_VERTEX_ARRAY_RANGE_NV));
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    gl.DisableClientState(GL_VERTEX_ARRAY);
    plat::FreeMemoryNV(memory);
}

}  // namespace
