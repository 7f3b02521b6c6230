// SPDX-License-Identifier: LicenseRef-Proprietary
// One cycle's work on a fibre port: the SFP cage, and the fibre link
// mirrored onto the port's network interface and switch port 5's MAC.
#pragma once

namespace zorv {

void fibre_port_poll(int port);

}  // namespace zorv
