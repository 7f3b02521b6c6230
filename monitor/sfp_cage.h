// SPDX-License-Identifier: LicenseRef-Proprietary
// The SFP cage of a fibre port: module presence, and what an insertion or a
// removal changes.
#pragma once

#include "sysfs/objects.h"

namespace zorv {

// True while a module sits in the cage of fibre port `port` (its presence
// line on the I/O expander reads low).
bool sfp_cage_present(int port);

// Takes up a change of presence: on insertion copies the module's serial-ID
// memory and sets the fibre PHY's mode from its rate; on removal clears the
// copy. The new copy and presence are published together under _mod_lock,
// so a reader sees either the old state or the new, never a mix.
void sfp_cage_change(intf_obj *obj, bool present);

}  // namespace zorv
