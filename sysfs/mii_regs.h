// The PHY registers the port files read and change: the clause-22 control,
// status and negotiation registers, and the fibre PHY's own status register.
#pragma once

#include "platform/types.h"

namespace zorv {
namespace mii {

constexpr u32 kBmcr = 0;         // control
constexpr u32 kBmsr = 1;         // status
constexpr u32 kAdvertise = 4;    // local advertisement
constexpr u32 kLpa = 5;          // link partner ability
constexpr u32 kCtrl1000 = 9;     // 1000BASE-T control
constexpr u32 kStat1000 = 10;    // 1000BASE-T status
constexpr u32 kFiberStatus = 17; // fibre PHY: resolved speed, duplex, link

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
constexpr u32 kFiberSpeedShift = 14;  // bits 15..14
constexpr u32 kFiberSpeedCode100 = 1;
constexpr u32 kFiberSpeedCode1000 = 2;
constexpr u32 kFiberFullDuplex = 0x2000;
constexpr u32 kFiberLinkUp = 0x0400;

}  // namespace mii
}  // namespace zorv
