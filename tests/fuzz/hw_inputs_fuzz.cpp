// SPDX-License-Identifier: LicenseRef-Proprietary
// Hands the module the I/O expander's and the SoC GPIO bank's inputs at any
// level, and their registers as other code might have left them; on a
// board of the fuzzed variant (ZORV_FUZZ_BOARD).
//
// An input is a chain of events, each an op byte (taken modulo 9) and its
// arguments; events before the first LOAD are the board's state when the
// module starts (CYCLE, BUTTON and POE load it first, and so does the end):
//   0 LEVELS   [2 bytes LE]: what the board drives on expander lines 0 to 15
//   1 EXPREG   [register mod 8] [value]: an expander register, changed behind the module
//   2 PINS     [4 bytes LE]: what the board drives on GPIO pins 0 to 31
//   3 GPIODIR  [4 bytes LE]: the GPIO direction register, changed behind the module
//   4 MODULE   [b]: an SFP module seated in the cage (bit 0), or none
//   5 CYCLE    one monitor cycle
//   6 BUTTON   global/freset read
//   7 POE      [port] [mode mod 8]: written to the port's poe file
//   8 LOAD
// Ports are taken modulo the board's count. Missing bytes are zero.
//
// The register values the module reads are the oracle. Start-up writes
// the expander's output latches low, then makes lines 0.0 to 0.4 outputs
// (k71, k72; k70 has no expander and nothing may reach it). Each monitor
// cycle reads input port 0 once; sfp_present then says whether line 0.5
// read low. A freset read clears only pin 12's direction bit, then reads
// the data register once: "1" exactly when pin 12 read low. A poe write
// the port accepts (docs/abi: a mode of poe_cap, other than the current
// one) reads output port 0 and writes it back with only the port's line
// changed, except on k72 when it switches eth0 on while input 1.4 or 1.5
// reads high: then nothing is written and poe keeps its mode; k70 drives
// GPIO 0 instead, its direction and data each changed in that bit alone.
// At the end every file of the tree reads as tree_reads.h requires.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hw/board_controls.h"
#include "hw/sfp_default_module.h"
#include "tests/fuzz/fresh_board.h"
#include "tests/fuzz/tree_reads.h"
#include "tests/support/bus_recorder.h"

namespace {

using zorv_test::Access;

constexpr uint32_t kExpander = 0x25;
constexpr uint32_t kDir = hw::kMmioGpioDirection, kData = hw::kMmioGpioData;
constexpr uint32_t kButtonBit = 1u << hw::kResetButtonGpio;
constexpr uint32_t kK70PoeBit = 1u << hw::kK70PoeGpio;
constexpr uint8_t kPresentBit = 1u << 5;
constexpr uint8_t kInterlockBits = (1u << 4) | (1u << 5);
constexpr unsigned kPoeModes = 6;

enum Op { kLevels, kExpReg, kPins, kGpioDir, kModule, kCycle, kButton, kPoe, kLoad, kOps };

class Run : fuzz::FreshBoard {
public:
    explicit Run(fuzz::ByteReader &in) : in_(in), expander_(fuzz::board() != hw::Variant::K70) {}

    void event() {
        switch (in_.u8() % kOps) {
        case kLevels: {
            const uint16_t levels = in_.u16();
            board([&](hw::Board &b) {
                for (uint32_t l = 0; l < hw::Expander::kLines; ++l)
                    b.expander.set_input_level(l, (levels >> l) & 1);
            });
            break;
        }
        case kExpReg: {
            const uint32_t reg = in_.u8() % 8;
            const uint8_t v = in_.u8();
            board([&](hw::Board &b) { b.expander.write(reg, v); });
            break;
        }
        case kPins: {
            const uint32_t levels = in_.u32();
            board([&](hw::Board &b) {
                for (uint32_t p = 0; p < hw::GpioBank::kPins; ++p)
                    b.gpio.set_external_level(p, (levels >> p) & 1);
            });
            break;
        }
        case kGpioDir: {
            const uint32_t dir = in_.u32();
            board([&](hw::Board &b) { b.gpio.write_direction(dir); });
            break;
        }
        case kModule: {
            const bool seat = in_.u8() & 1;
            board([&](hw::Board &b) {
                if (seat)
                    b.cage.insert(hw::sfp_default_module());
                else
                    b.cage.remove();
            });
            break;
        }
        case kCycle:
            load();
            cycle();
            break;
        case kButton:
            load();
            button();
            break;
        case kPoe: {
            const int port = in_.u8() % ports_;
            const unsigned mode = in_.u8() % 8;
            load();
            poe(port, mode);
            break;
        }
        case kLoad:
            load();
            break;
        }
    }

    void finish() {
        load();
        recorder_.reset();
        fuzz::read_every_file(*sim_);
    }

private:
    // What the module did on the expander and the GPIO bank since the last look.
    std::vector<Access> take() {
        std::vector<Access> seen = recorder_->all();
        recorder_->clear();
        if (!expander_)
            for (const Access &a : seen)
                if (a.bus == hw::BusKind::I2c) fuzz::fail("an I2C access on a board without one");
        return seen;
    }

    static bool is_expander(const Access &a, bool write, uint32_t reg) {
        return a.bus == hw::BusKind::I2c && a.dev == kExpander && a.write == write && a.reg == reg;
    }

