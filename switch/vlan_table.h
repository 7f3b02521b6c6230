// The switch's VLAN table, port PVIDs and port VLAN attributes: the
// registers, their fields, and the primitives every VLAN change goes through.
//
// Each primitive is a multi-access sequence on shared registers; callers
// hold `_mod_lock` (attribute handlers) or run before anything else can reach
// the switch (start-up). Waits are busy delays, never sleeps.
#pragma once

#include "platform/types.h"

namespace zorv {

// VLAN table command register.
constexpr u32 kVtcr = 0x90;
constexpr u32 kVtcrStart = 1u << 31;  // written 1 to start; reads 1 while busy
constexpr u32 kVtcrFuncShift = 12;
constexpr u32 kVtcrFuncRead = 0u << kVtcrFuncShift;
constexpr u32 kVtcrFuncWrite = 1u << kVtcrFuncShift;
constexpr u32 kVtcrVidMask = 0xFFF;

// Entry word 1: valid, member map, per-VLAN egress tag control.
constexpr u32 kVawd1 = 0x94;
constexpr u32 kVawd1Valid = 1u << 0;
constexpr u32 kVawd1MembersShift = 16;
constexpr u32 kVawd1MembersMask = 0xFFu << kVawd1MembersShift;
constexpr u32 kVawd1EgressCtrl = 1u << 28;

// Entry word 2: two egress bits per port 0 to 6.
constexpr u32 kVawd2 = 0x98;
constexpr u32 kVawd2EgressMask = 0x3FFF;
constexpr u32 kEgressFieldBits = 2;
constexpr u32 kEgressFieldMask = 3;
constexpr u32 kEgressTagged = 2;
constexpr u32 kEgressPorts = 7;  // ports with an egress field

// Port VLAN control register of port p: VLAN attribute in bits 6-7.
constexpr u32 kPvcBase = 0x2010;
constexpr u32 kPvcAttrShift = 6;
constexpr u32 kPvcAttrMask = 3u << kPvcAttrShift;
constexpr u32 kVlanAttrUser = 0;
constexpr u32 kVlanAttrTransparent = 3;

// Port PVID register of port p.
constexpr u32 kPpbvBase = 0x2014;
constexpr u32 kPpbvPvidMask = 0xFFF;

constexpr u32 kPortRegStride = 0x100;

// A wait polls this often, delaying between polls, before giving up.
constexpr int kVtblWaitPolls = 20;
constexpr unsigned long kVtblWaitDelayMs = 70;

constexpr u32 kVlanIds = 4096;

static inline u32 pvc_reg(u32 port) { return kPvcBase + kPortRegStride * port; }
static inline u32 ppbv_reg(u32 port) { return kPpbvBase + kPortRegStride * port; }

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

// 0: entry valid, outputs filled; 1: not valid, both outputs 0.
int mt7621_get_vlan_grp(u32 vid, u32 *members, u32 *egress, vtbl_op *op = nullptr);
// replace 0 merges into the entry, nonzero replaces members and tagging.
int mt7621_set_vlan_grp(u32 vid, u32 members, int replace, u32 tagged, vtbl_op *op = nullptr);
int mt7621_set_port_pvid(u32 port, u32 pvid);
int mt7621_set_vlan_attr(u32 port, u32 attr);

// Bit p for every port p below 7 whose egress field in `egress` is tagged.
u32 egress_to_tagged_mask(u32 egress);

}  // namespace zorv
