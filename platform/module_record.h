// SPDX-License-Identifier: LicenseRef-Proprietary
// The module record the loader keeps: what `modinfo` shows, and the two
// entry points. The real-kernel build expresses the same facts with the
// kernel's MODULE_* macros; the names and texts come from here.
#pragma once

#define ZORV_MODULE_NAME "zorv_platform"
#define ZORV_MODULE_LICENSE "Proprietary"
#define ZORV_MODULE_VERMAGIC "3.10.14-ZORV SMP mod_unload MIPS32_R2 32BIT "
#define ZORV_MODULE_DEPENDS ""

#ifdef __cplusplus
extern "C" {
#endif

struct zk_module_record {
    const char *name;
    const char *license;
    const char *vermagic;
    const char *depends;  // comma-separated, empty for none
    int (*init)(void);
    void (*exit)(void);
};

// Defined once by the module; read by the simulation's loader.
extern const struct zk_module_record zk_this_module_record;

// The entry points themselves (module/startup.cpp), which the real-kernel
// build's module_init() and module_exit() call.
int zorv_sysinfo_init(void);
void zorv_sysinfo_exit(void);

#ifdef __cplusplus
}
#endif
