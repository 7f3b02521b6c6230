// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/command_host.h"

namespace hw {

namespace {
// Callers test only the sign, and error_text() below gives the same text for any number.
constexpr long kNotHere = -1;  // any negative number reads as a failure
}  // namespace

void CommandHost::with_board(BoardFn fn, void *ctx) { fn(board_, ctx); }
// With true here and zeros below, cmd_bus prints zero times; a host that cannot measure them must
// override this to return false.
bool CommandHost::sees_delays() { return true; }
u64 CommandHost::busy_delay_ns() { return 0; }
u64 CommandHost::longest_irq_off_ns() { return 0; }
void CommandHost::reset_time_stats() {}
bool CommandHost::netdev_exists(const char *) { return false; }
bool CommandHost::netdev_carrier(const char *) { return false; }
// As netdev_exists() is false by default, `hw netdev eth0 up` ends up here and reports "not
// available here".
long CommandHost::netdev_add(const char *, bool) { return kNotHere; }
void CommandHost::netdev_remove(const char *) {}
long CommandHost::netdev_set_running(const char *, bool) { return kNotHere; }
bool CommandHost::hooks_installed() { return false; }
int CommandHost::call_is_switch0_member(u32) { return -1; }
int CommandHost::call_get_switch0_pvid() { return -1; }
bool CommandHost::holds_objects() { return false; }
void CommandHost::object_hold(u32) {}
CommandHost::ObjectHold CommandHost::object_hold_status() {
    return ObjectHold{0, HoldOutcome::NotReached};
}
// The buffer is left unfilled, so a caller must check the result before using it, as sfp_image
// does.
long CommandHost::read_file(const char *, u8 *, size_t) { return kNotHere; }
const char *CommandHost::error_text(long) { return "not available here"; }

}  // namespace hw
