// SPDX-License-Identifier: LicenseRef-Proprietary
// Hands the module SFP modules of any memory contents, seated, pulled and
// pulled in the middle of being read, on a board of the fuzzed variant
// (ZORV_FUZZ_BOARD; k70 has no cage and must never touch the bus for one).
//
// An input is a chain of events, each an op byte (taken modulo 7) and its
// arguments; events before the first LOAD are the board's state when the
// module starts (a CYCLE or READ loads it first, and so does the end):
//   0 SEAT   [size byte: bit 0 set: a 256-byte image, else 96] [the image]
//   1 PULL   [n]: the seated module leaves after n % 96 + 1 more byte reads
//   2 REMOVE
//   3 FIBRE  [b]: the fibre plugged into the module (bit 0)
//   4 CYCLE  one monitor cycle (a second of the clock)
//   5 READ   eth5's sfp_present and sfp_data
//   6 LOAD
// Missing bytes are zero. Every input boots a fresh board and kernel.
//
// The monitor's bus traffic is the oracle: each cycle it reads the
// expander's input port 0, and when the presence line (0.5, low while
// seated) differs from what it last saw it copies the module's memory
// bytes 0 to 95 in order (an insertion) or clears its copy (a removal);
// no other cycle reads the module. sfp_present reads what the monitor last
// saw, and sfp_data is exactly docs/abi/sysfs-module-zorv_platform-port-
// sfp_data applied to the bytes the bus returned for that copy: a field
// that shows a byte outside its own positions, or one the module never
// read, fails. After an insertion the fibre PHY's mode follows rate byte
// 12. At the end every file of the tree reads as tree_reads.h requires.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/fresh_board.h"
#include "tests/fuzz/tree_reads.h"
#include "tests/support/bus_recorder.h"

namespace {

using zorv_test::Access;

constexpr uint32_t kExpander = 0x25;
constexpr uint32_t kEeprom = 0x50;
constexpr uint32_t kPresentBit = 1u << 5;
constexpr size_t kCopyLen = 96;
constexpr const char *kSfpData = "/sys/module/zorv_platform/eth5/sfp_data";
constexpr const char *kSfpPresent = "/sys/module/zorv_platform/eth5/sfp_present";

enum Op { kSeat, kPull, kRemove, kFibre, kCycle, kRead, kLoad, kOps };

std::string field(const std::vector<uint8_t> &m, size_t at, size_t len) {
    size_t n = 0;
    while (n < len && m[at + n]) ++n;
    return std::string(reinterpret_cast<const char *>(&m[at]), n);
}

// The file's text, from the documented positions alone.
std::string sfp_data_of(const std::vector<uint8_t> &m) {
    const char *connector = m[2] == 1 ? "SC" : m[2] == 7 ? "LC" : "Unknown";
    char oui[16];
    std::snprintf(oui, sizeof oui, "%02X-%02X-%02X", m[37], m[38], m[39]);
    return std::string("connector=") + connector + "\nvendor=" + field(m, 20, 16) + "\noui=" + oui +
           "\npart=" + field(m, 40, 16) + "\nrev=" + field(m, 56, 4) +
           "\nserial=" + field(m, 68, 16) + "\ndate=" + field(m, 84, 8) + "\n";
}

// What the module should have published, replayed from its bus traffic.
struct Published {
    bool present = false;
    std::vector<uint8_t> copy = std::vector<uint8_t>(kCopyLen, 0);
    bool inserted = false;  // the last change was an insertion

