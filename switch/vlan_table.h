// SPDX-License-Identifier: LicenseRef-Proprietary
// The switch's VLAN table, port PVIDs and port VLAN attributes: the
// primitives every VLAN change goes through (the registers are in
// bus/switch_regs.h).
//
// Each primitive is a multi-access sequence on shared registers; callers
// hold `_mod_lock` (attribute handlers) or run before anything else can reach
// the switch (start-up). Waits are busy delays, never sleeps.
#pragma once

#include "bus/switch_regs.h"
#include "platform/types.h"

namespace zorv {

// A wait polls this often, delaying between polls, before giving up.
constexpr u32 kVtblWaitPolls = 20;
constexpr unsigned long kVtblWaitDelayMs = 70;

// One whole-table operation (a listing, a programming, an assignment) makes
// thousands of waits with interrupts off. Once one of them has given up on a
// hung table, the rest of that operation only glances at the busy bit: it
// still performs every write, but spends no more delay and logs no more
// lines. The context lives on the operation's stack, so nothing carries over
// to the next operation. A primitive called without one waits in full.
struct vtbl_op {
    bool gave_up;
};

// Waits until the command register reads idle, or gives up.
void mt7621_is_vtbl_busy(vtbl_op *op = nullptr);

// One table command (kVtcrFuncRead or kVtcrFuncWrite) on entry `vid`, with
// a wait before and after it; the entry words are the caller's.
void vtbl_command(u32 func, u32 vid, vtbl_op *op);

// 0: entry valid, outputs filled; 1: not valid, both outputs 0.
int mt7621_get_vlan_grp(u32 vid, u32 *members, u32 *egress, vtbl_op *op = nullptr);
// replace 0 merges into the entry, nonzero replaces members and tagging.
int mt7621_set_vlan_grp(u32 vid, u32 members, int replace, u32 tagged, vtbl_op *op = nullptr);
int mt7621_set_port_pvid(u32 port, u32 pvid);
int mt7621_set_vlan_attr(u32 port, u32 attr);

// Bit p for every port p below 7 whose egress field in `egress` is tagged.
u32 egress_to_tagged_mask(u32 egress);

}  // namespace zorv
