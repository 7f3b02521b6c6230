// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/board_controls.h"

namespace hw {

// Translates the board's controls into pin levels and back. poe_line() asks the GPIO bank on K70
// and the expander on the other variants, while the button and interlock functions set levels from
// outside the chip.
LineDrive poe_line(const Board &b, u32 port) {
    if (b.variant() == Variant::K70) {
        if (port != kK70PoePort || !b.gpio.is_output(kK70PoeGpio)) return LineDrive::Input;
        return b.gpio.pin_level(kK70PoeGpio) ? LineDrive::High : LineDrive::Low;
    }
    if (port >= kExpanderPoePorts) return LineDrive::Input;
    return b.expander.output_level(port);
}

// Active low: pressing drives the pin to false, which button_held() inverts.
void press_button(Board &b) { b.gpio.set_external_level(kResetButtonGpio, false); }
void release_button(Board &b) { b.gpio.set_external_level(kResetButtonGpio, true); }
bool button_held(const Board &b) { return !b.gpio.pin_level(kResetButtonGpio); }

void set_interlock(Board &b, u32 line, bool high) {
    if (line != kInterlockLine14 && line != kInterlockLine15) return;
    b.expander.set_input_level(line, high);
}

}  // namespace hw
