#include "engine/render/j4GLDevice.h"

#include <gtest/gtest.h>

#include "testkit/HeadlessGL.h"
#include "testkit/MessageBoxRecorder.h"

namespace {

// Mesa offers two texture units with combine; the GL layer supplies register
// combiners, vertex array range and fences over what Mesa has, so the card
// is a "GeForce".
TEST(j4GLDeviceHeadless, MesaWithTheSuppliedExtensionsIsAGeForce)
{
    testkit::HeadlessSurface headless;  // selects the headless back-end
    testkit::MessageBoxRecorder boxes;
    RendererCapabilities = 0;
    std::string name;
    {
        j4GLDevice device;
        ASSERT_TRUE(device.Init(0, name));
        EXPECT_EQ(name, "GeForce");
        EXPECT_EQ(RendererCapabilities, 0x16u);
        EXPECT_TRUE(device.IsExtensionSupported("GL_NV_register_combiners"));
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
