// SPDX-License-Identifier: LicenseRef-Proprietary
// Hands the module a SPI flash and controller in any state: any JEDEC id,
// a chip that is missing or knows no SFDP, an SFDP space of any bytes, a
// controller that stays busy for any number of polls, hangs, or hangs in
// the middle of a sequence, and data registers holding stale bytes; then
// asks the flash0 device for its id and record. The flash and controller
// are the same on every variant; the board is ZORV_FUZZ_BOARD's.
//
// One simulated board, module loaded once, /dev/flash0 open; the flash
// and its controller go back to power-on before each input. An input is a
// chain of events, each an op byte (taken modulo 10) and its arguments:
//   0 ID       [3 bytes, most significant first]: the chip's JEDEC id
//   1 PRESENT  [b]: the chip fitted (bit 0)
//   2 SFDP     [b]: the chip answers the SFDP read (bit 0)
//   3 BYTES    [offset] [n] [n bytes]: written into the SFDP space (256 bytes)
//   4 FILL     [value]: the whole SFDP space
//   5 BUSY     [n]: busy for n polls after each start (n < 254), for the
//              module's 100000 polls (every wait times out: 254), or hung (255)
//   6 STICK    [n]: the (n mod 8)th start from now hangs the controller (0: none)
//   7 STALE    [register mod 8] [4 bytes LE]: a data register's content
//   8 GET_ID   ioctl command 1
//   9 GET_DATA ioctl command 2
// Missing bytes are zero.
//
// The record sits at the start of a page, the id buffer at the last three
// bytes of another and the data buffer at the last 64 of a third, each
// page followed by an unmapped one, so a copy of one byte too many faults.
// Checks after every ioctl: it answers 0; the status is 0 or 1; status 0
// for the id only with the chip's id in the buffer (and never 0 or all
// ones), for the record only with the chip's SFDP bytes 0 to 63 starting
// "SFDP"; a healthy controller and chip (fitted, not hung, answering
// within the module's polls, no hang requested) with a valid id or the
// signature answer status 0; nothing else in the three pages changes;
// the pins are handed back (pin-function field 2) and the controller left
// in single-buffer mode. Nothing sleeps with the SPI lock held.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/sim.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/process_board.h"

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kIdLen = 3;
constexpr uint32_t kDataLen = 64;
constexpr uint32_t kStatusAt = 12;
constexpr uint32_t kModulePolls = 100000;
constexpr uint8_t kPattern = 0xA5;
constexpr uint32_t kPinSpiGiveBack = 2u << hw::kPinSpiShift;

enum Op { kId, kPresent, kSfdp, kBytes, kFill, kBusy, kStick, kStale, kGetId, kGetData, kOps };

sim::Sim *g_sim = nullptr;
int g_fd = -1;
uint32_t g_pages[3];  // record, id buffer, data buffer

struct Chip {
    uint32_t id;
    bool present = true, sfdp = true, stuck = false, stick = false;
    uint32_t busy = 1;
};

std::vector<uint8_t> pages() {
    std::vector<uint8_t> out(3 * kPage);
    for (int i = 0; i < 3; ++i)
        if (!g_sim->user().peek(g_pages[i], &out[i * kPage], kPage)) fuzz::fail("a page went");
    return out;
}

class Run {
public:
    explicit Run(fuzz::ByteReader &in) : in_(in) {
        g_sim->with_board([&](hw::Board &b) {
            b.flash.power_on();
            b.pin_function = hw::kPinFunctionPowerOn;
            b.spi.power_on(&b.pin_function, &b.flash);
            chip_.id = b.flash.id();
        });
    }

