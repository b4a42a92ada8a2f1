/*
 * Checks the port permission map and the install and remove cycle of GW32PortAccess. The map test
 * needs no ports: it works out the expected bytes by hand and compares them. The other two create
 * SimulatedPorts before the access object, because the constructor already tries to obtain access.
 */
#include "framework/win32/GW32PortAccess.h"

#include <gtest/gtest.h>

#include "testkit/DebugCapture.h"
#include "testkit/SimulatedPorts.h"

namespace {

TEST(GW32PortAccess, PermissionMapGrantsExactlyTheThreeRegistersOfEachBase)
{
    const plat::PortPermissionMap map = GW32PortAccess::BuildPermissionMap(GW32PortAccess::kCandidateBases);
    ASSERT_EQ(map.size(), 128u);
    // 0x378 and 0x278 start a byte (bits 0-2 clear); 0x3BC is bit 4 of its byte.
    for (size_t i = 0; i < map.size(); ++i) {
        // A clear bit grants its port. 0x378 / 8 is byte 111 and 0x278 / 8 is byte 79, where clear
        // bits 0-2 give 0xF8; 0x3BC / 8 is byte 119, where clear bits 4-6 give 0x8F.
        const uint8_t expected = i == 0x378 / 8 || i == 0x278 / 8 ? 0xF8 : i == 0x3BC / 8 ? 0x8F : 0xFF;
        EXPECT_EQ(map[i], expected) << "byte " << i;
    }
    for (uint16_t port : {0x377, 0x378, 0x37A, 0x37B, 0x3F8, 0x3BB, 0x3BC, 0x3BE, 0x3BF}) {
        const bool granted = (port >= 0x378 && port <= 0x37A) || (port >= 0x3BC && port <= 0x3BE);
        EXPECT_EQ(plat::PortGranted(map, port), granted) << std::hex << port;
    }
    // A base at the top of the map does not run past its end.
    const uint16_t top[] = {0x3FE};
    // 0x3FE is bit 6 of byte 127, so bits 6 and 7 are cleared; the third register, 0x400, would
    // fall into byte 128, which the map does not have.
    EXPECT_EQ(GW32PortAccess::BuildPermissionMap(top)[127], 0x3F);
}

TEST(GW32PortAccess, InstallingObtainsAccessAndRemovingGivesItBack)
{
    testkit::SimulatedPorts ports(0x378);
    {
        GW32PortAccess access;
        EXPECT_TRUE(access.IsAllowed());
        EXPECT_EQ(ports.Live(), 1);
        EXPECT_EQ(ports.LastMap(), GW32PortAccess::BuildPermissionMap(GW32PortAccess::kCandidateBases));
        access.Out(0x378, 0x00);
        EXPECT_TRUE(ports.Pad().WasWritten(0x378));

        access.RemoveUserPortDriver();
        EXPECT_FALSE(access.IsAllowed());
        EXPECT_EQ(ports.Live(), 0);
        EXPECT_TRUE(access.InstallUserPortDriver());
        EXPECT_EQ(ports.Live(), 1);
    }
    // This second grant is given back by the destructor, since nothing in the scope removes it.
    EXPECT_EQ(ports.Live(), 0);
}

TEST(GW32PortAccess, WithoutAccessWritesVanishAndReadsGiveAllOnes)
{
    testkit::SimulatedPorts ports(0x378);
    // Must come before the access object is constructed, which is when access is asked for.
    ports.Refuse(true);
    testkit::DebugCapture debug;
    GW32PortAccess access;
    EXPECT_FALSE(access.IsAllowed());
    EXPECT_TRUE(debug.Contains("no port access"));
    ports.Pad().Plug(plat::PadSimulator::kDigital);
    access.Out(0x378, 0x00);
    EXPECT_FALSE(ports.Pad().WasWritten(0x378));
    EXPECT_EQ(access.In(0x379), 0xFF);
}

}  // namespace
