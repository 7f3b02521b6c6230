// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/vlan_table.h"

namespace hw {

// Models the table engine as plain arrays behind three registers. A command write with the start
// bit runs to completion inside write(), and what a poller sees as busy is only a countdown of
// later command-register reads. Entry data passes through the two word registers, so a caller
// loads them before a write command and reads them after a read command. The members have no
// initialisers, so power_on() must come before any other use.
void VlanTable::power_on() {
    for (u32 v = 0; v < kEntries; ++v) {
        word1_[v] = 0;
        word2_[v] = 0;
    }
    clear_written();
    reg_word1_ = 0;
    reg_word2_ = 0;
    reg_command_ = 0;
    busy_left_ = 0;
    busy_reads_ = kDefaultBusyReads;
    stuck_ = false;
    stats_ = Stats{};
}

u32 VlanTable::read(u32 offset) {
    switch (offset) {
    case kRegWord1:
        return reg_word1_;
    case kRegWord2:
        return reg_word2_;
    case kRegCommand:
        if (stuck_ || busy_left_ > 0) {
            if (!stuck_) --busy_left_;
            ++stats_.busy_polls;
            return reg_command_ | kCmdStart;
        }
        // reg_command_ keeps the start bit as it was written, so idle has to mask it out.
        return reg_command_ & ~kCmdStart;
    default:
        return 0;
    }
}

void VlanTable::write(u32 offset, u32 value) {
    switch (offset) {
    case kRegWord1:
        reg_word1_ = value;
        break;
    case kRegWord2:
        reg_word2_ = value;
        break;
    case kRegCommand:
        if (stuck_) {
            // The engine never takes the command; the register keeps
            // showing the one it is hung on.
            if (value & kCmdStart) ++stats_.dropped_commands;
            return;
        }
        reg_command_ = value;
        if (value & kCmdStart) run_command(value);
        break;
    default:
        break;
    }
}

// For example, 0x80001064 gives function 1 and vid 0x64 (100): the word registers go to entry 100,
// and bit 4 of written_[3] is set.
void VlanTable::run_command(u32 value) {
    const u32 vid = value & kCmdVidMask;
    const u32 func = (value & kCmdFuncMask) >> kCmdFuncShift;
    // Set before the function is decoded, so an unknown function also reads busy for busy_reads_
    // polls.
    busy_left_ = busy_reads_;
    if (value & kCmdReserved) ++stats_.malformed_commands;
    if (func == kCmdFuncRead) {
        ++stats_.read_commands;
        reg_word1_ = word1_[vid];
        reg_word2_ = word2_[vid];
    } else if (func == kCmdFuncWrite) {
        ++stats_.write_commands;
        word1_[vid] = reg_word1_;
        word2_[vid] = reg_word2_;
        written_[vid / 32] |= 1u << (vid % 32);
    } else {
        // Functions this model does not implement do nothing to the table.
        ++stats_.malformed_commands;
    }
}

VlanEntry VlanTable::entry(u32 vid) const {
    // Ids wrap at 4096, which keeps the index in range: 4097 reads entry 1.
    const u32 v = vid & kCmdVidMask;
    const u32 w1 = word1_[v];
    const u32 w2 = word2_[v];
    return VlanEntry{(w1 & kWord1Valid) != 0,
                     static_cast<u8>((w1 & kWord1MembersMask) >> kWord1MembersShift),
                     static_cast<u16>(w2 & kWord2EgressMask), w1, w2};
}

// Leaves written_ and the statistics alone, so written() still tells only of write commands.
void VlanTable::set_entry(u32 vid, u32 word1, u32 word2) {
    const u32 v = vid & kCmdVidMask;
    word1_[v] = word1;
    word2_[v] = word2;
}

void VlanTable::set_stuck(bool stuck) {
    stuck_ = stuck;
    // Polls left over from before the hang are dropped, so the next one reads idle.
    if (!stuck) busy_left_ = 0;
}

void VlanTable::set_normal() {
    set_stuck(false);
    busy_reads_ = kDefaultBusyReads;
}

bool VlanTable::written(u32 vid) const {
    const u32 v = vid & kCmdVidMask;
    return (written_[v / 32] >> (v % 32)) & 1u;
}

void VlanTable::clear_written() {
    for (auto &w : written_) w = 0;
}

}  // namespace hw
