// SPDX-License-Identifier: LicenseRef-Proprietary
// Hands the module a switch in any state: VLAN table entries of any words,
// port VLAN and MAC registers of any value, MIB counters of any count, a
// table engine that is slow, gives up or hangs; on a board of the fuzzed
// variant (ZORV_FUZZ_BOARD).
//
// An input is a chain of events, each an op byte (taken modulo 10) and its
// arguments; events before the first LOAD are the switch's state when the
// module starts (SWITCHED, LISTING and STATS load it first, and so does
// the end):
//   0 ENTRY    [vid, 2 bytes] [word 1, 4 bytes] [word 2, 4 bytes] (little-endian)
//   1 RANGE    [first vid, 2] [count, 2] [word 1, 4] [word 2, 4]: the same words in
//              count entries from first on (ids wrap at 4096)
//   2 PORTREG  [port mod 7] [which mod 3: VLAN control, PVID, MAC control] [value, 4]
//   3 COUNTER  [port mod 7] [counter mod 8, in the order of hw/mib_counters.h] [value, 4]
//   4 ENGINE   [mode mod 6]: busy for 0 to 3 polls after each command, for 20
//              (every wait gives up), or hung
//   5 SWITCHED [mask]: written to switched_ports
//   6 LISTING  port_vlans read
//   7 STATS    traffic through every port (1000 + port frames each way, of
//              every kind), then two seconds: one statistics cycle
//   8 LED      [register mod 4: mode, direction, output enable, level] [value, 4]
//   9 LOAD
// Vids are taken modulo 4096. Missing bytes are zero. Every input boots a
// fresh board and kernel.
//
// Checks, while the engine answers within its polls: after start-up and
// after every change of the switched ports, no user VLAN (0 to 4087) has
// members, each port p's own VLAN 4088 + p holds exactly p and the CPU
// port untagged, VLAN 4094 exactly the switched ports and the CPU port,
// each port's PVID is 4094 when switched and 4088 + p otherwise, with the
// VLAN attribute user (0) or transparent (3), the CPU port's PVID 4094;
// every other bit of those registers, and every other register set here,
// is as it was (start-up also leaves the MIB counters alone). A port_vlans
// read is the table as the switch holds it (docs/abi/sysfs-module-
// zorv_platform-switch0-port_vlans: valid entries with members, at most
// 254 rows). In any engine state the listing is the header and whole rows
// of ascending ids, and fits the page. A statistics cycle hands the
// Ethernet driver one call per switched port, in port order, with the
// frame counters' 32-bit sums and the octet counters' low words, then
// clears the counters. At the end every file reads as tree_reads.h
// requires.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/fresh_board.h"
#include "tests/fuzz/tree_reads.h"

