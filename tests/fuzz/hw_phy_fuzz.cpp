// SPDX-License-Identifier: LicenseRef-Proprietary
// Hands the module PHY registers of any value: copper control, status,
// advertisement and partner pages, the fibre PHY's control, status and
// mode, link partners of any abilities; on a board of the fuzzed variant
// (ZORV_FUZZ_BOARD).
//
// An input is a chain of events, each an op byte (taken modulo 11) and its
// arguments; events before the first LOAD are the board's state when the
// module starts (a WAIT, READ or CHANGE_SDA loads it first, and so does
// the end):
//   0 COPPER   [port] [register: 0, 1, 4, 5, 9, 10 by index mod 6] [value, 2 bytes LE]
//              the register reads that value from now on
//   1 RELEASE  [port]: the copper PHY's registers read the chip's own state again
//   2 PARTNER  [port] [abilities]: 0 unplugs the cable, else a partner of
//              those abilities (bits 10half .. 1000full)
//   3 FIBRE    [register: 0, 1, 17, 31 by index mod 4] [value, 2 bytes LE]
//   4 UNFORCE  the fibre PHY's registers read its own state again
//   5 MODULE   [rate byte] [b]: a module of that rate seated, its fibre plugged (bit 0)
//   6 NETDEV   [state]: eth5 running, stopped or gone (state mod 3)
//   7 WAIT     251 jiffies: every link cache expires, the monitor runs its cycles
//   8 READ     [port]: carrier, then autoneg, speed and duplex
//   9 SDA      [port] [value, 4 bytes LE]: written to change_sda as a signed decimal number
//  10 LOAD
// Ports are taken modulo the board's count. Missing bytes are zero.
//
// The PHY reads are the oracle. A status read either refreshes the port's
// cache, with the six copper (0, 1, 4, 5, 9, 10) or two fibre (0, 17)
// register reads, or makes none; the four files then print what
// docs/abi/ says of those values (carrier, autoneg, speed, duplex). Each
// monitor cycle reads the fibre PHY's status register 1 once; when its
// link bit differs from the one the monitor acted on last and eth5 runs,
// eth5's carrier follows it and switch port 5's MAC control is written:
// link down 0x00008000, link up 0x0007E337 after a mode register (31)
// read of 100 Mb/s mode (6), else 0x0007E33B. No write without a change.
// A change_sda write on a copper port refreshes the cache, then reads
// register 0 and writes it back with only the bits docs/abi/ names
// changed (none, and no write, for negotiation already on); on the fibre
// port it makes no access at all. At the end every file of the tree reads as tree_reads.h requires.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hw/sfp_default_module.h"
#include "tests/fuzz/fresh_board.h"
#include "tests/fuzz/tree_reads.h"
#include "tests/support/bus_recorder.h"

