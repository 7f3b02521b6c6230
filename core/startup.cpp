/*
 * Two C-linkage entry points without state: init returns 1, exit does nothing.
 */
#include "core/startup.h"

extern "C" int zorv_sysinfo_init(void) { return 1; }
extern "C" void zorv_sysinfo_exit(void) {}
