// SPDX-License-Identifier: LicenseRef-Proprietary
// Network devices of the initial namespace: found by name with a counted
// reference, with the running flag and the carrier.
#include "sim/kernel_state.h"

// Owned by the lists in Netdevs, not by its reference count: a count of zero frees nothing by
// itself. The flags and the count are atomic because the zk_netif calls and zk_dev_put use them
// without the list mutex.
struct zk_net_device {
    std::string name;
    std::atomic<bool> running{true};
    std::atomic<bool> carrier{false};
    std::atomic<int> refs{0};
};

namespace sim {
namespace detail {
namespace {

struct Netdevs {
    std::mutex mu;
    std::vector<std::unique_ptr<zk_net_device>> live;
    // Unregistered while someone still held a reference: kept so the holder's
    // pointer stays valid, and counted until it lets go.
    std::vector<std::unique_ptr<zk_net_device>> gone;
};

Netdevs &netdevs() {
    static Netdevs n;
    return n;
}

// The caller holds the mutex. Only live devices are searched, so a removed one cannot be found
// again even while its holders still use it.
zk_net_device *find_locked(const std::string &name) {
    for (auto &d : netdevs().live)
        if (d->name == name) return d.get();
    return nullptr;
}

}  // namespace

void netdev_reset(hw::Variant variant) {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    // Destroys the devices whatever their counts, so no pointer from before the reset may be used
    // afterwards.
    n.live.clear();
    n.gone.clear();
    // K70 gets eth0 to eth4, other variants eth0 to eth5.
    int count = variant == hw::Variant::K70 ? 5 : 6;
    for (int i = 0; i < count; ++i) {
        auto d = std::make_unique<zk_net_device>();
        d->name = "eth" + std::to_string(i);
        n.live.push_back(std::move(d));
    }
}

int netdev_refs() {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    int refs = 0;
    for (auto &d : n.live) refs += d->refs.load();
    // A device removed with one reference outstanding still adds 1 here until zk_dev_put is
    // called.
    for (auto &d : n.gone) refs += d->refs.load();
    return refs;
}

void netdev_add(const std::string &name, bool running) {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    zk_net_device *d = find_locked(name);
    // An existing name keeps its device, references and carrier; only the running flag changes.
    if (!d) {
        n.live.push_back(std::make_unique<zk_net_device>());
        d = n.live.back().get();
        d->name = name;
    }
    d->running.store(running);
}

void netdev_remove(const std::string &name) {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    for (auto it = n.live.begin(); it != n.live.end(); ++it) {
        if ((*it)->name == name) {
            // The move leaves an empty slot for the erase to drop; an unreferenced device is
            // destroyed by the erase instead. The count cannot rise in between, because lookups
            // need the same mutex.
            if ((*it)->refs.load() > 0) n.gone.push_back(std::move(*it));
            n.live.erase(it);
            return;
        }
    }
}

bool netdev_set_running(const std::string &name, bool running) {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    zk_net_device *d = find_locked(name);
    if (d) d->running.store(running);
    return d != nullptr;
}

bool netdev_exists(const std::string &name) {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    return find_locked(name) != nullptr;
}

bool netdev_carrier(const std::string &name) {
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    zk_net_device *d = find_locked(name);
    // False both for an unknown name and for a carrier that is off.
    return d && d->carrier.load();
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

zk_net_device *zk_dev_get_by_name(const char *name) {
    if (!name) return nullptr;
    Netdevs &n = netdevs();
    std::lock_guard<std::mutex> g(n.mu);
    zk_net_device *d = find_locked(name);
    // Counted while the mutex is held, so netdev_remove cannot free the device between the lookup
    // and the increment. Each successful lookup needs one zk_dev_put.
    if (d) d->refs.fetch_add(1);
    return d;
}

// These three dereference dev unchecked, so it must be non-null and still referenced.
int zk_netif_running(const zk_net_device *dev) { return dev->running.load() ? 1 : 0; }
void zk_netif_carrier_on(zk_net_device *dev) { dev->carrier.store(true); }
void zk_netif_carrier_off(zk_net_device *dev) { dev->carrier.store(false); }

void zk_dev_put(zk_net_device *dev) {
    // A device that was already removed stays allocated after its last put, until netdev_reset.
    if (dev) dev->refs.fetch_sub(1);
}

}  // extern "C"
