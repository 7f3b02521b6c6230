// SPDX-License-Identifier: LicenseRef-Proprietary
// What the `hw` commands need from the world they run in, apart from the
// board itself: the board console (a simulated kernel) and the in-kernel
// board model (a real one) each provide one. Every member has a plain
// default (command_host.cpp), for a host with no kernel around the board.
// The defaults are out of line so that one object holds them: a kernel
// module's link refuses the same function from several objects.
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
    virtual void with_board(BoardFn fn, void *ctx);

    // Time the kernel's users of the board spent in busy delays
    // (udelay/mdelay) and the longest span they held interrupts off, since
    // the last reset. A real kernel keeps both to itself: its host says it
    // does not see them.
    virtual bool sees_delays();
    virtual u64 busy_delay_ns();
    virtual u64 longest_irq_off_ns();
    virtual void reset_time_stats();

    // The kernel's network interfaces, by name. add and set_running return
    // 0 or a negative error number.
    virtual bool netdev_exists(const char *name);
    virtual bool netdev_carrier(const char *name);
    virtual long netdev_add(const char *name, bool running);
    virtual void netdev_remove(const char *name);
    virtual long netdev_set_running(const char *name, bool running);

    // The Ethernet driver calling the hooks the module installs; a hook
    // not installed makes hooks_installed() false.
    virtual bool hooks_installed();
    virtual int call_is_switch0_member(u32 port);
    virtual int call_get_switch0_pvid();

    // Another holder of one of the module's kernel objects: a reference on
    // the Nth object each later load of the module initialises (counted
    // from 1; 0: none), let go of only once the module waits for a release.
    // The status: the N in force, and what became of the reference the
    // last load that reached the Nth object gave.
    enum class HoldOutcome { NotReached, Holding, LetGoWhileWaited, OutlivedModule };
    struct ObjectHold {
        u32 hold_nth;
        HoldOutcome last;
    };
    virtual bool holds_objects();  // false: no kernel here to hold one in
    virtual void object_hold(u32 nth);
    virtual ObjectHold object_hold_status();

    // Reads the file at path into buf (at most cap bytes); returns the
    // file's whole size, which may exceed cap, or a negative error number.
    virtual long read_file(const char *path, u8 *buf, size_t cap);
    // The text of an error number, as strerror gives it.
    virtual const char *error_text(long negative_errno);

protected:
    ~CommandHost() = default;

    Board &board_;
};

}  // namespace hw
