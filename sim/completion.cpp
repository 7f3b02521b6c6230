// SPDX-License-Identifier: LicenseRef-Proprietary
// Completions: a count of completes not yet waited for, per completion,
// tracked by address beside the module's opaque storage.
#include <condition_variable>
#include <map>
#include <mutex>

#include "sim/kernel_state.h"

namespace sim {
namespace detail {
namespace {

struct Completions {
    std::mutex mu;
    std::condition_variable done;
    std::map<const zk_completion *, unsigned> count;
};

Completions &completions() {
    static Completions c;
    return c;
}

}  // namespace
}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

void zk_init_completion(zk_completion *done) {
    Completions &c = completions();
    std::lock_guard<std::mutex> g(c.mu);
    c.count[done] = 0;
}

void zk_complete(zk_completion *done) {
    Completions &c = completions();
    std::lock_guard<std::mutex> g(c.mu);
    ++c.count[done];
    c.done.notify_all();
}

void zk_wait_for_completion(zk_completion *done) {
    might_sleep_violated();
    kobj_module_waits();
    Completions &c = completions();
    std::unique_lock<std::mutex> lk(c.mu);
    c.done.wait(lk, [&] { return c.count[done] > 0; });
    --c.count[done];
}

}  // extern "C"
