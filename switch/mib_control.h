// The switch's MIB counter control register, and the restart that clears
// every port's counters and starts them again. The statistics pass and a
// change of the switched ports both end with it, so each report covers only
// the traffic since the previous restart.
#pragma once

#include "platform/types.h"
#include "switch/switch_bus.h"

namespace zorv {

constexpr u32 kMibCtrl = 0x4FE0;
constexpr u32 kMibCtrlFlush = 0;            // clears the counters and stops them
constexpr u32 kMibCtrlEnable = 1u << 31;    // counting on
constexpr u32 kMibCtrlOctetSelect = 0xFu << 4;  // octet counters on, bits 4-7
constexpr u32 kMibCtrlActivate = kMibCtrlEnable | kMibCtrlOctetSelect;  // 0x800000F0

static inline void mib_restart() {
    sw_reg_write(kMibCtrl, kMibCtrlFlush);
    sw_reg_write(kMibCtrl, kMibCtrlActivate);
}

}  // namespace zorv
