#include "monitor/port_monitor.h"

#include "platform/kernel.h"

namespace zorv {

int plat_kthread_fn(void *) {
    while (!zk_kthread_should_stop()) zk_msleep(1000);
    return 0;
}

}  // namespace zorv
