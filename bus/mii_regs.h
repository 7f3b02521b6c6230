// SPDX-License-Identifier: LicenseRef-Proprietary
// The PHY registers the module reads and changes: the clause-22 control,
// status and negotiation registers, and the fibre PHY's own status and mode
// registers.
#pragma once

#include "platform/types.h"

namespace zorv {
namespace mii {

constexpr u32 kBmcr = 0;  // control
constexpr u32 kBmsr = 1;  // status
constexpr u32 kAdvertise = 4;  // local advertisement
constexpr u32 kLpa = 5;  // link partner ability
constexpr u32 kCtrl1000 = 9;  // 1000BASE-T control
constexpr u32 kStat1000 = 10;  // 1000BASE-T status
constexpr u32 kFibreStatus = 17;  // fibre PHY: resolved speed, duplex, link
constexpr u32 kFibreModeReg = 31;  // fibre PHY: mode

// Register 0.
constexpr u32 kBmcrSpeedLsb = 0x2000;  // alone: 100 Mb/s
constexpr u32 kBmcrAnEnable = 0x1000;
constexpr u32 kBmcrPowerDown = 0x0800;
constexpr u32 kBmcrFullDuplex = 0x0100;
constexpr u32 kBmcrSpeedMsb = 0x0040;  // alone: 1000 Mb/s; wins over the LSB

// Register 1.
constexpr u32 kBmsrAnComplete = 0x0020;
constexpr u32 kBmsrLinkUp = 0x0004;

// Registers 4 and 5 share their bit positions.
constexpr u32 kAdv100Full = 0x0100;
constexpr u32 kAdv100Half = 0x0080;
constexpr u32 kAdv10Full = 0x0040;

// Register 9.
constexpr u32 kCtrl1000Full = 0x0200;
constexpr u32 kCtrl1000Half = 0x0100;

// Register 10.
constexpr u32 kStat1000PartnerFull = 0x0800;
constexpr u32 kStat1000PartnerHalf = 0x0400;

// Register 17.
constexpr u32 kFibreSpeedShift = 14;  // bits 15..14
constexpr u32 kFibreSpeedCode100 = 1;
constexpr u32 kFibreSpeedCode1000 = 2;
constexpr u32 kFibreFullDuplex = 0x2000;
constexpr u32 kFibreLinkUp = 0x0400;

// Register 31: its low four bits select the fibre mode and, read back,
// record the mode last set. A mode change keeps the upper twelve bits.
constexpr u32 kFibreModeMask = 0x000F;
constexpr u32 kFibreModeKeep = 0xFFF0;
constexpr u32 kFibreMode1000 = 0x2;
constexpr u32 kFibreMode100 = 0x6;

}  // namespace mii
}  // namespace zorv
