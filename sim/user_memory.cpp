// SPDX-License-Identifier: LicenseRef-Proprietary
// A 32-bit user address space: page-aligned mappings with an unmapped guard
// page after each, so a copy that runs past a buffer faults instead of
// landing in the next one. The kernel's checked copies go only through
// here; an address outside every mapping never reaches host memory.
#include <cstring>

#include "sim/kernel_state.h"

namespace sim {
namespace detail {
namespace {

constexpr uint32_t kUserPage = 4096;
constexpr uint32_t kFirstMapping = 0x00400000;  // nothing is ever mapped at 0
constexpr uint64_t kUserTop = 0x7FFF8000;  // the end of the 32-bit user space

class UserSpace final : public UserMemory {
public:
    uint32_t map(uint32_t size) override {
        uint64_t len =
            (static_cast<uint64_t>(size ? size : 1) + kUserPage - 1) / kUserPage * kUserPage;
        std::unique_lock<std::shared_mutex> g(mu_);
        if (next_ + len > kUserTop) return 0;
        uint32_t addr = static_cast<uint32_t>(next_);
        Mapping &m = maps_[addr];
        m.len = static_cast<uint32_t>(len);
        m.bytes.reset(new unsigned char[len]());
        next_ += len + kUserPage;  // guard page
        return addr;
    }

    void unmap(uint32_t addr) override {
        std::unique_lock<std::shared_mutex> g(mu_);
        maps_.erase(addr);
    }

    bool poke(uint32_t addr, const void *src, uint32_t n) override {
        std::shared_lock<std::shared_mutex> g(mu_);
        unsigned char *p = resolve(addr, n);
        if (!p) return false;
        copy_in(p, static_cast<const unsigned char *>(src), n);
        return true;
    }

    bool peek(uint32_t addr, void *dst, uint32_t n) const override {
        std::shared_lock<std::shared_mutex> g(mu_);
        const unsigned char *p = resolve(addr, n);
        if (!p) return false;
        copy_out(static_cast<unsigned char *>(dst), p, n);
        return true;
    }

    // Kernel-side copies: the whole range or nothing.
    bool copy_from(void *to, uint64_t from, uint64_t n) {
        if (from > UINT32_MAX || n > UINT32_MAX) return false;
        return peek(static_cast<uint32_t>(from), to, static_cast<uint32_t>(n));
    }
    bool copy_to(uint64_t to, const void *from, uint64_t n) {
        if (to > UINT32_MAX || n > UINT32_MAX) return false;
        return poke(static_cast<uint32_t>(to), from, static_cast<uint32_t>(n));
    }

    void reset() {
        std::unique_lock<std::shared_mutex> g(mu_);
        maps_.clear();
        next_ = kFirstMapping;
    }

private:
    struct Mapping {
        uint32_t len = 0;
        std::unique_ptr<unsigned char[]> bytes;
    };

    unsigned char *resolve(uint32_t addr, uint32_t n) const {
        auto it = maps_.upper_bound(addr);
        if (it == maps_.begin()) return nullptr;
        --it;
        uint64_t off = static_cast<uint64_t>(addr) - it->first;
        if (off + n > it->second.len) return nullptr;
        return it->second.bytes.get() + off;
    }

    // User memory may be shared by several threads of the process; the
    // bytes move one at a time as atomics, so such sharing is not a race of
    // the simulation's own.
    static void copy_in(unsigned char *dst, const unsigned char *src, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) __atomic_store_n(dst + i, src[i], __ATOMIC_RELAXED);
    }
    static void copy_out(unsigned char *dst, const unsigned char *src, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) dst[i] = __atomic_load_n(src + i, __ATOMIC_RELAXED);
    }

    mutable std::shared_mutex mu_;
    std::map<uint32_t, Mapping> maps_;
    uint64_t next_ = kFirstMapping;
};

UserSpace &space() {
    static UserSpace s;
    return s;
}

}  // namespace

UserMemory &user_memory() { return space(); }
void user_memory_reset() { space().reset(); }

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

// A user copy may fault a page in and sleep: never with a lock held.
unsigned long zk_copy_from_user(void *to, zk_uptr from, unsigned long n) {
    might_sleep_violated();
    if (n == 0) return 0;
    if (space().copy_from(to, zk_user_address_value(from), n)) return 0;
    // As the kernel does, what could not be copied reads as zeros.
    std::memset(to, 0, n);
    return n;
}

unsigned long zk_copy_to_user(zk_uptr to, const void *from, unsigned long n) {
    might_sleep_violated();
    if (n == 0) return 0;
    return space().copy_to(zk_user_address_value(to), from, n) ? 0 : n;
}

}  // extern "C"
