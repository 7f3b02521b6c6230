// SPDX-License-Identifier: LicenseRef-Proprietary
// The fibre PHY behind the SFP cage (MDIO address 7).
//
// Register 0 is the clause-22 control register, register 1 carries the link
// bit of the basic status, register 17 is the chip's own status (speed code,
// duplex, link) and the low four bits of register 31 select the fibre mode.
// The link comes up only when a module is seated, a fibre is plugged into
// it, the selected mode matches the module's rate (rate byte 1: a 100 Mb/s
// module, any other: 1000 Mb/s) and the PHY is not powered down.
#pragma once

#include "hw/copper_phy.h"
#include "hw/forced_reads.h"
#include "hw/sfp_cage.h"
#include "hw/types.h"

namespace hw {

constexpr u32 kFibreStatus = 17;
constexpr u32 kFibreModeReg = 31;

// Register 17.
constexpr u16 kFibreStatusSpeedShift = 14;  // bits 15..14
constexpr u16 kFibreSpeedCode10 = 0;
constexpr u16 kFibreSpeedCode100 = 1;
constexpr u16 kFibreSpeedCode1000 = 2;
constexpr u16 kFibreStatusFullDuplex = 1u << 13;
constexpr u16 kFibreStatusLink = 1u << 10;

// Register 31, low four bits.
constexpr u16 kFibreModeMask = 0x000F;
constexpr u16 kFibreMode1000 = 2;
constexpr u16 kFibreMode100 = 6;

class FibrePhy {
public:
    // The cage the PHY's optics sit behind; without one there is no link.
    void attach(const SfpCage *cage) { cage_ = cage; }
    void power_on();
    u16 read(u32 reg) const;
    void write(u32 reg, u16 value);

    bool link_up() const;

    // Fault injection: a register reads `value` verbatim (for values the
    // chip does not produce) until released; power-on releases them all.
    void force_read(u32 reg, u16 value) { forced_.force(reg, value); }
    void release_forced_reads() { forced_.clear(); }
    // Register 17 alone.
    void inject_status(u16 value) { forced_.force(kFibreStatus, value); }
    void clear_injected_status() { forced_.release(kFibreStatus); }

private:
    u16 status() const;

    const SfpCage *cage_;  // set by attach(); the board does it before power_on()
    u16 regs_[kMiiRegs];
    ForcedReads forced_;
};

}  // namespace hw
