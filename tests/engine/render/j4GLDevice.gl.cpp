#include "engine/render/j4GLDevice.h"

#include <gtest/gtest.h>

#include "testkit/HeadlessGL.h"
#include "testkit/MessageBoxRecorder.h"

namespace {

// Mesa offers two texture units with combine but no register combiners.
TEST(j4GLDeviceHeadless, MesaIsATwoTexelCard)
{
    testkit::HeadlessSurface headless;  // selects the headless back-end
    testkit::MessageBoxRecorder boxes;
    RendererCapabilities = 0;
    std::string name;
    {
        j4GLDevice device;
        ASSERT_TRUE(device.Init(0, name));
        EXPECT_EQ(name, "TNT");
        EXPECT_EQ(RendererCapabilities, 0x2u);
        EXPECT_FALSE(device.Vendor().empty());
        EXPECT_FALSE(device.RendererName().empty());
        EXPECT_TRUE(device.IsExtensionSupported("GL_ARB_multitexture"));
        EXPECT_FALSE(device.IsExtensionSupported("GL_ARB_multi"));
        EXPECT_EQ(device.CardClassNames(), (std::vector<std::string>{"Generic", "TNT", "GeForce"}));
        EXPECT_NE(plat::CurrentContext(), plat::GLContext::None);  // the probe's, until the device goes
    }
    EXPECT_EQ(plat::CurrentContext(), plat::GLContext::None);
    EXPECT_TRUE(boxes.Boxes().empty());
    RendererCapabilities = 0;
}

}  // namespace