namespace {

constexpr uint32_t kVids = 4096;
constexpr uint32_t kLastUserVid = 4087;
constexpr uint32_t kOwnVlanBase = 4088;
constexpr uint32_t kSwitch0Vid = 4094;
constexpr uint32_t kCpuPort = 6;
constexpr uint32_t kSwitchPorts = 7;
constexpr uint32_t kPvc = 0x2010, kPpbv = 0x2014, kPmcr = 0x3000, kStride = 0x100;
constexpr uint32_t kAttrMask = 3u << 6;
constexpr uint32_t kAttrUser = 0, kAttrTransparent = 3u << 6;
constexpr uint32_t kPvidMask = 0xFFF;
constexpr uint32_t kLedRegs[] = {0x7D04, 0x7D10, 0x7D14, 0x7D18};
constexpr uint32_t kGivesUpPolls = 20;
constexpr size_t kRowLen = 16;
constexpr size_t kMaxRows = 254;
constexpr const char *kHeader = "  vid   portmap\n";
constexpr const char *kPortVlans = "/sys/module/zorv_platform/switch0/port_vlans";
constexpr const char *kSwitchedPorts = "/sys/module/zorv_platform/switch0/switched_ports";

enum Op {
    kEntry,
    kRange,
    kPortReg,
    kCounter,
    kEngine,
    kSwitched,
    kListing,
    kStats,
    kLed,
    kLoad,
    kOps
};

// docs/abi: the listing of a table.
std::string listing_of(const hw::VlanTable &t) {
    std::string out = kHeader;
    size_t rows = 0;
    for (uint32_t vid = 0; vid < kVids && rows < kMaxRows; ++vid) {
        const hw::VlanEntry e = t.entry(vid);
        if (!e.valid || !e.members) continue;
        char row[kRowLen + 1];
        std::snprintf(row, sizeof row, "%5u  ", vid);
        for (uint32_t p = 0; p < 8; ++p)
            row[7 + p] = !((e.members >> p) & 1)            ? '-'
                         : ((e.egress >> (2 * p)) & 3) == 2 ? 'T'
                                                            : 'U';
        row[15] = '\n';
        out.append(row, kRowLen);
        ++rows;
    }
    return out;
}

void check_listing_shape(const std::string &text) {
    if (text.compare(0, kRowLen, kHeader) != 0 || text.size() % kRowLen)
        fuzz::fail("port_vlans is not the header and whole rows");
    long last = -1;
    for (size_t at = kRowLen; at < text.size(); at += kRowLen) {
        const std::string row = text.substr(at, kRowLen);
        const long vid = std::strtol(row.substr(0, 5).c_str(), nullptr, 10);
        if (vid <= last || vid >= long(kVids) || row.compare(5, 2, "  ") != 0 || row[15] != '\n')
            fuzz::fail("a malformed port_vlans row: " + row);
        for (size_t p = 7; p < 15; ++p)
            if (row[p] != '-' && row[p] != 'U' && row[p] != 'T')
                fuzz::fail("a malformed port_vlans row: " + row);
        last = vid;
    }
}

class Run : fuzz::FreshBoard {
public:
    explicit Run(fuzz::ByteReader &in) : in_(in) {}

    void event() {
        switch (in_.u8() % kOps) {
        case kEntry: {
            const uint32_t vid = in_.u16(), w1 = in_.u32(), w2 = in_.u32();
            board([&](hw::Board &b) { b.sw.vlan.set_entry(vid, w1, w2); });
            break;
        }
        case kRange: {
            const uint32_t first = in_.u16(), count = in_.u16() % (kVids + 1);
            const uint32_t w1 = in_.u32(), w2 = in_.u32();
            board([&](hw::Board &b) {
                for (uint32_t i = 0; i < count; ++i) b.sw.vlan.set_entry(first + i, w1, w2);
            });
            break;
        }
        case kPortReg: {
            const uint32_t port = in_.u8() % kSwitchPorts;
            const uint32_t base[] = {kPvc, kPpbv, kPmcr};
            const uint32_t reg = base[in_.u8() % 3] + kStride * port;
            set_reg(reg, in_.u32());
            break;
        }
        case kCounter: {
            const uint32_t port = in_.u8() % kSwitchPorts;
            const auto which = static_cast<hw::MibCounter>(in_.u8() % hw::kMibCounters);
            const uint32_t v = in_.u32();
            board([&](hw::Board &b) { b.sw.mib.set_counter(port, which, v); });
            break;
        }
        case kEngine: {
            const unsigned mode = in_.u8() % 6;
            healthy_ = mode < 4;
            board([&](hw::Board &b) {
                if (mode == 5)
                    b.sw.vlan.set_stuck(true);
                else
                    b.sw.vlan.set_busy_reads(mode == 4 ? kGivesUpPolls : mode);
            });
            break;
        }
        case kSwitched: {
            const uint32_t mask = in_.u8();
            load();
            switched(mask);
            break;
        }
        case kListing:
            load();
            listing();
            break;
        case kStats:
            load();
            stats();
            break;
        case kLed: {
            const uint32_t reg = kLedRegs[in_.u8() % 4];
            set_reg(reg, in_.u32());
            break;
        }
        case kLoad:
            load();
            break;
        }
    }