    void take(const std::vector<Access> &seen) {
        for (size_t i = 0; i < seen.size(); ++i) {
            const Access &a = seen[i];
            if (a.dev == kEeprom) fuzz::fail("a module read with no change of presence");
            if (a.dev != kExpander || a.write || a.reg != 0) continue;
            const bool now = (a.value & kPresentBit) == 0;
            if (now == present) continue;
            present = inserted = now;
            copy.assign(kCopyLen, 0);
            if (!now) continue;
            for (size_t r = 0; r < kCopyLen; ++r) {
                if (++i >= seen.size()) fuzz::fail("an insertion read only part of the memory");
                const Access &b = seen[i];
                if (b.dev != kEeprom || b.write || b.reg != r)
                    fuzz::fail("an insertion's copy is not bytes 0 to 95 in order");
                copy[r] = static_cast<uint8_t>(b.value);
            }
        }
    }
};

class Run : fuzz::FreshBoard {
public:
    explicit Run(fuzz::ByteReader &in) : in_(in), cage_(fuzz::board() != hw::Variant::K70) {}

    void event() {
        switch (in_.u8() % kOps) {
        case kSeat: {
            const size_t n = (in_.u8() & 1) ? hw::kSfpA0Size : hw::kSfpIdSize;
            const std::string image = in_.bytes(n);
            board([&](hw::Board &b) {
                b.cage.insert_image(reinterpret_cast<const uint8_t *>(image.data()), n);
            });
            break;
        }
        case kPull: {
            const uint32_t n = in_.u8() % kCopyLen + 1;
            board([&](hw::Board &b) { b.cage.pull_after_reads(n); });
            break;
        }
        case kRemove:
            board([](hw::Board &b) { b.cage.remove(); });
            break;
        case kFibre: {
            const bool on = in_.u8() & 1;
            board([&](hw::Board &b) { b.cage.connect_fibre(on); });
            break;
        }
        case kCycle:
            load();
            sim_->sleep_ms(1000);
            take();
            break;
        case kRead:
            load();
            check_files();
            break;
        case kLoad:
            load();
            break;
        }
    }

    void finish() {
        load();
        check_files();
        fuzz::read_every_file(*sim_);
    }

private:
    void load() {
        if (loaded_) return;
        recorder_ = std::make_unique<zorv_test::BusRecorder>(*sim_, [](const Access &a) {
            return a.bus == hw::BusKind::I2c;
        });
        if (sim_->load() != 0) fuzz::fail("the module did not load");
        loaded_ = true;
        take();
    }

    // The bus traffic since the last look, replayed into the oracle.
    void take() {
        std::vector<Access> seen = recorder_->all();
        recorder_->clear();
        if (!cage_) {
            if (!seen.empty()) fuzz::fail("an I2C access on a board without a cage");
            return;
        }
        // Start-up programs the expander; only the monitor's reads count.
        std::vector<Access> reads;
        for (const Access &a : seen)
            if (!a.write) reads.push_back(a);
        published_.take(reads);
        if (!published_.inserted || !published_.present) return;
        const uint32_t want = published_.copy[12] == 1 ? hw::kFibreMode100 : hw::kFibreMode1000;
        uint32_t mode = 0;
        board([&](hw::Board &b) { mode = b.fibre.read(hw::kFibreModeReg) & hw::kFibreModeMask; });
        if (mode != want) fuzz::fail("the fibre mode does not follow rate byte 12");
    }

    void check_files() {
        if (!cage_) {
            if (sim_->exists(kSfpData)) fuzz::fail("sfp_data on a board without a cage");
            return;
        }
        const std::string present = fuzz::read_checked(*sim_, kSfpPresent);
        if (present != (published_.present ? "1\n" : "0\n"))
            fuzz::fail("sfp_present reads " + present);
        const std::string data = fuzz::read_checked(*sim_, kSfpData);
        const std::string want = sfp_data_of(published_.copy);
        if (data != want) fuzz::fail("sfp_data reads\n" + data + "instead of\n" + want);
        recorder_->clear();  // the status files' refresh makes no I2C access
    }

    fuzz::ByteReader &in_;
    std::unique_ptr<zorv_test::BusRecorder> recorder_;
    const bool cage_;
    Published published_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_events<Run>(data, size);
}
