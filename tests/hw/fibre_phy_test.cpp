// SPDX-License-Identifier: LicenseRef-Proprietary
// The fibre PHY model behind the SFP cage: when it sees a link and what its
// status register then reports.
#include <gtest/gtest.h>

#include <string>

#include "hw/fibre_phy.h"
#include "hw/sfp_cage.h"

namespace {

using namespace hw;

// Checks that the fibre PHY derives its link from the cage behind it and from its own registers.
// Each table row sets up one combination of module, fibre, rate, mode and power, and the
// parameterized test replays it on a fresh cage and PHY. A separate test overrides the status
// register by injection.
struct FibreLink {
    const char *name;
    bool seated;
    bool fibre;
    u8 rate;
    u16 mode;
    bool powered_down;
    u16 status;  // register 17
};

// Only the first three rows link up; each later row spoils a single condition.
const FibreLink kFibreLinks[] = {
    {"gigabit_up", true, true, kSfpRate1G, kFibreMode1000, false, 0x8000 | 0x2000 | 0x0400},
    {"fast_up", true, true, kSfpRate100M, kFibreMode100, false, 0x4000 | 0x2000 | 0x0400},
    {"rate_zero_is_gigabit", true, true, 0, kFibreMode1000, false, 0x8000 | 0x2000 | 0x0400},
    {"gigabit_module_fast_mode", true, true, kSfpRate1G, kFibreMode100, false, 0},
    {"fast_module_gigabit_mode", true, true, kSfpRate100M, kFibreMode1000, false, 0},
    {"no_fibre", true, false, kSfpRate1G, kFibreMode1000, false, 0},
    {"empty_cage", false, true, kSfpRate1G, kFibreMode1000, false, 0},
    {"powered_down", true, true, kSfpRate1G, kFibreMode1000, true, 0},
    {"unprogrammed_mode", true, true, kSfpRate1G, 0, false, 0},
};

// GoogleTest picks this up to print a failing case by name instead of as raw bytes.
void PrintTo(const FibreLink &c, std::ostream *os) { *os << c.name; }

class FibreModel : public ::testing::TestWithParam<FibreLink> {};

TEST_P(FibreModel, LinkNeedsModuleFibreMatchingModeAndPower) {
    const FibreLink &c = GetParam();
    SfpCage cage;
    cage.power_on();
    FibrePhy phy;
    phy.attach(&cage);
    phy.power_on();
    if (c.seated) {
        SfpModuleFields f;
        f.nominal_rate = c.rate;
        cage.insert(f);
    }
    cage.connect_fibre(c.fibre);
    // The upper bits are filler: the mode must be matched without them, yet the whole word must
    // read back.
    phy.write(kFibreModeReg, static_cast<u16>(0xABC0 | c.mode));
    phy.write(kMiiBmcr, static_cast<u16>(0x0140 | (c.powered_down ? kBmcrPowerDown : 0)));
    EXPECT_EQ(phy.read(kFibreStatus), c.status);
    // Both registers must agree on the link; a zero status stands for none.
    EXPECT_EQ((phy.read(kMiiBmsr) & kBmsrLinkUp) != 0, c.status != 0);
    EXPECT_EQ(phy.read(kFibreModeReg), 0xABC0 | c.mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, FibreModel, ::testing::ValuesIn(kFibreLinks),
                         [](const ::testing::TestParamInfo<FibreLink> &i) {
                             // Becomes part of the test name, so it must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(i.param.name);
                         });

TEST(FibreModel, InjectedStatusReadsVerbatimUntilCleared) {
    SfpCage cage;
    cage.power_on();
    FibrePhy phy;
    phy.attach(&cage);
    phy.power_on();
    // The cage is empty, so this value can only come from the injection.
    phy.inject_status(0xC400);
    EXPECT_EQ(phy.read(kFibreStatus), 0xC400);
    phy.write(kFibreStatus, 0);  // read-only
    EXPECT_EQ(phy.read(kFibreStatus), 0xC400);
    phy.clear_injected_status();
    EXPECT_EQ(phy.read(kFibreStatus), 0);
}

}  // namespace
