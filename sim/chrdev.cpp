// SPDX-License-Identifier: LicenseRef-Proprietary
// The character-device registry: majors with minor ranges, as the 3.10
// kernel keeps them. A dynamic request (major 0) takes the highest free
// major below 255.
#include "sim/kernel_state.h"

namespace sim {
namespace detail {
namespace {

constexpr unsigned kDynamicMajorTop = 254;
constexpr unsigned kForeignMinors = 256;

// Treats both ranges as half-open, so minors 0 to 255 and a range starting at 256 do not collide.
// The ends are summed as unsigned long, so where that type is 64 bits wide a range reaching the
// top of unsigned does not wrap.
bool overlaps(const ChrdevRegion &r, unsigned major, unsigned baseminor, unsigned count) {
    if (r.major != major) return false;
    unsigned long a0 = r.baseminor, a1 = a0 + r.count;
    unsigned long b0 = baseminor, b1 = b0 + count;
    return a0 < b1 && b0 < a1;
}

// The caller holds the registry's mutex. One region anywhere on the major rules it out, whatever
// its minors.
bool major_free_locked(unsigned major) {
    for (const ChrdevRegion &r : chrdevs().regions)
        if (r.major == major) return false;
    return true;
}

}  // namespace

Chrdevs &chrdevs() {
    static Chrdevs c;
    return c;
}

void chrdev_reset() {
    Chrdevs &c = chrdevs();
    std::lock_guard<std::mutex> g(c.mu);
    c.regions.clear();
}

int chrdev_module_count() {
    Chrdevs &c = chrdevs();
    std::lock_guard<std::mutex> g(c.mu);
    int n = 0;
    for (const ChrdevRegion &r : c.regions)
        if (r.module_owned) ++n;
    return n;
}

// Does nothing if part of minors 0 to 255 is already taken. The new region is not module-owned, so
// chrdev_module_count skips it and zk_unregister_chrdev cannot remove it.
void chrdev_take_major(unsigned major) {
    Chrdevs &c = chrdevs();
    std::lock_guard<std::mutex> g(c.mu);
    for (const ChrdevRegion &r : c.regions)
        if (overlaps(r, major, 0, kForeignMinors)) return;
    c.regions.push_back(ChrdevRegion{major, 0, kForeignMinors, "other", nullptr, false});
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

int zk_register_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
                       const char *name, const zk_file_operations *fops) {
    might_sleep_violated();
    Chrdevs &c = chrdevs();
    std::lock_guard<std::mutex> g(c.mu);
    unsigned chosen = major;
    if (major == 0) {
        // Walks down from 254, so with 254 taken the result is 253. Reaching 0 means that 1 to 254
        // are all in use.
        unsigned i = kDynamicMajorTop;
        while (i > 0 && !major_free_locked(i)) --i;
        if (i == 0) return -ZK_EBUSY;
        chosen = i;
    }
    // Matters for an explicit major, which may be shared as long as the minors are disjoint.
    for (const ChrdevRegion &r : c.regions)
        if (overlaps(r, chosen, baseminor, count)) return -ZK_EBUSY;
    c.regions.push_back(ChrdevRegion{chosen, baseminor, count, name ? name : "", fops, true});
    return major ? 0 : static_cast<int>(chosen);
}

void zk_unregister_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
                          const char *name) {
    (void)name;  // the kernel finds the region by its numbers alone
    might_sleep_violated();
    Chrdevs &c = chrdevs();
    std::lock_guard<std::mutex> g(c.mu);
    for (auto it = c.regions.begin(); it != c.regions.end(); ++it) {
        // All three numbers must match the registration; part of a range releases nothing.
        if (it->module_owned && it->major == major && it->baseminor == baseminor &&
            it->count == count) {
            c.regions.erase(it);
            return;
        }
    }
}

}  // extern "C"
