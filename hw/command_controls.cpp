// SPDX-License-Identifier: LicenseRef-Proprietary
// hw poe, hw button, hw interlock, hw spi, hw flash: the board's controls as
// a person at the board sees them, and the SPI controller with its flash.
#include "hw/board_controls.h"
#include "hw/command_call.h"

namespace hw {

namespace {

// The largest 24-bit id, which matches the six hex digits that cmd_flash prints.
constexpr u32 kMaxFlashId = 0xFFFFFF;

// Every value other than Low and High reads as not driven, so a new LineDrive value would need its
// own case here.
const char *drive_name(LineDrive d) {
    return d == LineDrive::Low ? "low" : d == LineDrive::High ? "high" : "input (not driven)";
}

}  // namespace

int cmd_poe(const CommandCall &c) {
    if (c.argc != 1) return c.usage();
    c.board([&](Board &b) {
        // The cage tells the variants apart: a board without one has a single PoE output, eth4 on
        // GPIO 0, while the others have one expander line for each of eth0 to eth4.
        if (!b.has_cage()) {
            c.out.put("eth").dec(kK70PoePort).put(" gpio ").dec(kK70PoeGpio).put(": ");
            c.out.put(drive_name(poe_line(b, kK70PoePort))).put('\n');
            return;
        }
        for (u32 p = 0; p < kExpanderPoePorts; ++p)
            c.out.put("eth")
                .dec(p)
                .put(" line 0.")
                .dec(p)
                .put(": ")
                .put(drive_name(poe_line(b, p)))
                .put('\n');
    });
    return kStatusOk;
}

int cmd_button(const CommandCall &c) {
    if (c.argc == 1) {
        bool held = false;
        c.board([&](Board &b) { held = button_held(b); });
        c.out.put("button: ").put(held ? "pressed" : "released").put('\n');
        return kStatusOk;
    }
    // Both words are checked here, so the single test for "press" below is enough: whatever is not
    // "press" must be "release".
    if (c.argc != 2 || (!same(c.argv[1], "press") && !same(c.argv[1], "release"))) return c.usage();
    const bool press = same(c.argv[1], "press");
    c.board([&](Board &b) {
        if (press)
            press_button(b);
        else
            release_button(b);
    });
    return kStatusOk;
}

int cmd_interlock(const CommandCall &c) {
    if (c.argc == 1) {
        // Both inputs are read within one board call, so the printed pair belongs to one moment.
        c.board([&](Board &b) {
            c.out.put("interlock 1.4: ")
                .put(b.expander.input_level(kInterlockLine14) ? "high" : "low");
            c.out.put(", 1.5: ")
                .put(b.expander.input_level(kInterlockLine15) ? "high" : "low")
                .put('\n');
        });
        return kStatusOk;
    }
    if (c.argc != 3 || (!same(c.argv[1], "1.4") && !same(c.argv[1], "1.5")) ||
        (!same(c.argv[2], "high") && !same(c.argv[2], "low")))
        return c.usage();
    // The check above let through only "1.4" and "1.5", and only "high" and "low", so each choice
    // needs just one comparison.
    const u32 line = same(c.argv[1], "1.4") ? kInterlockLine14 : kInterlockLine15;
    const bool high = same(c.argv[2], "high");
    c.board([&](Board &b) { set_interlock(b, line, high); });
    return kStatusOk;
}

int cmd_spi(const CommandCall &c) {
    if (c.argc == 1) {
        c.board([&](Board &b) {
            // The setting first, as hw vtbl shows it; then whether a
            // transaction is still running (one a reader gave up on).
            if (b.spi.stuck())
                c.out.put("spi: stuck, ");
            else
                c.out.put("spi: busy for ")
                    .dec(b.spi.busy_reads())
                    .put(" reads, ")
                    .put(b.spi.busy() ? "busy now, " : "idle now, ");
            // The counts follow in both cases; the setting printed before them ends in a comma and
            // a space so that the line runs on.
            c.out.dec(b.spi.starts())
                .put(" transactions, ")
                .dec(b.spi.ignored_starts())
                .put(" starts ignored, ");
            c.out.dec(b.spi.unselected_starts()).put(" without the flash selected\n");
        });
        return kStatusOk;
    }
    BusyTiming t;
    // A nonzero status means parse_busy_timing has already written its error, so it is passed on
    // and the controller keeps its timing.
    if (const int st = parse_busy_timing(c, &t)) return st;
    c.board([&](Board &b) {
        if (t.kind == BusyTiming::Stuck)
            b.spi.set_stuck(true);
        else if (t.kind == BusyTiming::Normal)
            b.spi.set_normal();
        else {
            // An earlier `hw spi stuck` has to be undone as well as the count set: `hw spi busy 3`
            // after it clears the stuck flag and then asks for 3 busy polls.
            b.spi.set_stuck(false);
            b.spi.set_busy_reads(t.polls);
        }
    });
    return kStatusOk;
}

int cmd_flash(const CommandCall &c) {
    if (c.argc == 1) {
        c.board([&](Board &b) {
            const SpiNorFlash &f = b.flash;
            c.out.put("flash: id ")
                .hex(f.id(), 6)
                .put(", ")
                .dec(f.transactions())
                .put(" transactions");
            // The last bytes sent are shown only once there has been a transaction; before that
            // the line ends after the count.
            if (f.transactions()) {
                c.out.put(", last sent:");
                for (size_t i = 0; i < f.last_mosi_len(); ++i)
                    c.out.put(' ').byte(f.last_mosi()[i]);
            }
            c.out.put('\n');
        });
        return kStatusOk;
    }
    if (c.argc != 3 || !same(c.argv[1], "id")) return c.usage();
    u32 id;
    // The range is tested only after a successful parse. 0xffffff is accepted and 0x1000000 is
    // refused, with the flash keeping its old id.
    if (!parse_u32(c.argv[2], &id) || id > kMaxFlashId) return c.bad("id", 2, "(0 to 0xffffff)");
    c.board([&](Board &b) { b.flash.set_id(id); });
    return kStatusOk;
}

}  // namespace hw
