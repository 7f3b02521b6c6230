// SPDX-License-Identifier: LicenseRef-Proprietary
// The switch's VLAN listing (switch0/port_vlans) as rows, and what the
// listing must show after an assignment or a reset for the change to count
// as taken.
#pragma once

#include "zorvctl/files.h"

namespace zorvctl {

constexpr unsigned kSwitchPorts = 8;  // columns of the listing
constexpr unsigned kCpuPort = 6;
constexpr unsigned kSwitch0Vid = 4094;
constexpr unsigned kFirstPlatformVid = 4088;  // port p's own VLAN is 4088 + p
constexpr unsigned kMaxVid = 4095;
// A page holds the header and this many rows; a fuller table is cut there.
constexpr unsigned kListingMaxRows = 254;

struct VlanRow {
    unsigned vid;
    char map[kSwitchPorts];  // '-', 'U' or 'T' per switch port
};

struct VlanListing {
    VlanRow rows[kListingMaxRows];
    unsigned count = 0;
    bool full() const { return count >= kListingMaxRows; }
    const VlanRow *find(unsigned vid) const;
};

// False when the text is not a listing: no header, a row that is not
// "%5d  " and eight of '-', 'U', 'T', ids out of order, a cut row.
bool parse_vlan_listing(const char *text, usize len, VlanListing &out);

enum class VlanFault {
    None,
    Empty,  // no row at all: the table did not answer
    Uniform,  // one entry repeated for every id from 0: the table did not answer
    NoEntry,  // the VLAN has no row
    PortMissing,  // the port is not a member
    PortNotTagged,  // the port is a member, untagged, where it must be tagged
    CpuNotTagged,  // the CPU port is not a tagged member
    CpuMissing,  // the CPU port is not a member
    PortStays,  // the port is still in VLAN 4094, or in the wrong switch0 role
    UserVlanLeft,  // after a reset, a user VLAN (below 4088) is still listed
};

struct VlanVerdict {
    VlanFault fault = VlanFault::None;
    unsigned vid = 0;  // the VLAN whose row shows the fault
    unsigned port = 0;  // the switch port it concerns
};

// A table that does not answer lists nothing, or (its data registers
// holding the last entry it loaded) that one entry for every id from 0 on.
VlanFault silent_table(const VlanListing &l);

// "PORT PVID VID..." taken: PVID's VLAN holds the port (either tagging)
// and the CPU port tagged, every VID holds both tagged, and the port has
// left VLAN 4094 unless it was named again.
VlanVerdict check_assignment(const VlanListing &l, unsigned port, unsigned pvid,
                             const unsigned *vids, unsigned nvids);
// "reset" taken: no user VLAN, every port with the CPU port in its own
// VLAN, and VLAN 4094 holding the CPU port and exactly the switched ports.
VlanVerdict check_reset(const VlanListing &l, unsigned ports, unsigned switched_mask);

}  // namespace zorvctl