    void finish() {
        load();
        const auto files = fuzz::read_every_file(*sim_);
        check_listing_shape(files.at(kPortVlans));
    }

private:
    void set_reg(uint32_t reg, uint32_t value) {
        board([&](hw::Board &b) { b.sw.write(reg, value); });
        kept_.push_back(reg);
    }

    uint32_t reg(uint32_t r) {
        uint32_t v = 0;
        board([&](hw::Board &b) { v = b.sw.read(r); });
        return v;
    }

    // The registers set here, as they read now.
    std::vector<uint32_t> snapshot() {
        std::vector<uint32_t> out;
        for (uint32_t r : kept_) out.push_back(reg(r));
        return out;
    }

    void load() {
        if (loaded_) return;
        const std::vector<uint32_t> before = snapshot();
        uint64_t counters[kSwitchPorts][hw::kMibCounters];
        board([&](hw::Board &b) {
            for (uint32_t p = 0; p < kSwitchPorts; ++p)
                for (int c = 0; c < hw::kMibCounters; ++c)
                    counters[p][c] = b.sw.mib.counter(p, static_cast<hw::MibCounter>(c));
        });
        if (sim_->load() != 0) fuzz::fail("the module did not load");
        loaded_ = true;
        check_layout(before, "start-up");
        board([&](hw::Board &b) {
            for (uint32_t p = 0; p < kSwitchPorts; ++p)
                for (int c = 0; c < hw::kMibCounters; ++c)
                    if (b.sw.mib.counter(p, static_cast<hw::MibCounter>(c)) != counters[p][c])
                        fuzz::fail("start-up changed a MIB counter");
        });
    }

    void switched(uint32_t mask) {
        const std::vector<uint32_t> before = snapshot();
        sim_->write(kSwitchedPorts, std::to_string(mask) + "\n");
        const uint32_t taken = mask & ((1u << ports_) - 1);
        if (taken == mask_) return;  // the same layout: nothing is reprogrammed
        mask_ = taken;
        check_layout(before, "a change of the switched ports");
    }

    // The layout of the switched ports, and nothing else changed.
    void check_layout(const std::vector<uint32_t> &before, const char *when) {
        if (!healthy_) return;
        const std::string at = std::string(" after ") + when;
        board([&](hw::Board &b) {
            for (uint32_t vid = 0; vid <= kLastUserVid; ++vid) {
                const hw::VlanEntry e = b.sw.vlan.entry(vid);
                if (e.valid && e.members)
                    fuzz::fail("user VLAN " + std::to_string(vid) + " left" + at);
            }
            auto expect_vlan = [&](uint32_t vid, uint32_t members) {
                const hw::VlanEntry e = b.sw.vlan.entry(vid);
                if (!e.valid || e.members != members || e.egress != 0)
                    fuzz::fail("VLAN " + std::to_string(vid) + " is not the layout's" + at);
            };
            const uint32_t cpu = 1u << kCpuPort;
            for (int p = 0; p < ports_; ++p) expect_vlan(kOwnVlanBase + p, (1u << p) | cpu);
            expect_vlan(kSwitch0Vid, mask_ | cpu);
        });
        for (uint32_t p = 0; p < uint32_t(ports_); ++p) {
            const bool sw = (mask_ >> p) & 1;
            if ((reg(kPpbv + kStride * p) & kPvidMask) != (sw ? kSwitch0Vid : kOwnVlanBase + p))
                fuzz::fail("eth" + std::to_string(p) + "'s PVID" + at);
            if ((reg(kPvc + kStride * p) & kAttrMask) != (sw ? kAttrUser : kAttrTransparent))
                fuzz::fail("eth" + std::to_string(p) + "'s VLAN attribute" + at);
        }
        if ((reg(kPpbv + kStride * kCpuPort) & kPvidMask) != kSwitch0Vid)
            fuzz::fail("the CPU port's PVID" + at);
        const std::vector<uint32_t> now = snapshot();
        for (size_t i = 0; i < kept_.size(); ++i) {
            const uint32_t r = kept_[i], owned = owned_bits(r);
            if ((now[i] & ~owned) != (before[i] & ~owned)) {
                char what[96];
                std::snprintf(what, sizeof what, "register 0x%04x went 0x%08x -> 0x%08x", r,
                              before[i], now[i]);
                fuzz::fail(what + at);
            }
        }
    }

