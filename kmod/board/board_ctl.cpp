// SPDX-License-Identifier: LicenseRef-Proprietary
// The control commands of the in-kernel board model: the board console's
// "hw" command language (hw/command_shell.h), the same code the console
// runs, on a host made of this kernel's services; and the bus trace the
// console's "trace" shows, kept here in a bounded buffer for the control
// file to hand out.
//
// Control-file protocol (/proc/zorv_board/, see board_glue.c):
//   write ctl     one command line: "mdio 7 1", "sfp insert eth5 rate=1",
//                 "trace on", ... (the words after "hw", blank-separated,
//                 no quoting; or each word ending in a NUL byte, as the
//                 console writes them, so that a word may hold a blank).
//                 The write returns its length when the command's status
//                 is 0, and fails with EINVAL otherwise.
//   read ctl      the last command's answer (the console's standard output)
//   read err      the last command's error text (the console's standard error)
//   read status   the last command's exit status and a newline
//   trace on|off  start or stop keeping a line for every bus access the
//                 module and its thread make (the commands' own accesses are
//                 not traced, as in the console)
//   trace take    answers the lines kept since the last take, oldest first,
//                 as many as one answer holds (256 KiB), and forgets them:
//                 take again until the answer is empty. Once all is taken,
//                 a last line tells how many accesses the 4 MiB buffer had
//                 no room for, if any.
//   trace         answers "trace on" or "trace off"
//   cycles [take] the monitor's cycles as the board counts them
//                 (monitor_cycles.h)

#include "kmod/board/board_model.h"
#include "kmod/board/board_ctl.h"
#include "kmod/board/monitor_cycles.h"

#include "hw/access_line.h"
#include "hw/command_shell.h"

inline void *operator new(hw::size_t, void *where) noexcept { return where; }

namespace {

class KernelHost final : public hw::CommandHost {
public:
    explicit KernelHost(hw::Board &board) : CommandHost(board) {}

    void with_board(BoardFn fn, void *ctx) override;
    bool sees_delays() override { return false; }

    bool netdev_exists(const char *name) override { return zb_netdev_exists(name); }
    bool netdev_carrier(const char *name) override { return zb_netdev_carrier(name); }
    long netdev_add(const char *name, bool running) override {
        return zb_netdev_set(name, running ? ZB_NETDEV_UP : ZB_NETDEV_DOWN);
    }
    void netdev_remove(const char *name) override { zb_netdev_set(name, ZB_NETDEV_ABSENT); }
    long netdev_set_running(const char *name, bool running) override {
        return zb_netdev_set(name, running ? ZB_NETDEV_UP : ZB_NETDEV_DOWN);
    }

    bool hooks_installed() override { return zb_hooks_installed(); }
    int call_is_switch0_member(hw::u32 port) override { return zb_call_is_switch0_member(port); }
    int call_get_switch0_pvid() override { return zb_call_get_switch0_pvid(); }

    bool holds_objects() override { return true; }
    void object_hold(hw::u32 nth) override { zb_object_hold(nth); }
    ObjectHold object_hold_status() override {
        unsigned int nth;
        int last;
        zb_object_hold_status(&nth, &last);
        return ObjectHold{nth, last == ZB_HOLD_HOLDING               ? HoldOutcome::Holding
                               : last == ZB_HOLD_LET_GO_WHILE_WAITED ? HoldOutcome::LetGoWhileWaited
                               : last == ZB_HOLD_OUTLIVED            ? HoldOutcome::OutlivedModule
                                                                     : HoldOutcome::NotReached};
    }

    long read_file(const char *path, hw::u8 *buf, hw::size_t cap) override {
        return zb_read_file(path, buf, cap);
    }
    const char *error_text(long negative_errno) override { return zb_error_text(negative_errno); }
};

// The trace: lines appended by the board's observer under the bus lock,
// handed out from trace_read on; the space is reused once all is taken.
// Start-up alone makes some 20000 accesses, about 1 MB of lines.
constexpr hw::size_t kTraceSize = 4 * 1024 * 1024;
char trace_text[kTraceSize];
hw::size_t trace_len;
hw::size_t trace_read;
bool tracing;
bool commands_on_board;  // the control commands' own accesses: not traced
hw::u64 trace_dropped;

void trace_access(void *, const hw::Access &a) {
    if (commands_on_board) return;
    zb_cycles_access(a);
    if (!tracing) return;
    hw::TextBuffer line(trace_text + trace_len, kTraceSize - trace_len);
    hw::put_access_line(line, a);
    if (line.truncated()) {
        trace_text[trace_len] = 0;
        ++trace_dropped;
        return;
    }
    trace_len += line.length();
}

// Whole lines from trace_read on, as many as out has room for.
void trace_take(hw::TextBuffer &out) {
    while (trace_read < trace_len) {
        hw::size_t end = trace_read;
        while (end < trace_len && trace_text[end] != '\n') ++end;
        hw::size_t n = end + 1 - trace_read;
        if (n > out.room()) return;
        for (hw::size_t i = 0; i < n; ++i) out.put(trace_text[trace_read + i]);
        trace_read += n;
    }
    trace_len = trace_read = 0;
    if (trace_dropped) {
        out.put("trace: ").dec(trace_dropped).put(" accesses not kept (buffer full)\n");
        trace_dropped = 0;
    }
}

void KernelHost::with_board(BoardFn fn, void *ctx) {
    unsigned long flags;
    zb_lock_bus(&flags);
    commands_on_board = true;
    fn(board_, ctx);
    commands_on_board = false;
    zb_unlock_bus(flags);
}

alignas(KernelHost) unsigned char host_storage[sizeof(KernelHost)];
alignas(hw::CommandShell) unsigned char shell_storage[sizeof(hw::CommandShell)];
hw::CommandShell *shell;

bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

int trace_command(int argc, const char *const *argv, hw::TextBuffer &out, hw::TextBuffer &err) {
    unsigned long flags;
    if (argc == 1) {
        out.put(tracing ? "trace on\n" : "trace off\n");
        return hw::kStatusOk;
    }
    if (argc == 2 && (same(argv[1], "on") || same(argv[1], "off"))) {
        zb_lock_bus(&flags);
        tracing = same(argv[1], "on");
        zb_unlock_bus(flags);
        return hw::kStatusOk;
    }
    if (argc == 2 && same(argv[1], "take")) {
        zb_lock_bus(&flags);
        trace_take(out);
        zb_unlock_bus(flags);
        return hw::kStatusOk;
    }
    err.put("usage: trace on|off|take\n");
    return hw::kStatusUsage;
}

}  // namespace

void zb_ctl_init(hw::Board &board) {
    if (!shell) {
        KernelHost *host = new (host_storage) KernelHost(board);
        shell = new (shell_storage) hw::CommandShell(*host);
    }
    board.set_observer(trace_access, nullptr);
}

extern "C" int zb_command(int argc, const char *const *argv, char *out, unsigned long out_size,
                          char *err, unsigned long err_size) {
    hw::TextBuffer o(out, out_size);
    hw::TextBuffer e(err, err_size);
    if (argc >= 1 && same(argv[0], "trace")) return trace_command(argc, argv, o, e);
    if (argc >= 1 && same(argv[0], "cycles")) return zb_cycles_command(argc, argv, o, e);
    return shell->run(argc, argv, o, e);
}
