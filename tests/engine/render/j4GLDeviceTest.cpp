/*
 * Checks how a string of OpenGL extension names becomes a card class and a capability word, and
 * how the class name then selects a renderer. ChooseCardClass gets its lists directly, so no test
 * here calls Init on a device. RendererCapabilities is a global that outlives each device, so the
 * tests that read it set it first and put it back to 0 afterwards.
 */
#include "engine/render/j4GLDevice.h"

#include <gtest/gtest.h>

#include "engine/render/j4RendererFactory.h"

namespace {

TEST(j4GLDevice, CardClassesByExtensionWords)
{
    const std::string tnt = "GL_ARB_multitexture GL_EXT_texture_env_combine";
    const std::string geforce =
        tnt + " GL_ARB_texture_compression GL_NV_vertex_array_range GL_NV_fence GL_NV_register_combiners";
    struct Case {
        const char* name;
        std::string extensions;
        const char* cardClass;
        uint32_t capabilities;
    };
    const Case cases[] = {
        {"plain 1.1", "GL_EXT_abgr GL_EXT_bgra", "Generic", 0x0},
        {"two units with combine", tnt, "TNT", 0x2},
        {"TNT without a fence", tnt + " GL_NV_register_combiners GL_ARB_texture_compression", "TNT", 0x2},
        {"everything", geforce, "GeForce", 0x16},
        {"GeForce list without combine",
         "GL_ARB_multitexture GL_ARB_texture_compression GL_NV_vertex_array_range GL_NV_fence "
         "GL_NV_register_combiners",
         "Generic", 0x0},
        // A longer name that starts with a required one is another extension.
        {"only a longer name", "GL_ARB_multitexture GL_EXT_texture_env_combine_plus", "Generic", 0x0},
        {"GeForce with a longer fence", tnt + " GL_ARB_texture_compression GL_NV_vertex_array_range "
                                              "GL_NV_fence2 GL_NV_register_combiners",
         "TNT", 0x2},
    };
    for (const Case& c : cases) {
        // A Generic result leaves this word as it was, so it has to be cleared for every row:
        // after "everything" the next row would otherwise still read 0x16 where it expects 0x0.
        RendererCapabilities = 0;
        j4GLDevice device;
        std::string name;
        device.ChooseCardClass(c.extensions, name);
        EXPECT_EQ(name, c.cardClass) << c.name;
        EXPECT_EQ(RendererCapabilities, c.capabilities) << c.name;
    }
    RendererCapabilities = 0;
}

TEST(j4GLDevice, GenericDetectionLeavesTheCapabilityWordAlone)
{
    RendererCapabilities = 0x8;
    j4GLDevice device;
    std::string name;
    device.ChooseCardClass("", name);
    EXPECT_EQ(name, "Generic");
    EXPECT_EQ(RendererCapabilities, 0x8u);
    RendererCapabilities = 0;
}

TEST(CreateRenderer, EveryCardClassByName)
{
    struct Case {
        const char* cardClass;
        const char* rendererName;
    };
    const Case cases[] = {{"Generic", "HW OpenGL"}, {"TNT", "TwinTexels"}, {"GeForce", "GeForce"}};
    for (const Case& c : cases) {
        const auto renderer = CreateRenderer(c.cardClass);
        ASSERT_NE(renderer, nullptr) << c.cardClass;
        EXPECT_STREQ(renderer->GetName(), c.rendererName);
    }
    // The name must match in full and in case: "generic" and "TNT " with its trailing space both
    // give null.
    for (const char* unknown : {"", "generic", "Voodoo", "TNT "})
        EXPECT_EQ(CreateRenderer(unknown), nullptr) << '"' << unknown << '"';
    EXPECT_EQ(CreateRenderer(nullptr), nullptr);

    // The first renderer is still held while the second is made, so different addresses prove two
    // separate objects; a freed block could have been reused.
    const auto first = CreateRenderer("TNT");
    const auto second = CreateRenderer("TNT");
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(j4RendererFactory::Size(), 3u);
}

}  // namespace