namespace {

using zorv_test::Access;

constexpr uint32_t kCopperRegs[] = {0, 1, 4, 5, 9, 10};  // in the order a refresh reads them
constexpr uint32_t kFibreRegs[] = {0, 1, 17, 31};
constexpr uint32_t kFibreRefresh[] = {0, 17};
constexpr uint32_t kFibrePhy = 7;
constexpr int kFibrePort = 5;
constexpr uint32_t kSwitch = 31;
constexpr uint32_t kPmcrPort5 = 0x3500;
constexpr uint32_t kMacLinkDown = 0x00008000;
constexpr uint32_t kMacLinkUp100 = 0x0007E337;
constexpr uint32_t kMacLinkUp1000 = 0x0007E33B;
constexpr uint64_t kCacheJiffies = 250;  // a refresh stands for this long
constexpr uint64_t kCacheExpiry = kCacheJiffies + 1;

enum Op {
    kCopper,
    kRelease,
    kPartner,
    kFibre,
    kUnforce,
    kModule,
    kNetdev,
    kWait,
    kRead,
    kSda,
    kLoad,
    kOps
};

struct Link {
    unsigned carrier, autoneg, speed, duplex;
};

// docs/abi: carrier, autoneg, speed and duplex of a copper port.
Link copper_link(const uint32_t r[6]) {
    const uint32_t bmcr = r[0], bmsr = r[1], adv = r[2], lpa = r[3], c1000 = r[4], s1000 = r[5];
    Link l{(bmsr >> 2) & 1, (bmcr >> 12) & 1, 10, 0};
    if (!l.autoneg) {
        l.speed = (bmcr & 0x0040) ? 1000 : (bmcr & 0x2000) ? 100 : 10;
        l.duplex = (bmcr >> 8) & 1;
        return l;
    }
    if (!(bmsr & 0x0020)) return l;  // negotiation not complete
    const uint32_t common = adv & lpa;
    if ((c1000 & 0x0200) && (s1000 & 0x0800))
        l.speed = 1000, l.duplex = 1;
    else if ((c1000 & 0x0100) && (s1000 & 0x0400))
        l.speed = 1000;
    else if (common & 0x0100)
        l.speed = 100, l.duplex = 1;
    else if (common & 0x0080)
        l.speed = 100;
    else if (common & 0x0040)
        l.duplex = 1;
    return l;
}

// docs/abi: the fibre port's, from its control and status registers.
Link fibre_link(const uint32_t r[2]) {
    const uint32_t code = r[1] >> 14;
    return {(r[1] >> 10) & 1, (r[0] >> 12) & 1,
            code == 1   ? 100u
            : code == 2 ? 1000u
                        : 10u,
            (r[1] >> 13) & 1};
}

class Run : fuzz::FreshBoard {
public:
    explicit Run(fuzz::ByteReader &in) : in_(in), fibre_(fuzz::board() != hw::Variant::K70) {
        sim_->with_board([&](hw::Board &b) { pmcr_ = b.sw.read(kPmcrPort5); });
    }

    void event() {
        switch (in_.u8() % kOps) {
        case kCopper: {
            const int port = in_.u8() % hw::kCopperPhys;
            const uint32_t reg = kCopperRegs[in_.u8() % 6];
            const uint16_t v = in_.u16();
            board([&](hw::Board &b) { b.copper[port].force_read(reg, v); });
            break;
        }
        case kRelease: {
            const int port = in_.u8() % hw::kCopperPhys;
            board([&](hw::Board &b) { b.copper[port].release_forced_reads(); });
            break;
        }
        case kPartner: {
            const int port = in_.u8() % hw::kCopperPhys;
            const uint8_t abilities = in_.u8();
            board([&](hw::Board &b) {
                if (abilities)
                    b.copper[port].plug_partner(abilities);
                else
                    b.copper[port].unplug_partner();
            });
            break;
        }
        case kFibre: {
            const uint32_t reg = kFibreRegs[in_.u8() % 4];
            const uint16_t v = in_.u16();
            board([&](hw::Board &b) { b.fibre.force_read(reg, v); });
            break;
        }
        case kUnforce:
            board([](hw::Board &b) { b.fibre.release_forced_reads(); });
            break;
        case kModule: {
            hw::SfpModuleFields f = hw::sfp_default_module();
            f.nominal_rate = in_.u8();
            const bool connected = in_.u8() & 1;
            board([&](hw::Board &b) {
                b.cage.insert(f);
                b.cage.connect_fibre(connected);
            });
            break;
        }
        case kNetdev:
            netdev(in_.u8() % 3);
            break;
        case kWait:
            load();
            sim_->tick(kCacheExpiry);
            take_cycles();
            break;
        case kRead:
            load();
            read_port(in_.u8() % ports_);
            break;
        case kSda: {
            const int port = in_.u8() % ports_;
            const int32_t value = static_cast<int32_t>(in_.u32());
            load();
            change_sda(port, value);
            break;
        }
        case kLoad:
            load();
            break;
        }
    }

