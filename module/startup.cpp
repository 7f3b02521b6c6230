// SPDX-License-Identifier: LicenseRef-Proprietary
// Start-up builds the module's world in a fixed order: the thread runs only
// once everything it reads exists, and the switch is programmed before
// switch0 is visible. The kernel calls no shutdown after a failed start-up,
// so a failing step releases what the earlier ones created; shutdown after
// a start-up that ended early releases only what was created. Neither
// returns to the loader before the kernel has released every object it let
// go of: the objects are module storage.
#include "module/startup.h"

#include "boardio/expander.h"
#include "boardio/gpio.h"
#include "core/board_identity.h"
#include "core/board_info.h"
#include "core/port_table.h"
#include "flash/flash_device.h"
#include "flash/sw_lock.h"
#include "monitor/fibre_mode.h"
#include "monitor/port_monitor.h"
#include "platform/cpu.h"
#include "platform/errno.h"
#include "platform/host.h"
#include "platform/string.h"
#include "switch/switched_ports.h"
#include "sysfs/objects.h"

namespace zorv {

zk_task *plat_kthread = nullptr;

namespace {

constexpr int kAnyNode = -1;
constexpr u16 kProcMode = 0444;
constexpr unsigned int kFlashBaseMinor = 0;
constexpr u32 kNoSwitchedPorts = 0;
constexpr u32 kGpioLow = 0;

// What this load has created so far.
struct startup_progress {
    int ports_added;  // port objects 0 .. ports_added-1 are in the tree
    bool hooks_set;
    bool switch0_added;
    bool global_added;
    bool proc_created;
    bool chrdev_registered;
};

startup_progress progress;

// The objects whose reference this load has dropped and whose release has
// not been waited for: ports, the one whose add failed, switch0, global.
constexpr int kMaxObjects = kMaxPorts + 2;
struct pending_releases {
    zk_completion *released[kMaxObjects];
    int count;
};

pending_releases pending;

// The storage is reused by the next load in the same address space, so
// every value that start-up reads before it writes it goes back to what a
// freshly loaded image holds.
void reset_module_state() {
    reset_board_identity();
    plat_kthread = nullptr;
    i2c_poe = 0;
    cpu_id = 0;
    flash_cmd_major = kFlashCmdMajor;
    sw_lock_reset();
    _intf_kobj_type.default_attrs = nullptr;
    progress = startup_progress{};
    pending.count = 0;
}

// ---- the objects' lives ----

void init_object(zk_kobject *kobj, zk_completion *released, zk_kobj_type *type) {
    zk_init_completion(released);
    zk_kobject_init(kobj, type);
}

// The module's own reference goes; the release comes when the kernel's last
// holder lets go, which may be later.
void drop_object(zk_kobject *kobj, zk_completion *released) {
    zk_kobject_put(kobj);
    pending.released[pending.count++] = released;
}

// Every release the dropped objects still owe, however late it comes: the
// kernel frees the module's storage once it is back with the loader.
void wait_for_releases() {
    for (int i = 0; i < pending.count; ++i) zk_wait_for_completion(pending.released[i]);
    pending.count = 0;
}

void drop_port(int i) { drop_object(&_intf_obj[i].kobj, &_intf_obj[i].released); }

// ---- the steps' releases; each undoes only what was done ----

// The Ethernet driver calls the hooks from its receive path, in softirq,
// and holds no reference on the module: a caller that loaded a pointer just
// before it was cleared may still be running in the module's text. The
// grace period waits for every such caller, before anything the hooks read
// is taken down and before the module's memory can go.
void clear_hooks() {
    if (!progress.hooks_set) return;
    zk_write_once(is_switch0_member, nullptr);
    zk_write_once(get_switch0_pvid, nullptr);
    zk_synchronize_net();
    progress.hooks_set = false;
}

void put_ports_in_order() {
    for (int i = 0; i < progress.ports_added; ++i) drop_port(i);
    progress.ports_added = 0;
}

void put_ports_reversed() {
    while (progress.ports_added > 0) drop_port(--progress.ports_added);
}

void put_switch0() {
    if (!progress.switch0_added) return;
    drop_object(&_sw_obj.kobj, &_sw_obj.released);
    progress.switch0_added = false;
}

void put_global() {
    if (!progress.global_added) return;
    drop_object(&_glb_obj.kobj, &_glb_obj.released);
    progress.global_added = false;
}

void remove_board_info() {
    if (!progress.proc_created) return;
    zk_remove_proc_entry("octeon_info", nullptr);
    progress.proc_created = false;
}

void unregister_flash() {
    if (!progress.chrdev_registered) return;
    zk_unregister_chrdev(static_cast<unsigned int>(flash_cmd_major), kFlashBaseMinor, kFlashMinors,
                         "flash0");
    progress.chrdev_registered = false;
}

void stop_thread() {
    if (plat_kthread == nullptr) return;
    zk_kthread_stop(plat_kthread);
    plat_kthread = nullptr;
}

// A failed start-up: everything created so far, newest first.
int unwind(int result) {
    unregister_flash();
    remove_board_info();
    put_global();
    put_switch0();
    clear_hooks();
    put_ports_reversed();
    stop_thread();
    wait_for_releases();
    return result;
}

// An object whose add failed was initialised all the same; its reference is
// dropped like that of an added one, and its release is waited for as well:
// it holds no reference on the module's directory, so the loader would not
// wait for it.
int fail_add(zk_kobject *kobj, zk_completion *released, int err) {
    drop_object(kobj, released);
    return unwind(err);
}

// ---- start-up steps ----

// The SFP cage line low and the fibre PHY in 1000 Mbps mode, before any
// module is seen.
void prepare_fibre_ports() {
    for (int i = 0; i < plat_attr->num_ports; ++i) {
        if (plat_attr->port_type[i] != PORT_FIBRE) continue;
        const u32 gpio = plat_attr->sfp_cfg[i].gpio;
        if (plat_gpio_in_reach(gpio)) plat_gpio_output(gpio, kGpioLow);
        sfp_set_fibre_mode(i, FIBRE_MODE_1000, false);
    }
}

// Levels before directions, so the PoE lines become outputs already low.
void init_expander() {
    i2c_poe = kExpanderAddr;
    plat_exp_write(kExpOutput0, kExpOutputsOff);
    plat_exp_write(kExpOutput1, kExpOutputsOff);
    plat_exp_write(kExpConfig0, kExpConfig0PoeOutputs);
    plat_exp_write(kExpConfig1, kExpConfigAllInputs);
}

int add_ports() {
    for (int i = 0; i < plat_attr->num_ports; ++i) {
        intf_obj &obj = _intf_obj[i];
        zk_memset(&obj, 0, sizeof(obj));
        obj.port = i;
        obj.on_switch = plat_attr->on_switch[i];
        // The files are created when the object is added, from the list in
        // force at that moment; a kind without a slot keeps the last list.
        const u8 kind = plat_attr->port_type[i];
        if (kind < kNumPortTypes) _intf_kobj_type.default_attrs = plat_attr->def_attrs[kind];
        init_object(&obj.kobj, &obj.released, &_intf_kobj_type);
        const int err =
            zk_kobject_add(&obj.kobj, zk_this_module_kobject(), "%s", plat_attr->port_name[i]);
        if (err) return fail_add(&obj.kobj, &obj.released, err);
        progress.ports_added = i + 1;
    }
    return 0;
}

void init_switch0_object() {
    zk_memset(&_sw_obj, 0, sizeof(_sw_obj));
    for (int i = 0; i < plat_attr->num_ports; ++i) {
        if (plat_attr->on_switch[i]) _sw_obj.on_switch_mask |= 1u << i;
    }
}

// Published: a driver that loads a hook sees the board's table and the
// switch0 record the hook reads.
void install_hooks() {
    zk_publish(is_switch0_member, mt7621_is_switch0_member);
    zk_publish(get_switch0_pvid, mt7621_get_switch0_pvid);
    progress.hooks_set = true;
}

// One board-wide directory under the module's; `added` records it for the
// releases.
int add_directory(zk_kobject *kobj, zk_completion *released, zk_kobj_type *type, const char *name,
                  bool *added) {
    init_object(kobj, released, type);
    const int err = zk_kobject_add(kobj, zk_this_module_kobject(), "%s", name);
    if (err) return fail_add(kobj, released, err);
    *added = true;
    return 0;
}

int add_switch0() {
    return add_directory(&_sw_obj.kobj, &_sw_obj.released, &_sw_kobj_type, "switch0",
                         &progress.switch0_added);
}

int add_global() {
    zk_memset(&_glb_obj, 0, sizeof(_glb_obj));
    return add_directory(&_glb_obj.kobj, &_glb_obj.released, &_glb_kobj_type, "global",
                         &progress.global_added);
}

int create_board_info() {
    if (zk_proc_create_data("octeon_info", kProcMode, nullptr, &board_info_operations, nullptr) ==
        nullptr)
        return unwind(-ZK_ENODEV);
    progress.proc_created = true;
    return 0;
}

int register_flash() {
    const int ret = zk_register_chrdev(static_cast<unsigned int>(flash_cmd_major), kFlashBaseMinor,
                                       kFlashMinors, "flash0", &flash_cmd_fops);
    if (ret < 0) {
        zk_printk(ZK_KERN_WARNING "Fail to register char device %s (%d)\n", "flash0",
                  flash_cmd_major);
        return unwind(ret);
    }
    // Major 0 asks the kernel to choose one; it answers with its choice.
    if (flash_cmd_major == 0) flash_cmd_major = ret;
    progress.chrdev_registered = true;
    zk_printk("Registering char device %s (%d) succeeds\n", "flash0", flash_cmd_major);
    return 0;
}

}  // namespace

}  // namespace zorv

