// SPDX-License-Identifier: LicenseRef-Proprietary
#include "monitor/port_monitor.h"

#include "core/port_table.h"
#include "monitor/fibre_port.h"
#include "monitor/switch_stats.h"
#include "platform/kernel.h"
#include "sysfs/objects.h"

namespace zorv {

namespace {

constexpr unsigned int kCycleMs = 1000;
constexpr u32 kStatsEvery = 2;  // statistics on every second cycle, the first included

}  // namespace

int plat_kthread_fn(void *) {
    u32 cycle = 0;
    for (;;) {
        // Tested first, so a stop asked for during the sleep is answered
        // before the next cycle touches any hardware.
        if (zk_kthread_should_stop()) return 0;

        if (plat_attr->has_sfp) {
            for (int i = 0; i < plat_attr->num_ports; ++i)
                if (plat_attr->port_type[i] == PORT_FIBRE) fibre_port_poll(i);
        }

        if (cycle % kStatsEvery == 0) {
            // The switched_ports store changes the mask under _mod_lock;
            // one unlocked snapshot decides this cycle's report.
            const u32 switched = zk_read_once(_sw_obj.switched_ports);
            if (switched != 0) switch_stats_report(switched);
        }

        zk_msleep(kCycleMs);
        ++cycle;
    }
}

}  // namespace zorv
