// SPDX-License-Identifier: LicenseRef-Proprietary
// The monitor's cycles as the board sees them, for a module whose thread
// sleeps on the kernel's clock (no script clock counts its cycles then).
// Every cycle of the monitor reads the I/O expander's input register 0
// once per fibre port, to see whether an SFP module is seated, and nothing
// else of the module reads that register: on a board with one fibre port
// (k71) the count of those reads since a load is the number of cycles the
// thread has begun. Each upd_eth_stats call is stamped with the count at
// the call, so a case can tell in which cycle of the module's own count the
// report was made. For the C++ side of the model; every entry runs under
// the bus lock.
#pragma once

#include "hw/bus.h"
#include "hw/text_buffer.h"

// An access of the module or its thread (not a control command's own).
void zb_cycles_access(const hw::Access &a);
// The Ethernet driver received a statistics call.
void zb_cycles_stats_call();

// The control command "cycles": "cycles" answers "polls N", the presence
// reads so far; "cycles take" answers the count at each statistics call
// since the last take, one a line, oldest first, then "dropped N" if the
// record had no room for some, and forgets them.
int zb_cycles_command(int argc, const char *const *argv, hw::TextBuffer &out, hw::TextBuffer &err);
