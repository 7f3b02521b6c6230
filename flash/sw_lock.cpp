// SPDX-License-Identifier: LicenseRef-Proprietary
// Both exports and switch0/lock change the word only by an atomic
// compare-and-exchange or a whole-word store, so they need no lock between
// them and may be called from any context.
#include "flash/sw_lock.h"

#include "platform/kernel.h"
#include "platform/parse_s32.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {
constexpr s32 kSwLockFree = 0;
}

volatile s32 _sw_lock = kSwLockFree;

void sw_lock_reset() { zk_store_release(&_sw_lock, kSwLockFree); }

static zk_ssize_t spi_lock_sh(zk_kobject *, char *page) {
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%d\n", zk_read_once(_sw_lock));
}

// "0", or text not starting with a number, frees the word; any other value
// tries to take it. The writer learns the outcome only by reading back.
static int spi_lock_st(zk_kobject *, const char *text) {
    const s32 owner = parse_s32(text);
    if (owner == kSwLockFree) {
        ath_phy_sw_unlock();
        return 0;
    }
    ath_phy_sw_lock(owner);
    return 0;
}

plat_sysfs_attr _spi_attr_lock = {{"lock", 0664}, spi_lock_sh, spi_lock_st};

}  // namespace zorv

extern "C" s32 ath_phy_sw_lock(s32 owner) {
    return zk_cmpxchg(&zorv::_sw_lock, zorv::kSwLockFree, owner);
}

extern "C" void ath_phy_sw_unlock(void) { zorv::sw_lock_reset(); }
