// SPDX-License-Identifier: LicenseRef-Proprietary
// Runs zorvctl on arguments of any words against a board whose files say
// anything: every file the tool reads (the port files' numbers, sfp_data,
// switch0's port_vlans, lock and switched_ports, global/freset,
// /proc/octeon_info) holds the input's text or fails with an error, every
// write reports what the input says, and the flash0 ioctl leaves the record
// the input gives. The tool reaches them only through its file-access
// interface (zorvctl/files.h), as on the board.
//
// An input:
//   [flags: bit 0 adds --json, bit 1 -v] [n: number of words, mod 16]
//   n times [length] [that many bytes]: the words after the options
//   then records to its end, each [kind] [file] [length, 2 bytes LE] [bytes]:
//     kind mod 4 = 0  one more text of the file: read k gives text k, the
//                     last one again after that (a write can be followed by
//                     a different read-back)
//     kind mod 4 = 1  the file fails to open: -errno from kErrors[bytes[0]]
//     kind mod 4 = 2  writes to the file report: all of it, one byte less,
//                     0 or -errno (bytes[0] mod 4)
//     kind mod 4 = 3  the ioctl's answer: [result: 0, -ENOTTY, -ENOENT,
//                     -EFAULT by bytes[0] mod 4] [status, 4 LE] [reserved,
//                     4 LE] [3 id bytes] [64 data bytes]
//   The file is kFiles[file mod count]. A file with no record does not
//   exist (-ENOENT). Missing bytes are zero.
//
// Checks: the exit status is 0, 1 or 2; with --json or -j (and no --help)
// standard output is exactly one strict JSON document and a newline,
// standard error stays empty, and the document's "result" agrees with the
// exit status; without it a failure says why on standard error, in lines.
// Whatever the words and the files hold, neither stream carries a byte
// outside printable ASCII but the line end of the tool's own lines: no byte
// from outside reaches the terminal raw.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_board.h"
#include "tests/support/json_document_check.h"
#include "tests/support/zorvctl_run.h"
#include "zorvctl/tool.h"

namespace {

constexpr long kNoSuchFile = -2;
constexpr long kErrors[] = {kNoSuchFile, -13, -5, -19, -22, -21, -20, -16};
constexpr const char *kPortFiles[] = {"on_switch", "carrier", "speed",       "duplex",  "autoneg",
                                      "poe",       "poe_cap", "sfp_present", "sfp_data"};
constexpr const char *kOtherFiles[] = {"/sys/module/zorv_platform/switch0/port_vlans",
                                       "/sys/module/zorv_platform/switch0/lock",
                                       "/sys/module/zorv_platform/switch0/switched_ports",
                                       "/sys/module/zorv_platform/global/freset",
                                       "/sys/module/zorv_platform/global/last_led",
                                       "/proc/octeon_info",
                                       "/dev/flash0"};
constexpr const char *kWriteOnly[] = {"power", "led", "change_sda"};

std::vector<std::string> all_files() {
    std::vector<std::string> out;
    for (int p = 0; p < 8; ++p) {
        const std::string dir = "/sys/module/zorv_platform/eth" + std::to_string(p) + "/";
        for (const char *f : kPortFiles) out.push_back(dir + f);
        for (const char *f : kWriteOnly) out.push_back(dir + f);
    }
    for (const char *f : kOtherFiles) out.push_back(f);
    return out;
}

const std::vector<std::string> kFiles = all_files();

struct File {
    std::vector<std::string> texts;
    size_t reads = 0;
    long open_error = 0;
    int write_mode = 0;  // 0 all, 1 one byte less, 2 nothing, 3 -EIO
};

class FuzzedFiles final : public zorvctl::Files {
public:
    std::map<std::string, File> files;
    long ioctl_result = -2;
    zorvctl::FlashArg answer{};

    long read_file(const char *path, char *buf, zorvctl::usize cap) override {
        auto it = files.find(path);
        if (it == files.end()) return kNoSuchFile;
        File &f = it->second;
        if (f.open_error) return f.open_error;
        if (f.texts.empty()) return kNoSuchFile;
        const std::string &t = f.texts[f.reads < f.texts.size() ? f.reads : f.texts.size() - 1];
        ++f.reads;
        const size_t n = t.size() < cap ? t.size() : cap;
        std::memcpy(buf, t.data(), n);
        return static_cast<long>(n);
    }