    void load() {
        if (loaded_) return;
        recorder_ = std::make_unique<zorv_test::BusRecorder>(*sim_, [](const Access &a) {
            return a.bus == hw::BusKind::I2c ||
                   (a.bus == hw::BusKind::Mmio && (a.reg == kDir || a.reg == kData));
        });
        if (sim_->load() != 0) fuzz::fail("the module did not load");
        loaded_ = true;
        std::vector<Access> seen = take();
        if (!expander_) return;
        static const uint32_t kStartRegs[] = {2, 3, 6, 7};
        static const uint32_t kStartValues[] = {0x00, 0x00, 0xE0, 0xFF};
        std::vector<Access> writes;
        for (const Access &a : seen)
            if (a.bus == hw::BusKind::I2c && a.write) writes.push_back(a);
        if (writes.size() != 4) fuzz::fail("start-up did not make its four expander writes");
        for (int i = 0; i < 4; ++i)
            if (!is_expander(writes[i], true, kStartRegs[i]) || writes[i].value != kStartValues[i])
                fuzz::fail("start-up's expander writes are not outputs low, then directions");
        // The first monitor cycle ran with the load.
        std::vector<Access> rest;
        for (const Access &a : seen)
            if (!a.write) rest.push_back(a);
        take_presence(rest);
    }

    void take_presence(const std::vector<Access> &seen) {
        if (!expander_) return;
        for (const Access &a : seen)
            if (is_expander(a, false, 0)) present_ = (a.value & kPresentBit) == 0;
    }

    void cycle() {
        sim_->sleep_ms(1000);
        take_presence(take());
        if (!expander_) return;
        const std::string shown = fuzz::read_checked(*sim_, port_file(5, "sfp_present"));
        if (shown != (present_ ? "1\n" : "0\n"))
            fuzz::fail("sfp_present reads " + shown + " against the input port the monitor read");
        take();
    }

    void button() {
        uint32_t dir_before = 0;
        board([&](hw::Board &b) { dir_before = b.gpio.read_direction(); });
        take();
        const std::string shown =
            fuzz::read_checked(*sim_, "/sys/module/zorv_platform/global/freset");
        const std::vector<Access> seen = take();
        // Direction read and written back, then the data read.
        if (seen.size() != 3 || seen[0].reg != kDir || seen[0].write || seen[1].reg != kDir ||
            !seen[1].write || seen[2].reg != kData || seen[2].write)
            fuzz::fail("freset is not a direction change and one data read");
        if (seen[1].value != (seen[0].value & ~kButtonBit))
            fuzz::fail("freset changed other pins' directions");
        if (seen[0].value != dir_before) fuzz::fail("freset did not read the direction register");
        const bool held = (seen[2].value & kButtonBit) == 0;
        if (shown != (held ? "1\n" : "0\n")) fuzz::fail("freset reads " + shown);
    }

    void poe(int port, unsigned mode) {
        take();
        const std::string path = port_file(port, "poe");
        const unsigned cap = std::stoul(fuzz::read_checked(*sim_, port_file(port, "poe_cap")));
        const unsigned before = std::stoul(fuzz::read_checked(*sim_, path));
        sim_->write(path, std::to_string(mode) + "\n");
        const std::vector<Access> seen = take();
        const unsigned after = std::stoul(fuzz::read_checked(*sim_, path));
        const bool accepted = mode < kPoeModes && ((cap >> mode) & 1) && mode != before;
        const bool on = mode != 0;
        if (!accepted) {
            if (!seen.empty() || after != before) fuzz::fail("a poe write not accepted acted");
            return;
        }
        if (!expander_) {
            // Pin 0: direction set, then the level, each a read and a write.
            if (seen.size() != 4 || seen[0].reg != kDir || seen[1].reg != kDir ||
                seen[2].reg != kData || seen[3].reg != kData ||
                seen[1].value != (seen[0].value | kK70PoeBit) ||
                seen[3].value != ((seen[2].value & ~kK70PoeBit) | (on ? kK70PoeBit : 0)))
                fuzz::fail("k70's PoE pin is not driven alone");
            if (after != mode) fuzz::fail("k70's poe does not show the mode taken");
            return;
        }
        size_t i = 0;
        if (seen.empty() || !is_expander(seen[i], false, 2))
            fuzz::fail("poe did not read the outputs");
        const uint32_t outputs = seen[i++].value;
        if (fuzz::board() == hw::Variant::K72 && port == 0 && on) {
            if (i >= seen.size() || !is_expander(seen[i], false, 1))
                fuzz::fail("k72's eth0 switched on without a look at the interlock");
            if (seen[i++].value & kInterlockBits) {
                if (seen.size() != i || after != before)
                    fuzz::fail("eth0 switched on against the interlock");
                return;
            }
        }
        const uint32_t bit = 1u << port;
        if (seen.size() != i + 1 || !is_expander(seen[i], true, 2) ||
            seen[i].value != ((outputs & ~bit) | (on ? bit : 0)))
            fuzz::fail("poe did not change the port's output line alone");
        if (after != mode) fuzz::fail("poe does not show the mode taken");
    }

    fuzz::ByteReader &in_;
    std::unique_ptr<zorv_test::BusRecorder> recorder_;
    const bool expander_;
    bool present_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_events<Run>(data, size);
}
