// Board controls: GPIO pins, the PoE lines, the reset button, the k72
// interlock inputs, the SPI controller and its flash, and the flash0 device
// node with its ioctl.
#include <cstdio>
#include <cstring>

#include "hw/board_controls.h"
#include "tools/console.h"
#include "tools/paths.h"

namespace console {
namespace {

constexpr hw::u32 kMaxFlashId = 0xFFFFFF;

// The ioctl record as 32-bit user space lays it out.
constexpr hw::u32 kRecordSize = 16;
constexpr hw::u32 kRecIdBuf = 0, kRecDataBuf = 4, kRecReserved = 8, kRecStatus = 12;
constexpr hw::u32 kIdLen = 3;
constexpr hw::u32 kDataLen = 64;
// Presets, so that a field or byte the driver leaves alone is visible.
constexpr hw::u32 kPresetStatus = 0x55555555;
constexpr hw::u32 kPresetReserved = 0xAAAAAAAA;
constexpr hw::u8 kPresetByte = 0xEE;
constexpr hw::u32 kMapSize = 4096;

bool is_k70(Console &c) { return c.sim().config().variant == hw::Variant::K70; }

const char *drive_name(hw::LineDrive d) {
    return d == hw::LineDrive::Low ? "low" : d == hw::LineDrive::High ? "high" : "input (not driven)";
}

int poe(Console &c, const CommandLine &line) {
    if (line.words.size() != 2) return usage_error(c, "hw poe");
    std::string text;
    c.hw([&](hw::Board &b) {
        if (is_k70(c)) {
            text = "eth" + std::to_string(hw::kK70PoePort) + " gpio " + std::to_string(hw::kK70PoeGpio) + ": " +
                   drive_name(hw::poe_line(b, hw::kK70PoePort)) + "\n";
            return;
        }
        for (hw::u32 p = 0; p < hw::kExpanderPoePorts; ++p)
            text += "eth" + std::to_string(p) + " line 0." + std::to_string(p) + ": " +
                    drive_name(hw::poe_line(b, p)) + "\n";
    });
    c.out(text);
    return 0;
}

int button(Console &c, const CommandLine &line) {
    if (line.words.size() == 2) {
        bool held = false;
        c.hw([&](hw::Board &b) { held = hw::button_held(b); });
        c.out(std::string("button: ") + (held ? "pressed" : "released") + "\n");
        return 0;
    }
    if (line.words.size() != 3 || (line.words[2] != "press" && line.words[2] != "release"))
        return usage_error(c, "hw button");
    bool press = line.words[2] == "press";
    c.hw([&](hw::Board &b) {
        if (press)
            hw::press_button(b);
        else
            hw::release_button(b);
    });
    return 0;
}

int interlock(Console &c, const CommandLine &line) {
    if (line.words.size() == 2) {
        std::string text;
        c.hw([&](hw::Board &b) {
            text = std::string("interlock 1.4: ") + (b.expander.input_level(hw::kInterlockLine14) ? "high" : "low") +
                   ", 1.5: " + (b.expander.input_level(hw::kInterlockLine15) ? "high" : "low") + "\n";
        });
        c.out(text);
        return 0;
    }
    if (line.words.size() != 4 || (line.words[2] != "1.4" && line.words[2] != "1.5") ||
        (line.words[3] != "high" && line.words[3] != "low"))
        return usage_error(c, "hw interlock");
    hw::u32 lineno = line.words[2] == "1.4" ? hw::kInterlockLine14 : hw::kInterlockLine15;
    bool high = line.words[3] == "high";
    c.hw([&](hw::Board &b) { hw::set_interlock(b, lineno, high); });
    return 0;
}

int spi(Console &c, const CommandLine &line) {
    if (line.words.size() == 2) {
        std::string text;
        c.hw([&](hw::Board &b) {
            text = std::string("spi: ") + (b.spi.stuck() ? "stuck" : b.spi.busy() ? "busy" : "idle") + ", " +
                   std::to_string(b.spi.starts()) + " transactions, " + std::to_string(b.spi.ignored_starts()) +
                   " starts ignored, " + std::to_string(b.spi.unselected_starts()) + " without the flash selected\n";
        });
        c.out(text);
        return 0;
    }
    if (line.words.size() == 4 && line.words[2] == "busy") {
        const std::string &how = line.words[3];
        unsigned n;
        if (how == "stuck" || how == "normal") {
            bool stuck = how == "stuck";
            c.hw([&](hw::Board &b) { b.spi.set_stuck(stuck); });
            return 0;
        }
        if (parse_u32(how, n)) {
            c.hw([&](hw::Board &b) { b.spi.set_busy_reads(n); });
            return 0;
        }
    }
    return usage_error(c, "hw spi");
}

int flash(Console &c, const CommandLine &line) {
    if (line.words.size() == 2) {
        std::string text;
        c.hw([&](hw::Board &b) {
            const hw::SpiNorFlash &f = b.flash;
            text = "flash: id " + hex(f.id(), 6) + ", " + std::to_string(f.transactions()) + " transactions";
            if (f.transactions()) {
                text += ", last sent:";
                for (size_t i = 0; i < f.last_mosi_len(); ++i) {
                    char buf[8];
                    snprintf(buf, sizeof buf, " %02x", f.last_mosi()[i]);
                    text += buf;
                }
            }
        });
        c.out(text + "\n");
        return 0;
    }
    unsigned id;
    if (line.words.size() == 4 && line.words[2] == "id" && parse_u32(line.words[3], id) && id <= kMaxFlashId) {
        c.hw([&](hw::Board &b) { b.flash.set_id(id); });
        return 0;
    }
    return usage_error(c, "hw flash");
}

int mknod(Console &c, const CommandLine &line) {
    unsigned major, minor;
    if (line.words.size() != 5 || line.words[2] != "c" || !parse_u32(line.words[3], major) ||
        !parse_u32(line.words[4], minor))
        return usage_error(c, "mknod");
    std::string path = resolve_path(line.words[1]);
    int rc = c.sim().mknod(path, major, minor);
    if (rc < 0) {
        c.errno_err("mknod: " + line.words[1], rc);
        return 1;
    }
    c.nodes[path] = {major, minor};
    return 0;
}

std::string bytes_hex(const hw::u8 *p, hw::u32 n, const std::string &indent) {
    std::string s;
    for (hw::u32 i = 0; i < n; ++i) {
        if (i) s += i % 16 == 0 ? "\n" + indent : " ";
        char buf[4];
        snprintf(buf, sizeof buf, "%02x", p[i]);
        s += buf;
    }
    return s;
}

hw::u32 le32(const hw::u8 *p) {
    return static_cast<hw::u32>(p[0]) | static_cast<hw::u32>(p[1]) << 8 | static_cast<hw::u32>(p[2]) << 16 |
           static_cast<hw::u32>(p[3]) << 24;
}

void put_le32(hw::u8 *p, hw::u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<hw::u8>(v >> (8 * i));
}

int ioctl(Console &c, const CommandLine &line) {
    if (line.words.size() < 3) return usage_error(c, "ioctl");
    unsigned cmd;
    if (!parse_u32(line.words[2], cmd)) {
        c.err("ioctl: bad command '" + line.words[2] + "'");
        return 1;
    }
    bool bad_record = false, bad_id = false, bad_data = false;
    for (size_t i = 3; i < line.words.size(); ++i) {
        const std::string &w = line.words[i];
        if (w == "--bad-record")
            bad_record = true;
        else if (w == "--bad-id-buf")
            bad_id = true;
        else if (w == "--bad-data-buf")
            bad_data = true;
        else
            return usage_error(c, "ioctl");
    }
    const std::string &given = line.words[1];
    sim::Sim &s = c.sim();
    int fd = s.open(resolve_path(given));
    if (fd < 0) {
        c.errno_err("ioctl: " + given, fd);
        return 1;
    }
    sim::UserMemory &mem = s.user();
    // An address that was mapped and is no more: touching it faults.
    hw::u32 hole = mem.map(kMapSize);
    mem.unmap(hole);
    hw::u32 rec = bad_record ? hole : mem.map(kMapSize);
    hw::u32 idb = bad_id ? hole : mem.map(kMapSize);
    hw::u32 datab = bad_data ? hole : mem.map(kMapSize);

    hw::u8 record[kRecordSize];
    put_le32(record + kRecIdBuf, idb);
    put_le32(record + kRecDataBuf, datab);
    put_le32(record + kRecReserved, kPresetReserved);
    put_le32(record + kRecStatus, kPresetStatus);
    hw::u8 preset[kDataLen];
    memset(preset, kPresetByte, sizeof preset);
    if (!bad_record) mem.poke(rec, record, kRecordSize);
    if (!bad_id) mem.poke(idb, preset, kIdLen);
    if (!bad_data) mem.poke(datab, preset, kDataLen);

    long rc = s.ioctl(fd, cmd, rec);
    s.close(fd);

    std::string text = "result: " + std::to_string(rc);
    if (rc < 0) text += " (" + strerror_text(rc) + ")";
    text += "\n";
    hw::u8 back[kRecordSize];
    if (!bad_record && mem.peek(rec, back, kRecordSize)) {
        text += "id_buf:   " + hex(le32(back + kRecIdBuf), 8) + "\n";
        text += "data_buf: " + hex(le32(back + kRecDataBuf), 8) + "\n";
        text += "reserved: " + hex(le32(back + kRecReserved), 8) + "\n";
        text += "status:   " + hex(le32(back + kRecStatus), 8) + "\n";
    } else {
        text += "record:   " + hex(rec, 8) + " (not mapped)\n";
    }
    hw::u8 buf[kDataLen];
    if (!bad_id && mem.peek(idb, buf, kIdLen))
        text += "id:       " + bytes_hex(buf, kIdLen, "          ") + "\n";
    else
        text += "id:       (not mapped)\n";
    if (!bad_data && mem.peek(datab, buf, kDataLen))
        text += "data:     " + bytes_hex(buf, kDataLen, "          ") + "\n";
    else
        text += "data:     (not mapped)\n";
    for (hw::u32 a : {rec, idb, datab})
        if (a != hole) mem.unmap(a);
    c.out(text);
    return 0;
}

}  // namespace

void register_boardctl_commands(Console &c) {
    c.add({"hw poe", "", "the PoE output lines' levels", poe});
    c.add({"hw button", "[press|release]", "the reset button (GPIO 12, low while held)", button});
    c.add({"hw interlock", "[1.4|1.5 high|low]", "the k72 PoE interlock inputs on expander lines 1.4 and 1.5",
           interlock});
    c.add({"hw spi", "[busy stuck|normal|N]", "the SPI controller: stuck busy, normal, or busy for N polls", spi});
    c.add({"hw flash", "[id 0xXXXXXX]", "the SPI flash: its JEDEC id, and what it was last sent", flash});
    c.add({"mknod", "PATH c MAJOR MINOR", "make a character device node", mknod});
    c.add({"ioctl", "PATH CMD [--bad-record|--bad-id-buf|--bad-data-buf]",
           "run an ioctl on a flash_cmd_arg record with preset fields and show what changed", ioctl});
}

}  // namespace console
