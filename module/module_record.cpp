// SPDX-License-Identifier: LicenseRef-Proprietary
#include "module/startup.h"
#include "platform/module_record.h"

extern "C" const zk_module_record zk_this_module_record = {
    ZORV_MODULE_NAME,    ZORV_MODULE_LICENSE, ZORV_MODULE_VERMAGIC,
    ZORV_MODULE_DEPENDS, zorv_sysinfo_init,   zorv_sysinfo_exit,
};
