// What the `hw` commands need from the world they run in, apart from the
// board itself: the board console (a simulated kernel) and the in-kernel
// board model (a real one) each provide one. Every member has a plain
// default, for a host with no kernel around the board (tests).
#pragma once

#include "hw/board.h"
#include "hw/types.h"

namespace hw {

class CommandHost {
public:
    using BoardFn = void (*)(Board &board, void *ctx);

    explicit CommandHost(Board &board) : board_(board) {}

    // Runs fn on the board, held against every other user of the buses (the
    // host drivers' bus lock). The commands' own accesses are not traced;
    // the default, for a board nobody else uses, just runs fn.
    virtual void with_board(BoardFn fn, void *ctx) { fn(board_, ctx); }

    // Time the kernel's users of the board spent in busy delays
    // (udelay/mdelay) and the longest span they held interrupts off, since
    // the last reset; unknown to a host that cannot see them.
    virtual u64 busy_delay_ns() { return 0; }
    virtual u64 longest_irq_off_ns() { return 0; }
    virtual void reset_time_stats() {}

    // The kernel's network interfaces, by name. add and set_running return
    // 0 or a negative error number.
    virtual bool netdev_exists(const char *) { return false; }
    virtual bool netdev_carrier(const char *) { return false; }
    virtual long netdev_add(const char *, bool) { return -kNoSupport; }
    virtual void netdev_remove(const char *) {}
    virtual long netdev_set_running(const char *, bool) { return -kNoSupport; }

    // The Ethernet driver calling the hooks the module installs; a hook
    // not installed makes hooks_installed() false.
    virtual bool hooks_installed() { return false; }
    virtual int call_is_switch0_member(u32) { return -1; }
    virtual int call_get_switch0_pvid() { return -1; }

    // Reads the file at path into buf (at most cap bytes); returns the
    // file's whole size, which may exceed cap, or a negative error number.
    virtual long read_file(const char *, u8 *, size_t) { return -kNoSupport; }
    // The text of an error number, as strerror gives it.
    virtual const char *error_text(long) { return "not supported"; }

protected:
    ~CommandHost() = default;

    // The default's error number; any negative number reads as a failure.
    static constexpr long kNoSupport = 1;

    Board &board_;
};

}  // namespace hw
