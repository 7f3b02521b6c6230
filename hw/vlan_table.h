// SPDX-License-Identifier: LicenseRef-Proprietary
// The switch's VLAN table engine: 4096 entries of two words, reached through
// the command register 0x90 and the two entry-word registers 0x94 and 0x98.
//
// A read command loads the addressed entry into the entry-word registers; a
// write command stores the entry-word registers into the addressed entry.
// Bit 31 of the command register reads 1 while the engine is busy with a
// command. The engine finishes a command long before the next MDIO access
// can reach it, so by default the first poll after a command already reads
// idle; tests can make it stay busy for a number of polls, or for ever.
//
// Power-on state: every entry is all zeros (not valid, no members, every
// port untagged), as the table comes out of reset before any software has
// written it; the entry-word and command registers read 0.
#pragma once

#include "hw/types.h"

namespace hw {

struct VlanEntry {
    bool valid;
    u8 members;  // bit p: port p is a member
    u16 egress;  // two bits per port 0 to 6: 0 untagged, 2 tagged
    u32 word1;  // the raw words as the table holds them
    u32 word2;
};

class VlanTable {
public:
    // Register offsets in the switch's space, and the command fields.
    static constexpr u32 kRegCommand = 0x90;
    static constexpr u32 kRegWord1 = 0x94;
    static constexpr u32 kRegWord2 = 0x98;

    static constexpr u32 kCmdStart = 1u << 31;  // written 1 to start; reads 1 while busy
    static constexpr u32 kCmdFuncShift = 12;
    static constexpr u32 kCmdFuncMask = 0xFu << kCmdFuncShift;
    static constexpr u32 kCmdFuncRead = 0;
    static constexpr u32 kCmdFuncWrite = 1;
    static constexpr u32 kCmdVidMask = 0xFFF;
    // Bits 16 to 30 have no meaning to the engine; a command that sets them
    // was built from an id that overflowed its field.
    static constexpr u32 kCmdReserved = ~(kCmdStart | kCmdFuncMask | kCmdVidMask);

    static constexpr u32 kWord1Valid = 1u << 0;
    static constexpr u32 kWord1MembersShift = 16;
    static constexpr u32 kWord1MembersMask = 0xFFu << kWord1MembersShift;
    static constexpr u32 kWord2EgressMask = 0x3FFF;

    static constexpr u32 kEntries = 4096;
    static constexpr u32 kDefaultBusyReads = 0;

    void power_on();

    // The bus side: only the three registers above reach the engine.
    static bool owns(u32 offset) {
        return offset == kRegCommand || offset == kRegWord1 || offset == kRegWord2;
    }
    u32 read(u32 offset);
    void write(u32 offset, u32 value);

    // ---- the test and console side; none of this is a bus access ----

    VlanEntry entry(u32 vid) const;
    // Plants raw words, as earlier software or another driver left them.
    void set_entry(u32 vid, u32 word1, u32 word2);

    // After each command, this many polls of the command register still read
    // busy; the next one reads idle. Ends a stuck state.
    void set_busy_reads(u32 n) {
        set_stuck(false);
        busy_reads_ = n;
    }
    u32 busy_reads() const { return busy_reads_; }
    // A stuck engine: the busy bit reads 1 on every poll and commands written
    // are never carried out.
    void set_stuck(bool stuck);
    bool stuck() const { return stuck_; }
    // Back to the power-on timing: not stuck, default busy reads.
    void set_normal();

    // What the engine has done since power-on (or clear_stats).
    struct Stats {
        u64 read_commands;
        u64 write_commands;
        u64 dropped_commands;  // written while stuck
        u64 malformed_commands;  // start bit with reserved bits or an unknown function
        u64 busy_polls;  // polls of the command register that read busy
    };
    const Stats &stats() const { return stats_; }
    void clear_stats() { stats_ = Stats{}; }
    // Bit v set when entry v was stored by a write command.
    bool written(u32 vid) const;
    void clear_written();

private:
    void run_command(u32 value);

    u32 word1_[kEntries];
    u32 word2_[kEntries];
    u32 written_[kEntries / 32];
    u32 reg_word1_;
    u32 reg_word2_;
    u32 reg_command_;
    u32 busy_left_;
    u32 busy_reads_;
    bool stuck_;
    Stats stats_;
};

}  // namespace hw