    long write_file(const char *path, const char *, zorvctl::usize len) override {
        auto it = files.find(path);
        if (it == files.end()) return kNoSuchFile;
        if (it->second.open_error) return it->second.open_error;
        switch (it->second.write_mode) {
        case 0:
            return static_cast<long>(len);
        case 1:
            return len ? static_cast<long>(len - 1) : 0;
        case 2:
            return 0;
        default:
            return -5;
        }
    }

    long ioctl(const char *, unsigned, zorvctl::FlashArg &arg) override {
        if (ioctl_result == 0) arg = answer;
        return ioctl_result;
    }
};

zorvctl::Buffers g_buffers;

void record(fuzz::ByteReader &in, FuzzedFiles &files) {
    const uint8_t kind = in.u8() % 4;
    const std::string &path = kFiles[in.u8() % kFiles.size()];
    const std::string bytes = in.some(in.u16());
    const uint8_t first = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
    File &f = files.files[path];
    switch (kind) {
    case 0:
        f.texts.push_back(bytes);
        break;
    case 1:
        f.open_error = kErrors[first % (sizeof kErrors / sizeof kErrors[0])];
        break;
    case 2:
        f.write_mode = first % 4;
        break;
    default: {
        static const long kResults[] = {0, -25, -2, -14};
        files.ioctl_result = kResults[first % 4];
        fuzz::ByteReader a(reinterpret_cast<const uint8_t *>(bytes.data()) + 1,
                           bytes.empty() ? 0 : bytes.size() - 1);
        files.answer.status = a.u32();
        files.answer.reserved = a.u32();
        for (auto &b : files.answer.id) b = a.u8();
        for (auto &b : files.answer.data) b = a.u8();
        break;
    }
    }
}

// Printable ASCII and the line end, nothing else.
void check_printable(const std::string &text, const char *stream) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '\n' && (c < 0x20 || c > 0x7e)) {
            char hex[8];
            snprintf(hex, sizeof hex, "0x%02x", c);
            fuzz::fail(std::string("raw byte ") + hex + " on " + stream + " at " +
                       std::to_string(i) + ": " + text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteReader in(data, size);
    const uint8_t flags = in.u8();
    std::vector<std::string> words = {"zorvctl"};
    if (flags & 1) words.push_back("--json");
    if (flags & 2) words.push_back("-v");
    const unsigned n = in.u8() % 16;
    for (unsigned i = 0; i < n; ++i) {
        std::string w = in.some(in.u8());
        // A word of the command line ends at its first NUL.
        words.push_back(w.substr(0, w.find('\0')));
    }
    FuzzedFiles files;
    while (!in.empty()) record(in, files);

    std::vector<const char *> argv;
    for (const std::string &w : words) argv.push_back(w.c_str());
    // The options as the tool takes them: anywhere, but not as the value of
    // an option that takes one.
    bool json = false, help = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &w = words[i];
        if (w == "--root" || w == "--proc" || w == "--dev") ++i;
        json = json || w == "-j" || w == "--json";
        help = help || w == "-h" || w == "--help";
    }
    zorv_test::StringOutput output;
    const int status =
        zorvctl::run(static_cast<int>(argv.size()), argv.data(), files, output, g_buffers);
    if (status < 0 || status > 2) fuzz::fail("exit status " + std::to_string(status));
    check_printable(output.out, "standard output");
    check_printable(output.err, "standard error");
    if (json && !help) {
        std::string why;
        if (output.out.empty() || output.out.back() != '\n' ||
            !zorv_test::JsonDocumentCheck::ok(output.out, &why))
            fuzz::fail("--json printed no document: " + why + "\n" + output.out);
        if (output.out.find('\n') + 1 != output.out.size())
            fuzz::fail("--json printed more than one line");
        if (!output.err.empty()) fuzz::fail("--json also wrote to standard error: " + output.err);
        // The head's "result" comes first: only the command's name, a
        // string with its quotes escaped, stands before it.
        const std::string key = "\"result\":\"";
        if (output.out.find(key) == std::string::npos) fuzz::fail("no result in the document");
        const size_t at = output.out.find(key) + key.size();
        const std::string result = output.out.substr(at, output.out.find('"', at) - at);
        const bool done = result == "shown" || result == "verified" || result == "written";
        if (done != (status == 0))
            fuzz::fail("result " + result + " with exit " + std::to_string(status));
        return 0;
    }
    if (status != 0 && (output.err.empty() || output.err.back() != '\n'))
        fuzz::fail("a failure with no line on standard error");
    if (status == 0 && !output.err.empty()) fuzz::fail("a success wrote to standard error");
    if (!output.out.empty() && output.out.back() != '\n') fuzz::fail("output ends mid-line");
    return 0;
}
