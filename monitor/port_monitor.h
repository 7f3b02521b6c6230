// SPDX-License-Identifier: LicenseRef-Proprietary
// The port monitor thread: once a second it handles the SFP cages, mirrors
// the fibre link onto its interface, and every second cycle reports the
// switched ports' traffic to the Ethernet driver.
#pragma once

namespace zorv {

int plat_kthread_fn(void *data);

}  // namespace zorv
