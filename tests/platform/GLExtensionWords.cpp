#include <gtest/gtest.h>

#include "platform/gl.h"

namespace {

TEST(HasExtensionWord, MatchesWholeWordsOnly)
{
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture GL_EXT_texture_env_combine", "GL_ARB_multitexture", true},
        {"GL_ARB_multitexture GL_EXT_texture_env_combine", "GL_EXT_texture_env_combine", true},
        {"GL_ARB_multitexture GL_EXT_texture_env_combine ", "GL_EXT_texture_env_combine", true},
        // A longer name that begins or ends with the wanted one is another extension.
        {"GL_NV_fence_extended GL_ARB_multitexture", "GL_NV_fence", false},
        {"GL_XNV_fence", "GL_NV_fence", false},
        // The wanted word after a longer one that contains it.
        {"GL_NV_fence_extended GL_NV_fence", "GL_NV_fence", true},
        {"", "GL_NV_fence", false},
        {"GL_NV_fence", "", false},
        {"GL_NV_fence GL_NV_register_combiners", "GL_NV_fence GL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::HasExtensionWord(c.list, c.name), c.found) << '"' << c.list << "\" / " << c.name;
}

}  // namespace
