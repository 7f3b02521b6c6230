// SPDX-License-Identifier: LicenseRef-Proprietary
#include "kmod/board/monitor_cycles.h"

#include "hw/board.h"
#include "hw/command_shell.h"
#include "kmod/board/board_model.h"

namespace {

// The expander's input register 0: its SFP presence lines.
constexpr hw::u32 kPresenceReg = 0;
// A case takes the stamps after every unload; a minute of cycles between
// two takes makes some 60 calls on two switched ports.
constexpr hw::u32 kStamps = 512;

hw::u64 presence_polls;
hw::u64 stamps[kStamps];
hw::u32 stamps_held;
hw::u64 stamps_dropped;

bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

void zb_cycles_access(const hw::Access &a) {
    if (a.bus == hw::BusKind::I2c && !a.write && a.dev == hw::kI2cExpanderAddr &&
        a.reg == kPresenceReg)
        ++presence_polls;
}

void zb_cycles_stats_call() {
    if (stamps_held < kStamps)
        stamps[stamps_held++] = presence_polls;
    else
        ++stamps_dropped;
}

int zb_cycles_command(int argc, const char *const *argv, hw::TextBuffer &out, hw::TextBuffer &err) {
    unsigned long flags;
    if (argc == 1) {
        zb_lock_bus(&flags);
        const hw::u64 polls = presence_polls;
        zb_unlock_bus(flags);
        out.put("polls ").dec(polls).put('\n');
        return hw::kStatusOk;
    }
    if (argc == 2 && same(argv[1], "take")) {
        zb_lock_bus(&flags);
        for (hw::u32 i = 0; i < stamps_held; ++i) out.dec(stamps[i]).put('\n');
        if (stamps_dropped) out.put("dropped ").dec(stamps_dropped).put('\n');
        stamps_held = 0;
        stamps_dropped = 0;
        zb_unlock_bus(flags);
        return hw::kStatusOk;
    }
    err.put("usage: cycles [take]\n");
    return hw::kStatusUsage;
}