    void finish() {
        load();
        take_cycles();
        recorder_.reset();
        fuzz::read_every_file(*sim_);
    }

private:
    void netdev(unsigned state) {
        if (!fibre_) return;
        take_cycles();  // what ran so far ran with the old state
        if (state == 2) {
            sim_->netdev_remove("eth5");
        } else if (sim_->netdev_exists("eth5")) {
            sim_->netdev_set_running("eth5", state == 0);
        } else {
            sim_->netdev_add("eth5", state == 0);
            carrier_known_ = false;  // a new interface starts without carrier
        }
        running_ = state == 0;
    }

    void load() {
        if (loaded_) return;
        recorder_ = std::make_unique<zorv_test::BusRecorder>(*sim_, [](const Access &a) {
            return a.bus == hw::BusKind::Mdio && (a.dev != kSwitch || a.reg == kPmcrPort5);
        });
        if (sim_->load() != 0) fuzz::fail("the module did not load");
        loaded_ = true;
        // Start-up programs the fibre PHY; the first cycle ran with the load.
        std::vector<Access> seen = recorder_->all();
        recorder_->clear();
        size_t first_cycle = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            if (is_link_read(seen[i])) {
                first_cycle = i;
                break;
            }
        replay_cycles(std::vector<Access>(seen.begin() + first_cycle, seen.end()));
    }

    static bool is_link_read(const Access &a) {
        return !a.write && a.dev == kFibrePhy && a.reg == hw::kMiiBmsr;
    }

    void take_cycles() {
        if (!loaded_) return;
        std::vector<Access> seen = recorder_->all();
        recorder_->clear();
        replay_cycles(seen);
    }

    // The monitor's fibre cycles, each starting at its link read.
    void replay_cycles(const std::vector<Access> &seen) {
        if (!fibre_) {
            for (const Access &a : seen)
                if (a.dev == kFibrePhy) fuzz::fail("the fibre PHY reached on a board without one");
            return;
        }
        bool in_cycle = false, link = false;
        uint32_t mode = 0, mode_at_write = 0;
        bool mac_written = false;
        auto end_cycle = [&] {
            if (!in_cycle) return;
            const bool change = link != sfp_link_ && running_;
            if (change != mac_written) fuzz::fail("port 5's MAC written without a link change");
            if (change) {
                sfp_link_ = link;
                const uint32_t want = !link                                ? kMacLinkDown
                                      : mode_at_write == hw::kFibreMode100 ? kMacLinkUp100
                                                                           : kMacLinkUp1000;
                if (pmcr_ != want) fuzz::fail("port 5's MAC control does not follow the link");
                carrier_known_ = true;
            }
        };
        for (const Access &a : seen) {
            if (is_link_read(a)) {
                end_cycle();
                in_cycle = true;
                link = (a.value & hw::kBmsrLinkUp) != 0;
                mac_written = false;
            } else if (a.dev == kSwitch) {
                if (!in_cycle || mac_written) fuzz::fail("port 5's MAC written out of turn");
                pmcr_ = a.value;
                mode_at_write = mode;
                mac_written = true;
            } else if (!a.write && a.dev == kFibrePhy && a.reg == hw::kFibreModeReg) {
                mode = a.value & hw::kFibreModeMask;
            }
        }
        end_cycle();
        if (running_ && carrier_known_ && sim_->netdev_carrier("eth5") != sfp_link_)
            fuzz::fail("eth5's carrier does not follow the fibre link");
    }