    void event() {
        switch (in_.u8() % kOps) {
        case kId: {
            const uint32_t hi = in_.u8(), mid = in_.u8();
            chip_.id = hi << 16 | mid << 8 | in_.u8();
            board([&](hw::Board &b) { b.flash.set_id(chip_.id); });
            break;
        }
        case kPresent:
            chip_.present = in_.u8() & 1;
            board([&](hw::Board &b) { b.flash.set_present(chip_.present); });
            break;
        case kSfdp:
            chip_.sfdp = in_.u8() & 1;
            board([&](hw::Board &b) { b.flash.set_sfdp_supported(chip_.sfdp); });
            break;
        case kBytes: {
            const uint8_t at = in_.u8();
            const std::string bytes = in_.bytes(in_.u8());
            board([&](hw::Board &b) {
                b.flash.set_sfdp(at, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            });
            break;
        }
        case kFill: {
            const uint8_t v = in_.u8();
            board([&](hw::Board &b) { b.flash.fill_sfdp(v); });
            break;
        }
        case kBusy: {
            const uint8_t n = in_.u8();
            chip_.stuck = n == 255;
            chip_.busy = n < 254 ? n : kModulePolls;
            board([&](hw::Board &b) {
                b.spi.set_stuck(chip_.stuck);
                if (!chip_.stuck) b.spi.set_busy_reads(chip_.busy);
            });
            break;
        }
        case kStick: {
            const uint32_t nth = in_.u8() % 8;
            chip_.stick = chip_.stick || nth != 0;
            board([&](hw::Board &b) { b.spi.stick_at_start(nth); });
            break;
        }
        case kStale: {
            const uint32_t reg = hw::kSpiData0 + 4 * (in_.u8() % hw::kSpiDataRegs);
            const uint32_t v = in_.u32();
            board([&](hw::Board &b) { b.spi.poke(reg, v); });
            break;
        }
        case kGetId:
            ioctl(1);
            break;
        case kGetData:
            ioctl(2);
            break;
        }
    }

private:
    template <typename F>
    void board(F f) {
        g_sim->with_board(f);
    }

    bool healthy() {
        bool stuck = false;
        board([&](hw::Board &b) { stuck = b.spi.stuck(); });
        return chip_.present && !stuck && !chip_.stick && chip_.busy < kModulePolls;
    }

    void ioctl(unsigned cmd) {
        const uint32_t id_buf = g_pages[1] + kPage - kIdLen;
        const uint32_t data_buf = g_pages[2] + kPage - kDataLen;
        std::vector<uint8_t> fill(kPage, kPattern);
        for (uint32_t p : g_pages) g_sim->user().poke(p, fill.data(), kPage);
        const uint32_t rec[4] = {id_buf, data_buf, 0x5A5A5A5A, 0x55555555};
        g_sim->user().poke(g_pages[0], rec, sizeof rec);
        const std::vector<uint8_t> before = pages();
        const bool was_healthy = healthy();
        uint8_t sfdp[kDataLen];
        board([&](hw::Board &b) { std::memcpy(sfdp, b.flash.sfdp(), kDataLen); });

        const long rc = g_sim->ioctl(g_fd, cmd, g_pages[0]);
        if (rc != 0) fuzz::fail("flash0 answered " + std::to_string(rc));
        const std::vector<uint8_t> after = pages();
        int32_t status;
        std::memcpy(&status, &after[kStatusAt], sizeof status);
        if (status != 0 && status != 1) fuzz::fail("a status of " + std::to_string(status));

        // What may change: the status, and the command's buffer on success.
        const size_t buf_at = cmd == 1 ? kPage + kPage - kIdLen : 2 * kPage + kPage - kDataLen;
        const size_t buf_len = cmd == 1 ? kIdLen : kDataLen;
        for (size_t i = 0; i < after.size(); ++i) {
            const bool in_status = i >= kStatusAt && i < kStatusAt + 4;
            const bool in_buf = status == 0 && i >= buf_at && i < buf_at + buf_len;
            if (after[i] != before[i] && !in_status && !in_buf)
                fuzz::fail("flash0 wrote outside the status and its buffer");
        }
        const uint8_t *got = &after[buf_at];
        if (cmd == 1) {
            const uint32_t id = uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2];
            const bool valid = chip_.id != 0 && chip_.id != 0xFFFFFF;
            if (status == 0 && (id != chip_.id || !valid || !chip_.present))
                fuzz::fail("an id the chip did not give");
            if (status != 0 && was_healthy && valid) fuzz::fail("a healthy chip's id failed");
        } else {
            const bool signed_ = std::memcmp(sfdp, "SFDP", 4) == 0;
            if (status == 0 && (std::memcmp(got, sfdp, kDataLen) != 0 || !signed_ || !chip_.sfdp ||
                                !chip_.present))
                fuzz::fail("a record the chip did not give");
            if (status != 0 && was_healthy && chip_.sfdp && signed_)
                fuzz::fail("a healthy chip's record failed");
        }
        board([&](hw::Board &b) {
            if ((b.pin_function & hw::kPinSpiMask) != kPinSpiGiveBack)
                fuzz::fail("the SPI pins were not handed back");
            if (b.spi.peek(hw::kSpiMaster) & hw::kSpiMasterMoreBuf)
                fuzz::fail("the controller was left in more-buffer mode");
        });
        if (g_sim->atomic_sleep_violations() != 0) fuzz::fail("a sleep with the SPI lock held");
    }

public:
    void finish() { g_sim->dmesg_clear(); }  // the module's time-out lines

private:
    fuzz::ByteReader &in_;
    Chip chip_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_sim = &fuzz::process_board();
    g_fd = fuzz::open_flash0();
    for (auto &p : g_pages) p = g_sim->user().map(kPage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_events<Run>(data, size);
}
