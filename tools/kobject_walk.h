// SPDX-License-Identifier: LicenseRef-Proprietary
// --fail kobject-add:K on a real kernel: the Kth directory the module adds
// fails to be added, through the kernel's fail-nth (the Nth fault-injection
// point the loading task passes fails).
//
// When an allocation of a directory's add fails (its node or one of its
// files), the kernel names the directory ("kobject_add_internal failed for
// NAME"); the allocations of each directory come one after the other, in
// the order the module adds them. So "the failure is at or after the Kth
// add" grows with N, and a search finds the first N that fails the Kth add
// (its name's allocation, which the kernel reports without the name, or
// one that names the directory): that load is the script's.
#pragma once

#include <string>
#include <vector>

namespace console {

// What one load with the Nth injection point failing showed.
struct NthLoad {
    bool injected = false;  // the Nth point was reached (and failed)
    int status = 0;  // 0 loaded, 1 the load failed, 2 fail-nth is missing
    int load_errno = 0;  // the failed load's error
    std::string failed_dir;  // the directory the kernel named, if any
    bool name_unset = false;  // "kobject: can not set name properly"
    bool kmemleak_refused = false;  // kmemleak could not record an object
    bool without_sections = false;  // loaded, without its section attributes
    bool chrdev_refused = false;  // the module's char-device registration failed
};

class NthLoader {
public:
    virtual ~NthLoader() = default;
    // One load with the Nth point failing; a module that loaded stays
    // loaded only with keep.
    virtual NthLoad load_failing(int n, bool keep) = 0;
    virtual void unload_module() = 0;
};

struct WalkResult {
    bool ok = false;  // the script's load was made
    NthLoad load;  // that load
    int nth = 0;  // its injection point
    std::string error;  // why the walk failed
};

// `order`: the module's directories in the order it adds them; k is 1-based.
WalkResult fail_kth_add(NthLoader &loader, const std::vector<std::string> &order, int k);

}  // namespace console
