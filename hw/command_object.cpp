// SPDX-License-Identifier: LicenseRef-Proprietary
// hw object: another holder of one of the module's kernel objects, in the
// kernel the board's module runs in (the console's, or a real one).
#include "hw/command_call.h"

namespace hw {

int cmd_object(const CommandCall &c) {
    CommandHost &h = c.shell.host();
    if (!h.holds_objects()) {
        c.fail().put("no kernel here to hold an object in");
        return c.fail_end();
    }
    if (c.argc == 3 && same(c.argv[1], "hold")) {
        u32 nth;
        if (!parse_u32(c.argv[2], &nth)) return c.bad("object number", 2);
        h.object_hold(nth);
        return kStatusOk;
    }
    if (c.argc != 1) return c.usage();
    using Outcome = CommandHost::HoldOutcome;
    const CommandHost::ObjectHold s = h.object_hold_status();
    c.out.put("object: hold ").dec(s.hold_nth);
    if (s.hold_nth) {
        c.out.put(": ");
        switch (s.last) {
        case Outcome::NotReached:
            c.out.put("not reached");
            break;
        case Outcome::Holding:
            c.out.put("held");
            break;
        case Outcome::LetGoWhileWaited:
            c.out.put("let go while the module waited");
            break;
        case Outcome::OutlivedModule:
            c.out.put("outlived the module");
            break;
        }
    }
    c.out.put('\n');
    return kStatusOk;
}

}  // namespace hw