    void read_port(int port) {
        take_cycles();
        const uint64_t now = sim_->jiffies();
        const std::string carrier = fuzz::read_checked(*sim_, port_file(port, "carrier"));
        std::vector<Access> seen = recorder_->all();
        recorder_->clear();
        const bool fibre = fibre_ && port == kFibrePort;
        const uint32_t phy = fibre ? kFibrePhy : static_cast<uint32_t>(port);
        const uint32_t *regs = fibre ? kFibreRefresh : kCopperRegs;
        const size_t n = fibre ? 2 : 6;
        if (!seen.empty()) {
            if (seen.size() != n) fuzz::fail("a status refresh made other accesses");
            uint32_t values[6];
            for (size_t i = 0; i < n; ++i) {
                if (seen[i].write || seen[i].dev != phy || seen[i].reg != regs[i])
                    fuzz::fail("a status refresh read other registers");
                values[i] = seen[i].value;
            }
            link_[port] = fibre ? fibre_link(values) : copper_link(values);
            cached_[port] = true;
            refreshed_at_[port] = now;
        } else if (!cached_[port] || now - refreshed_at_[port] >= kCacheJiffies) {
            fuzz::fail("a status read with an expired cache read no register");
        }
        const Link &l = link_[port];
        expect(port, "carrier", carrier, l.carrier);
        expect(port, "autoneg", fuzz::read_checked(*sim_, port_file(port, "autoneg")), l.autoneg);
        expect(port, "speed", fuzz::read_checked(*sim_, port_file(port, "speed")), l.speed);
        expect(port, "duplex", fuzz::read_checked(*sim_, port_file(port, "duplex")), l.duplex);
        if (!recorder_->all().empty()) fuzz::fail("a read within the cache's time reached the PHY");
    }

    // The refresh, then one read-modify-write of register 0 (docs/abi).
    void change_sda(int port, int32_t value) {
        take_cycles();
        sim_->write(port_file(port, "change_sda"), std::to_string(value) + "\n");
        std::vector<Access> seen = recorder_->all();
        recorder_->clear();
        if (fibre_ && port == kFibrePort) {
            if (!seen.empty()) fuzz::fail("change_sda reached the fibre PHY");
            return;
        }
        const uint32_t phy = static_cast<uint32_t>(port);
        for (const Access &a : seen)
            if (a.dev != phy) fuzz::fail("change_sda reached another PHY");
        if (seen.size() < 7) fuzz::fail("change_sda did not refresh and read register 0");
        for (size_t i = 0; i < 6; ++i)
            if (seen[i].write || seen[i].reg != kCopperRegs[i])
                fuzz::fail("change_sda's refresh read other registers");
        const bool negotiating = (seen[0].value >> 12) & 1;
        const Access &read = seen[6];
        if (read.write || read.reg != hw::kMiiBmcr)
            fuzz::fail("change_sda did not read register 0");
        cached_[port] = false;  // the next status read re-reads the PHY
        uint32_t want;
        if (value & 1) {
            if (negotiating) {
                if (seen.size() != 7) fuzz::fail("change_sda wrote with negotiation already on");
                return;
            }
            want = read.value | hw::kBmcrAnEnable;
        } else {
            const int32_t speed = value >> 8;
            const uint32_t bits = (speed == 100    ? hw::kBmcrSpeedLsb
                                   : speed == 1000 ? hw::kBmcrSpeedMsb
                                                   : 0) |
                                  ((value & 0x10) ? hw::kBmcrFullDuplex : 0);
            want = (read.value & ~uint32_t(hw::kBmcrAnEnable | hw::kBmcrSpeedLsb |
                                           hw::kBmcrSpeedMsb | hw::kBmcrFullDuplex)) |
                   bits;
        }
        if (seen.size() != 8 || !seen[7].write || seen[7].reg != hw::kMiiBmcr ||
            seen[7].value != want)
            fuzz::fail("change_sda's write of register 0 is not the documented one");
    }

    static void expect(int port, const char *file, const std::string &text, unsigned want) {
        if (text != std::to_string(want) + "\n")
            fuzz::fail("eth" + std::to_string(port) + "/" + file + " reads " + text + " not " +
                       std::to_string(want));
    }

    fuzz::ByteReader &in_;
    std::unique_ptr<zorv_test::BusRecorder> recorder_;
    const bool fibre_;
    bool running_ = true;  // eth5, as the board starts
    bool sfp_link_ = false;  // the link the monitor acted on last
    bool carrier_known_ = true;  // eth5's carrier was last set by the monitor (or is the first off)
    uint32_t pmcr_ = 0;
    bool cached_[6] = {};
    uint64_t refreshed_at_[6] = {};
    Link link_[6] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_events<Run>(data, size);
}
