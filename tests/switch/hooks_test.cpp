// SPDX-License-Identifier: LicenseRef-Proprietary
// The two hooks the Ethernet driver calls: which ports are switched, and
// switch0's VLAN id.
#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;

class Hooks : public SwitchSim {};

TEST_F(Hooks, InstalledWhileLoadedAndFollowTheMask) {
    sim_.reset(new sim::Sim(board(Variant::K71)));
    EXPECT_FALSE(sim().hooks_installed());
    ASSERT_EQ(0, sim().load());
    ASSERT_TRUE(sim().hooks_installed());
    EXPECT_EQ(4094, sim().call_get_switch0_pvid());
    for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(0, sim().call_is_switch0_member(p)) << p;

    write(kSwitchedPorts, "38");  // ports 1, 2 and 5
    for (unsigned p = 0; p < 8; ++p)
        EXPECT_EQ(p == 1 || p == 2 || p == 5 ? 1 : 0, sim().call_is_switch0_member(p)) << p;
    EXPECT_EQ(4094, sim().call_get_switch0_pvid());

    write(kSwitchedPorts, "0");
    for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(0, sim().call_is_switch0_member(p)) << p;

    ASSERT_EQ(0, sim().unload());
    EXPECT_FALSE(sim().hooks_installed());
}

TEST_F(Hooks, AnyPortNumberHasAnAnswer) {
    // The port wraps at 32, as the target's shift does; the driver passes
    // an int, so negative numbers arrive as large unsigned ones.
    struct Case {
        int port;
        int member;
    } const cases[] = {
        {31, 0},        {32, 0},      {33, 1},  {34, 1},        {38, 0},
        {-1, 0},        {-31, 1},     {-30, 1}, {INT32_MIN, 0}, {INT32_MIN + 1, 1},
        {INT32_MAX, 0}, {1000001, 1},
    };
    start(Variant::K70);
    write(kSwitchedPorts, "6");
    for (const auto &c : cases)
        EXPECT_EQ(c.member, sim().call_is_switch0_member(static_cast<unsigned>(c.port))) << c.port;
}

}  // namespace
}  // namespace switch_test
