// SPDX-License-Identifier: LicenseRef-Proprietary
// The control tree's objects, their types, and the dispatch of every read
// and write under the one module-wide lock.
#include "platform/errno.h"
#include "sysfs/attributes.h"

namespace zorv {

intf_obj _intf_obj[kMaxPorts];
sw_obj _sw_obj;
glb_obj _glb_obj;

// Initialised first thing in start-up, before any file or thread exists.
zk_spinlock _mod_lock;

namespace {

// The kernel attribute is the record's first member.
const plat_sysfs_attr *to_record(const zk_attribute *attr) {
    return reinterpret_cast<const plat_sysfs_attr *>(attr);
}

zk_ssize_t dispatch_show(zk_kobject *kobj, zk_attribute *attr, char *page) {
    const plat_sysfs_attr *rec = to_record(attr);
    if (rec->show == nullptr) return -ZK_EIO;
    const unsigned long flags = zk_spin_lock_irqsave(&_mod_lock);
    const zk_ssize_t ret = rec->show(kobj, page);
    zk_spin_unlock_irqrestore(&_mod_lock, flags);
    return ret;
}

// A store cannot fail visibly: whatever the handler made of the text, the
// writer is told all of it was taken.
zk_ssize_t dispatch_store(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count) {
    const plat_sysfs_attr *rec = to_record(attr);
    if (rec->store == nullptr) return -ZK_EIO;
    const unsigned long flags = zk_spin_lock_irqsave(&_mod_lock);
    rec->store(kobj, buf);
    zk_spin_unlock_irqrestore(&_mod_lock, flags);
    return static_cast<zk_ssize_t>(count);
}

}  // namespace

zk_ssize_t intf_attr_sh(zk_kobject *kobj, zk_attribute *attr, char *page) {
    return dispatch_show(kobj, attr, page);
}
zk_ssize_t intf_attr_st(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count) {
    return dispatch_store(kobj, attr, buf, count);
}
zk_ssize_t sw_attr_sh(zk_kobject *kobj, zk_attribute *attr, char *page) {
    return dispatch_show(kobj, attr, page);
}
zk_ssize_t sw_attr_st(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count) {
    return dispatch_store(kobj, attr, buf, count);
}
zk_ssize_t glb_attr_sh(zk_kobject *kobj, zk_attribute *attr, char *page) {
    return dispatch_show(kobj, attr, page);
}
zk_ssize_t glb_attr_st(zk_kobject *kobj, zk_attribute *attr, const char *buf, zk_size_t count) {
    return dispatch_store(kobj, attr, buf, count);
}

void intf_kobj_release(zk_kobject *kobj) { zk_complete(&to_intf(kobj)->released); }
void sw_kobj_release(zk_kobject *kobj) { zk_complete(&to_sw(kobj)->released); }
void glb_kobj_release(zk_kobject *kobj) { zk_complete(&to_glb(kobj)->released); }

const zk_sysfs_ops _intf_sysfs_ops = {intf_attr_sh, intf_attr_st};
const zk_sysfs_ops _sw_sysfs_ops = {sw_attr_sh, sw_attr_st};
const zk_sysfs_ops _glb_sysfs_ops = {glb_attr_sh, glb_attr_st};

zk_kobj_type _intf_kobj_type = {intf_kobj_release, &_intf_sysfs_ops, nullptr};
zk_kobj_type _sw_kobj_type = {sw_kobj_release, &_sw_sysfs_ops, _sw_def_attrs};
zk_kobj_type _glb_kobj_type = {glb_kobj_release, &_glb_sysfs_ops, _glb_def_attrs};

}  // namespace zorv