    // The bits of a register set here that the layout programs.
    uint32_t owned_bits(uint32_t r) const {
        if (r < kPvc || r >= kPmcr || (r - kPvc) % kStride > kPpbv - kPvc) return 0;
        const uint32_t port = (r - kPvc) / kStride;
        const bool table_port = port < uint32_t(ports_);
        if ((r - kPvc) % kStride == 0) return table_port ? kAttrMask : 0;
        return table_port || port == kCpuPort ? kPvidMask : 0;
    }

    void listing() {
        const std::string text = fuzz::read_checked(*sim_, kPortVlans);
        check_listing_shape(text);
        if (!healthy_) return;
        std::string want;
        board([&](hw::Board &b) { want = listing_of(b.sw.vlan); });
        if (text != want) fuzz::fail("port_vlans reads\n" + text + "instead of\n" + want);
    }

    void stats() {
        uint64_t c[kSwitchPorts][hw::kMibCounters];
        board([&](hw::Board &b) {
            constexpr uint32_t kFrames = 1000;  // enough for a broadcast one in sixteen
            for (uint32_t p = 0; p < kSwitchPorts; ++p)
                b.sw.mib.add_traffic(p, kFrames + p, 64ull * (kFrames + p), kFrames + p,
                                     64ull * (kFrames + p));
            b.eth.clear();
            for (uint32_t p = 0; p < kSwitchPorts; ++p)
                for (int k = 0; k < hw::kMibCounters; ++k)
                    c[p][k] = b.sw.mib.counter(p, static_cast<hw::MibCounter>(k));
        });
        sim_->sleep_ms(2000);
        std::vector<hw::EthStatsCall> want;
        for (uint32_t p = 0; p < uint32_t(ports_); ++p) {
            if (!((mask_ >> p) & 1)) continue;
            using M = hw::MibCounter;
            auto n = [&](M m) { return static_cast<uint32_t>(c[p][static_cast<int>(m)]); };
            want.push_back(
                {p, n(M::RxUnicast) + n(M::RxMulticast) + n(M::RxBroadcast), n(M::RxOctets), 0, 0,
                 n(M::TxUnicast) + n(M::TxMulticast) + n(M::TxBroadcast), n(M::TxOctets), 0, 0});
        }
        board([&](hw::Board &b) {
            if (b.eth.total() != want.size())
                fuzz::fail("not one statistics call per switched port");
            for (uint32_t i = 0; i < want.size(); ++i)
                if (std::memcmp(&b.eth.at(i), &want[i], sizeof want[i]) != 0)
                    fuzz::fail("eth" + std::to_string(want[i].port) +
                               "'s statistics are not its counters'");
            if (want.empty()) return;
            for (uint32_t p = 0; p < kSwitchPorts; ++p)
                for (int k = 0; k < hw::kMibCounters; ++k)
                    if (b.sw.mib.counter(p, static_cast<hw::MibCounter>(k)) != 0)
                        fuzz::fail("the counters were not cleared after the statistics");
        });
    }

    fuzz::ByteReader &in_;
    bool healthy_ = true;
    uint32_t mask_ = 0;
    std::vector<uint32_t> kept_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_events<Run>(data, size);
}
