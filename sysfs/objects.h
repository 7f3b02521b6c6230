// SPDX-License-Identifier: LicenseRef-Proprietary
// The three kinds of object behind the control tree's directories, and the
// attribute record every file is made from.
//
// Each object record starts with its embedded kernel object, so the kernel
// object pointer that sysfs hands the dispatchers is also the record. The
// records are module storage, and the kernel may release an object later
// than the module's last put (another holder, a deferred cleanup): each
// record's `released` is completed by its release, and the module does not
// return to the loader before it is.
#pragma once

#include "core/port_table.h"
#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

constexpr int kSfpEepromLen = 96;

struct intf_obj {
    zk_kobject kobj;
    zk_completion released;
    s32 port;
    u32 on_switch;
    u64 next_update;  // jiffies before which the link cache stands; 0: refresh
    u32 carrier;
    u32 autoneg;
    u32 speed;
    u32 duplex;
    u32 poe;
    u8 sfp_present;  // written by the port monitor only
    u8 sfp_link;  // port monitor's own state
    u8 sfp_eeprom[kSfpEepromLen];
};

struct sw_obj {
    zk_kobject kobj;
    zk_completion released;
    u32 on_switch_mask;
    u32 switched_ports;
};

struct glb_obj {
    zk_kobject kobj;
    zk_completion released;
};

static_assert(ZK_OFFSETOF(intf_obj, kobj) == 0, "kobject first");
static_assert(ZK_OFFSETOF(sw_obj, kobj) == 0, "kobject first");
static_assert(ZK_OFFSETOF(glb_obj, kobj) == 0, "kobject first");

// Handlers get the object as its kernel object; each kind has its cast.
typedef zk_ssize_t (*attr_show_fn)(zk_kobject *obj, char *page);
typedef int (*attr_store_fn)(zk_kobject *obj, const char *text);

struct plat_sysfs_attr {
    zk_attribute attr;  // first member: the dispatcher recovers the record from it
    attr_show_fn show;
    attr_store_fn store;
};

static_assert(ZK_OFFSETOF(plat_sysfs_attr, attr) == 0, "attribute first");

static inline intf_obj *to_intf(zk_kobject *k) { return reinterpret_cast<intf_obj *>(k); }
static inline sw_obj *to_sw(zk_kobject *k) { return reinterpret_cast<sw_obj *>(k); }
static inline glb_obj *to_glb(zk_kobject *k) { return reinterpret_cast<glb_obj *>(k); }

extern intf_obj _intf_obj[kMaxPorts];
extern sw_obj _sw_obj;
extern glb_obj _glb_obj;

// One lock for the whole tree: every show and store runs under it with
// local interrupts disabled.
extern zk_spinlock _mod_lock;

// The three object types. All port objects share one type; start-up sets its
// default list to the port's kind just before each port is added, since the
// kernel creates an object's files only when the object is added.
extern zk_kobj_type _intf_kobj_type;
extern zk_kobj_type _sw_kobj_type;
extern zk_kobj_type _glb_kobj_type;

extern const zk_sysfs_ops _intf_sysfs_ops;
extern const zk_sysfs_ops _sw_sysfs_ops;
extern const zk_sysfs_ops _glb_sysfs_ops;

// sysfs show/store operations: each takes `_mod_lock` around the file's
// handler. A file without the handler answers -EIO; a store always reports
// the whole write as consumed.
zk_ssize_t intf_attr_sh(zk_kobject *kobj, zk_attribute *attr, char *page);
zk_ssize_t intf_attr_st(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count);
zk_ssize_t sw_attr_sh(zk_kobject *kobj, zk_attribute *attr, char *page);
zk_ssize_t sw_attr_st(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count);
zk_ssize_t glb_attr_sh(zk_kobject *kobj, zk_attribute *attr, char *page);
zk_ssize_t glb_attr_st(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count);

// The objects are module storage: releasing one frees nothing; it only
// completes the record's `released`.
void intf_kobj_release(zk_kobject *kobj);
void sw_kobj_release(zk_kobject *kobj);
void glb_kobj_release(zk_kobject *kobj);

}  // namespace zorv
