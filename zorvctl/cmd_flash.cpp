// SPDX-License-Identifier: LicenseRef-Proprietary
// flash id | flash record: the flash0 device's two ioctl commands.
#include "zorvctl/tool.h"

namespace zorvctl {
namespace {

// Sends one of two ioctl commands to the flash device and reports the bytes that come back, as
// JSON or as text. The request is first filled with marker values, so the status afterwards
// separates success, a failed read and a command that got no answer. Problems leave the do-while
// block early with a message in the context, and the output step and finish() still follow.
constexpr unsigned kCmdGetId = 1;
constexpr unsigned kCmdGetData = 2;
// Presets, so that a status or a byte the driver did not write shows.
constexpr u32 kPresetStatus = 0x55555555;
constexpr u32 kPresetReserved = 0xAAAAAAAA;
constexpr u8 kPresetByte = 0xEE;
constexpr u32 kStatusOk = 0;
constexpr u32 kStatusFailed = 1;

// A null sep runs the digits together, as the JSON output wants; otherwise sep goes between bytes
// and not after the last.
void hex_bytes(Text &t, const u8 *p, unsigned n, const char *sep) {
    for (unsigned i = 0; i < n; ++i) {
        if (i && sep) t.add(sep);
        t.hex(p[i], 2);
    }
}

}  // namespace

int cmd_flash(Ctx &c, int argc, const char *const *argv) {
    bool id = argc == 2 && str_eq(argv[1], "id");
    bool record = argc == 2 && str_eq(argv[1], "record");
    FlashArg arg;
    for (u8 &byte : arg.id) byte = kPresetByte;
    for (u8 &byte : arg.data) byte = kPresetByte;
    arg.reserved = kPresetReserved;
    arg.status = kPresetStatus;
    bool have = false;
    do {
        if (!id && !record) {
            c.usage().add("usage: zorvctl flash id|record");
            break;
        }
        long rc = c.files.ioctl(c.opt.dev, id ? kCmdGetId : kCmdGetData, arg);
        if (rc < 0) {
            c.system_error(c.opt.dev, rc);
            break;
        }
        // A non-negative return is not enough: the status in the record decides. A value other
        // than 0 or 1, including the untouched preset, is reported below as an unanswered command.
        if (arg.status == kStatusOk) {
            have = true;
            break;
        }
        c.outcome = Outcome::Error;
        c.file.add(c.opt.dev);
        c.msg.add(c.opt.dev);
        if (arg.status == kStatusFailed) {
            c.msg.add(": the flash could not be read: status 1");
            c.cause.add(
                "the SPI controller stayed busy or the flash did not answer; see the kernel log");
        } else {
            c.msg.add(": the driver did not answer the command: status 0x").hex(arg.status, 8);
            // Plain command numbers can collide with the kernel's own: on
            // x86 command 2 is the generic FIGETBSZ, answered before any
            // driver sees it (MIPS encodes that one differently).
            c.cause.add(
                "the driver never saw the command; is this the flash0 device, on the board's "
                "kernel?");
        }
    } while (false);
    // Testing have first keeps preset bytes from being taken for a signature after a failure.
    bool sfdp = have && record && arg.data[0] == 'S' && arg.data[1] == 'F' && arg.data[2] == 'D' &&
                arg.data[3] == 'P';

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, record ? "flash record" : "flash id");
        j.key("device").str(c.opt.dev).key("status");
        // The preset still in place means no status was written, so JSON gives null instead of
        // 1431655765.
        if (arg.status != kPresetStatus)
            j.num(arg.status);
        else
            j.null();
        char hex[160];
        Text t(hex, sizeof hex);
        if (record) {
            hex_bytes(t, arg.data, sizeof arg.data, nullptr);
            j.key("data").str_or_null(have ? hex : nullptr).key("sfdp");
            if (have)
                j.boolean(sfdp);
            else
                j.null();
        } else {
            hex_bytes(t, arg.id, sizeof arg.id, nullptr);
            j.key("id").str_or_null(have ? hex : nullptr);
        }
        c.json_end(j);
    } else if (!c.failed()) {
        if (id) {
            c.out.add("flash id: ");
            hex_bytes(c.out, arg.id, sizeof arg.id, " ");
            c.out.ch('\n');
        } else {
            // Each row reads 16 bytes, so the size of arg.data must be a multiple of 16 or the
            // last row would run past its end. The second row is labelled "10", its offset in hex.
            for (unsigned row = 0; row < sizeof arg.data; row += 16) {
                c.out.hex(row, 2).add(": ");
                hex_bytes(c.out, arg.data + row, 16, " ");
                c.out.add("  ");
                for (unsigned i = 0; i < 16; ++i) {
                    u8 b = arg.data[row + i];
                    // Bytes outside 0x20 to 0x7e show as a dot, which keeps control characters off
                    // the terminal.
                    c.out.ch(b >= 0x20 && b < 0x7f ? static_cast<char>(b) : '.');
                }
                c.out.ch('\n');
            }
            c.out.add(sfdp ? "signature: SFDP\n"
                           : "signature: none (the record does not start with \"SFDP\")\n");
        }
    }
    return c.finish();
}

}  // namespace zorvctl
