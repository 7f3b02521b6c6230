// SPDX-License-Identifier: LicenseRef-Proprietary
// The network stack's receive path and its grace period, synchronize_net.
//
// On the board the Ethernet driver calls the module's hooks from its
// receive path, in softirq, and synchronize_net returns only once every CPU
// has left the receive-path section it was in when the call began. Here
// each driver call is such a section, with a ticket; a grace period waits
// for the tickets older than itself, so callers that come later (a driver
// calling all the time) do not hold it up.
#include <iterator>
#include <set>

#include "sim/kernel_state.h"

namespace sim {
namespace detail {
namespace {

struct ReceivePath {
    std::mutex mu;
    std::condition_variable left;
    u64 next_ticket = 0;
    std::set<u64> in_flight;
    std::function<void(int)> observer;
    std::function<void()> blocked_observer;
};

ReceivePath &receive_path() {
    static ReceivePath r;
    return r;
}

}  // namespace

u64 rx_section_enter() {
    ReceivePath &r = receive_path();
    std::lock_guard<std::mutex> g(r.mu);
    const u64 ticket = r.next_ticket++;
    r.in_flight.insert(ticket);
    return ticket;
}

void rx_section_exit(u64 ticket) {
    ReceivePath &r = receive_path();
    std::lock_guard<std::mutex> g(r.mu);
    r.in_flight.erase(ticket);
    r.left.notify_all();
}

void grace_period_set_observer(std::function<void(int callers)> fn) {
    ReceivePath &r = receive_path();
    std::lock_guard<std::mutex> g(r.mu);
    r.observer = std::move(fn);
}

void grace_period_set_blocked_observer(std::function<void()> fn) {
    ReceivePath &r = receive_path();
    std::lock_guard<std::mutex> g(r.mu);
    r.blocked_observer = std::move(fn);
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" void zk_synchronize_net(void) {
    might_sleep_violated();
    ReceivePath &r = receive_path();
    std::unique_lock<std::mutex> lk(r.mu);
    const u64 horizon = r.next_ticket;
    // The sections that began before this grace period: the ones it waits for.
    const int callers =
        static_cast<int>(std::distance(r.in_flight.begin(), r.in_flight.lower_bound(horizon)));
    const auto over = [&] { return r.in_flight.empty() || *r.in_flight.begin() >= horizon; };
    std::function<void(int)> observer = r.observer;
    if (observer) {
        lk.unlock();
        observer(callers);
        lk.lock();
    }
    std::function<void()> blocked_observer = r.blocked_observer;
    if (!over() && blocked_observer) {
        lk.unlock();
        blocked_observer();
        lk.lock();
    }
    r.left.wait(lk, over);
}