extern "C" int zorv_sysinfo_init(void) {
    using namespace zorv;

    // Before anything that could take it: the thread, the files, the hooks.
    zk_spin_lock_init(&_mod_lock, "_mod_lock");
    reset_module_state();

    if (!identify_board()) return kUnknownBoard;

    if (board_has_expander()) {
        prepare_fibre_ports();
        init_expander();
    }

    // Without a thread the module still runs; only the polling is missing.
    plat_kthread = zk_kthread_create_on_node(plat_kthread_fn, nullptr, kAnyNode, "plat_kthread");

    int err = add_ports();
    if (err) return err;

    init_switch0_object();
    mt7621_set_switched_ports(kNoSwitchedPorts);
    install_hooks();

    err = add_switch0();
    if (err) return err;
    err = add_global();
    if (err) return err;
    err = create_board_info();
    if (err) return err;

    cpu_id = zk_read_c0_prid();

    err = register_flash();
    if (err) return err;

    sw_lock_reset();

    if (plat_kthread != nullptr) zk_wake_up_process(plat_kthread);
    return 0;
}

extern "C" void zorv_sysinfo_exit(void) {
    using namespace zorv;

    // The driver stops calling into the switch state first; the thread,
    // which reads the objects, goes last.
    clear_hooks();
    put_ports_in_order();
    put_switch0();
    put_global();
    remove_board_info();
    unregister_flash();
    stop_thread();
    wait_for_releases();
}
