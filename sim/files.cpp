// SPDX-License-Identifier: LicenseRef-Proprietary
// Open files: what open, read, write, lseek and ioctl do on each kind of
// node, as a 3.10 kernel does it for a root caller.
//
// sysfs checks the file's mode bits itself at open, for root too: no read
// bit (0444), no opening for reading; no write bit (0222), no opening for
// writing. A read at offset 0 of an open calls show once into a zeroed page
// of its own; later reads are served from that page. A write copies at most
// a page minus one byte into a zeroed page, so the text is NUL-terminated,
// and passes the count to store.
#include <cstdio>
#include <cstring>

#include "sim/vfs.h"

namespace sim {
namespace detail {

namespace {

constexpr unsigned kReadBits = 0444;
constexpr unsigned kWriteBits = 0222;

// Requests the VFS answers itself before a driver sees them, by their
// numbers on the target (MIPS encodes "no data" as direction 1).
constexpr unsigned kFIONCLEX = 0x6602;
constexpr unsigned kFIOCLEX = 0x6601;
constexpr unsigned kFIOASYNC = 0x667d;
constexpr unsigned kFIONBIO = 0x667e;
constexpr unsigned kFIOQSIZE = 0x667f;
constexpr unsigned kFIGETBSZ = 0x20000002;
constexpr int kDevBlockSize = 4096;

const ChrdevRegion *region_for_locked(unsigned major, unsigned minor) {
    for (const ChrdevRegion &r : chrdevs().regions)
        if (r.major == major && minor >= r.baseminor &&
            static_cast<unsigned long>(minor) < static_cast<unsigned long>(r.baseminor) + r.count)
            return &r;
    return nullptr;
}

}  // namespace

int file_open(const std::string &path, bool rd, bool wr, std::unique_ptr<OpenFile> &out) {
    Tree &t = tree();
    auto f = std::make_unique<OpenFile>();
    f->rd = rd;
    f->wr = wr;
    std::shared_lock<std::shared_mutex> active(t.active);
    {
        std::lock_guard<std::mutex> g(t.mu);
        f->node = lookup_locked(path);
        if (!f->node) return -ZK_ENOENT;
        Node *n = f->node.get();
        f->kind = n->kind;
        switch (n->kind) {
        case NodeKind::Dir:
            if (wr) return -ZK_EISDIR;
            break;
        case NodeKind::SysfsFile: {
            KObj *k = kobj_find_locked(n->kobj);
            const zk_sysfs_ops *ops = (k && k->ktype) ? k->ktype->sysfs_ops : nullptr;
            if (!ops) return -ZK_EACCES;
            if (wr && (!(n->mode & kWriteBits) || !ops->store)) return -ZK_EACCES;
            if (rd && (!(n->mode & kReadBits) || !ops->show)) return -ZK_EACCES;
            f->kobj = n->kobj;
            f->attr = n->attr;
            f->ops = ops;
            break;
        }
        case NodeKind::ProcFile:
            break;
        case NodeKind::DevNode: {
            Chrdevs &c = chrdevs();
            std::lock_guard<std::mutex> cg(c.mu);
            const ChrdevRegion *r = region_for_locked(n->major, n->minor);
            if (!r) return -ZK_ENXIO;
            if (r->module_owned) {
                if (!module_try_get()) return -ZK_ENXIO;
                f->module_ref = true;
            }
            f->fops = r->fops;
            break;
        }
        }
    }
    if (f->kind == NodeKind::ProcFile) {
        int rc = proc_open(f->node->pde, f->proc);
        if (rc) {
            proc_release(f->proc);
            return rc;
        }
        f->proc_opened = true;
    }
    out = std::move(f);
    return 0;
}

long file_read(OpenFile &f, std::string &out, size_t count) {
    out.clear();
    if (!f.rd) return -ZK_EBADF;
    std::shared_lock<std::shared_mutex> active(tree().active);
    switch (f.kind) {
    case NodeKind::Dir:
        return -ZK_EISDIR;
    case NodeKind::DevNode:
        return -ZK_EINVAL;
    case NodeKind::ProcFile:
        if (f.node->removed) return -ZK_EIO;
        return proc_read(f.proc, out, count);
    case NodeKind::SysfsFile:
        break;
    }
    if (f.node->removed) return -ZK_ENODEV;
    if (f.needs_fill || f.pos == 0) {
        f.page.reset(new char[kPageSize]());
        zk_ssize_t n = f.ops->show(f.kobj, f.attr, f.page.get());
        if (n >= static_cast<zk_ssize_t>(kPageSize)) {
            zk_printk("fill_read_buffer: %p returned bad count\n",
                      reinterpret_cast<void *>(f.ops->show));
            n = kPageSize - 1;
        }
        if (n < 0) return static_cast<long>(n);
        f.needs_fill = false;
        f.count = static_cast<long>(n);
    }
    if (f.pos >= f.count) return 0;
    long avail = f.count - static_cast<long>(f.pos);
    long n = static_cast<long>(count) < avail ? static_cast<long>(count) : avail;
    out.assign(f.page.get() + f.pos, static_cast<size_t>(n));
    f.pos += n;
    return n;
}

long file_write(OpenFile &f, const std::string &data) {
    if (!f.wr) return -ZK_EBADF;
    std::shared_lock<std::shared_mutex> active(tree().active);
    switch (f.kind) {
    case NodeKind::Dir:
        return -ZK_EISDIR;
    case NodeKind::DevNode:
        return -ZK_EINVAL;
    case NodeKind::ProcFile:
        return -ZK_EIO;  // the file has no write operation
    case NodeKind::SysfsFile:
        break;
    }
    size_t count = data.size();
    if (count >= kPageSize) count = kPageSize - 1;
    if (count == 0) return 0;
    if (f.node->removed) return -ZK_ENODEV;
    std::unique_ptr<char[]> page(new char[kPageSize]());
    std::memcpy(page.get(), data.data(), count);
    page[count] = 0;
    f.needs_fill = true;
    zk_ssize_t rc = f.ops->store(f.kobj, f.attr, page.get(), count);
    if (rc > 0) f.pos += rc;
    return static_cast<long>(rc);
}

long file_lseek(OpenFile &f, long offset) {
    std::shared_lock<std::shared_mutex> active(tree().active);
    switch (f.kind) {
    case NodeKind::DevNode:
        return -ZK_ESPIPE;
    case NodeKind::ProcFile:
        if (f.node->removed) return -ZK_EIO;
        return proc_lseek(f.proc, offset);
    case NodeKind::Dir:
    case NodeKind::SysfsFile:
        break;
    }
    if (offset < 0) return -ZK_EINVAL;
    f.pos = offset;
    return offset;
}

long file_ioctl(OpenFile &f, unsigned cmd, unsigned long arg) {
    switch (cmd) {
    case kFIOCLEX:
    case kFIONCLEX:
        return 0;
    case kFIOASYNC:
    case kFIONBIO: {
        int on;
        return zk_copy_from_user(&on, zk_user_address(arg), sizeof on) ? -ZK_EFAULT : 0;
    }
    case kFIOQSIZE:
        return -ZK_ENOTTY;  // not a regular file
    case kFIGETBSZ: {
        int bsz = kDevBlockSize;
        return zk_copy_to_user(zk_user_address(arg), &bsz, sizeof bsz) ? -ZK_EFAULT : 0;
    }
    default:
        break;
    }
    if (f.kind != NodeKind::DevNode || !f.fops || !f.fops->unlocked_ioctl) return -ZK_ENOTTY;
    return f.fops->unlocked_ioctl(&f.devfile, cmd, arg);
}

void file_close(std::unique_ptr<OpenFile> &f) {
    if (!f) return;
    if (f->proc_opened) proc_release(f->proc);
    if (f->module_ref) module_put();
    f.reset();
}

}  // namespace detail
}  // namespace sim
