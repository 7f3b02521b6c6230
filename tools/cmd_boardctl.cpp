// SPDX-License-Identifier: LicenseRef-Proprietary
// The flash0 device node and its ioctl.
#include <cstdio>
#include <cstring>

#include "tools/console.h"
#include "tools/paths.h"

namespace console {
namespace {

// The ioctl record as 32-bit user space lays it out.
constexpr hw::u32 kRecordSize = 16;
// Byte offsets of four 32-bit words, stored little-endian by put_le32; the last starts at 12 and
// ends at kRecordSize.
constexpr hw::u32 kRecIdBuf = 0, kRecDataBuf = 4, kRecReserved = 8, kRecStatus = 12;
constexpr hw::u32 kIdLen = 3;
constexpr hw::u32 kDataLen = 64;
// Presets, so that a field or byte the driver leaves alone is visible.
constexpr hw::u32 kPresetStatus = 0x55555555;
constexpr hw::u32 kPresetReserved = 0xAAAAAAAA;
constexpr hw::u8 kPresetByte = 0xEE;
// The record and each buffer get a mapping of this size to themselves, so each can be left
// unmapped independently of the others.
constexpr hw::u32 kMapSize = 4096;

int mknod(Console &c, const CommandLine &line) {
    unsigned major, minor;
    if (line.words.size() != 5 || line.words[2] != "c" || !parse_u32(line.words[3], major) ||
        !parse_u32(line.words[4], minor))
        return usage_error(c, "mknod");
    std::string path = resolve_path(line.words[1]);
    int rc = c.backend().mknod(path, major, minor);
    if (rc < 0) {
        c.errno_err("mknod: " + line.words[1], rc);
        return 1;
    }
    c.nodes[path] = {major, minor};
    return 0;
}

// The separator goes before each byte but the first, so no line ends in a space. Every sixteenth
// byte starts a new line: 64 bytes give four lines, with the indent lining up the later ones under
// the first.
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

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by 24
// would run into the sign bit.
hw::u32 le32(const hw::u8 *p) {
    return static_cast<hw::u32>(p[0]) | static_cast<hw::u32>(p[1]) << 8 |
           static_cast<hw::u32>(p[2]) << 16 | static_cast<hw::u32>(p[3]) << 24;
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
    Backend &s = c.backend();
    int fd = s.open(resolve_path(given));
    if (fd < 0) {
        c.errno_err("ioctl: " + given, fd);
        return 1;
    }
    UserMemory &mem = s.user();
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
        // The buffer addresses are the mapper's choice: shown as given, or as
        // what the driver wrote over them.
        const auto pointer = [&](const char *label, hw::u32 got, hw::u32 given) {
            text += label + hex(got, 8) + (got == given ? " (as given)" : "") + "\n";
        };
        pointer("id_buf:   ", le32(back + kRecIdBuf), idb);
        pointer("data_buf: ", le32(back + kRecDataBuf), datab);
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
    // The record is shown either way; a call that failed is a failed command.
    return rc < 0 ? 1 : 0;
}

}  // namespace

void register_boardctl_commands(Console &c) {
    c.add({"mknod", "PATH c MAJOR MINOR", "make a character device node", mknod});
    c.add({"ioctl", "PATH CMD [--bad-record|--bad-id-buf|--bad-data-buf]",
           "run an ioctl on a flash_cmd_arg record with preset fields and show what changed "
           "(a failed call fails the command)",
           ioctl});
}

}  // namespace console
