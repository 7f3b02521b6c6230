// SPDX-License-Identifier: LicenseRef-Proprietary
// The module's two entry points.
#pragma once

#include "platform/kernel.h"
#include "platform/module_record.h"

namespace zorv {

// The port monitor thread; null when there is none.
extern zk_task *plat_kthread;

// What start-up answers for a board it does not know: a positive status,
// which the loader reports and keeps the module loaded.
constexpr int kUnknownBoard = 1;

}  // namespace zorv
