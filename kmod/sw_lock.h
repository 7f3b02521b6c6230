/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The ownership word zorv_platform exports (flash/sw_lock.cpp), as another
 * module calls it.
 */
#ifndef ZORV_KMOD_SW_LOCK_H
#define ZORV_KMOD_SW_LOCK_H

#include <linux/types.h>

s32 ath_phy_sw_lock(s32 owner);
void ath_phy_sw_unlock(void);

#endif
