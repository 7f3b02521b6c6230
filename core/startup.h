// The module's two entry points.
#pragma once

extern "C" int zorv_sysinfo_init(void);
extern "C" void zorv_sysinfo_exit(void);
