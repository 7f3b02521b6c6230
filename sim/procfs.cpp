// SPDX-License-Identifier: LicenseRef-Proprietary
// /proc entries and the sequence-file layer of single-record files.
//
// The read path follows the kernel's seq_read: a record is built by one call
// of the show function into a page; when the text does not fit, the buffer
// is doubled and the show function runs again; reads of any size and seeks
// are served from the record.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/vfs.h"

// Keeps the /proc entries and serves their text at any read size and offset. Registering pairs a
// record held here with a tree node that points back at it; removal undoes both under the tree's
// locks. Opening runs the entry's own callback, which can attach a sequence file through
// zk_single_open for reads and seeks to work on. The show callback prints into a buffer whose fill
// count doubles as the overflow signal: when it equals the size, the reader enlarges the buffer
// and calls show again, so show may run several times for one read.
struct zk_proc_dir_entry {
    std::string name;
    unsigned mode = 0;
    const zk_proc_ops *ops = nullptr;
    void *data = nullptr;
};

namespace sim {
namespace detail {
namespace {

struct ProcEntries {
    // Held by unique_ptr so that the raw pointers given to callers and tree nodes stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<zk_proc_dir_entry>> live;
};

ProcEntries &entries() {
    static ProcEntries e;
    return e;
}

// single_open's iterator: one record at index 0.
void *single_start(seq_off_t pos) { return pos == 0 ? reinterpret_cast<void *>(1) : nullptr; }

void buf_free(zk_seq_file *m) {
    std::free(m->buf);
    m->buf = nullptr;
}

// Frees the old block first, so its text is lost and the record must be built again. On failure
// buf is null and size is 0.
bool buf_alloc(zk_seq_file *m, size_t size) {
    buf_free(m);
    m->buf = static_cast<char *>(std::malloc(size));
    m->size = m->buf ? size : 0;
    return m->buf != nullptr;
}

// The caller holds the tree's active lock shared: the entry cannot go away.
int show(zk_seq_file *m) { return m->show(m, m->private_data); }

// Positions the record at `offset`, building it when needed (traverse).
int traverse(zk_seq_file *m, seq_off_t offset) {
    seq_off_t pos = 0, index = 0;
    int error = 0;
    m->count = m->from = 0;
    // Offset 0 needs no text: the next proc_read calls show itself, so seeking back to the start
    // after reading yields a newly built record.
    if (!offset) {
        m->index = index;
        return 0;
    }
    if (!m->buf && !buf_alloc(m, kPageSize)) return -ZK_ENOMEM;
    void *p = single_start(index);
    while (p) {
        error = show(m);
        if (error < 0) break;
        if (error) {
            error = 0;
            m->count = 0;
        }
        if (m->count == m->size) {
            size_t bigger = m->size << 1;
            if (!buf_alloc(m, bigger)) return -ZK_ENOMEM;
            return -ZK_EAGAIN;  // try again with the larger buffer
        }
        // The offset falls inside the record: with 10 bytes and offset 4, from becomes 4 and count
        // 6, and index stays 0 because bytes are still pending.
        if (pos + static_cast<seq_off_t>(m->count) > offset) {
            m->from = static_cast<size_t>(offset - pos);
            m->count -= m->from;
            m->index = index;
            break;
        }
        pos += static_cast<seq_off_t>(m->count);
        m->count = 0;
        // Exactly at the end nothing is pending and index moves to 1, where a read returns 0. An
        // offset beyond the end leaves the loop with the same index and also succeeds.
        if (pos == offset) {
            index++;
            m->index = index;
            break;
        }
        ++index;
        p = single_start(index);
    }
    m->index = index;
    return error;
}

}  // namespace

void proc_reset() { entries().live.clear(); }

int proc_live_count() {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    return static_cast<int>(entries().live.size());
}

int proc_open(zk_proc_dir_entry *pde, ProcOpen &po) {
    po.inode.pde = pde;
    po.inode.data = pde->data;
    po.file.seq = nullptr;
    if (!pde->ops || !pde->ops->open) return 0;
    return pde->ops->open(&po.inode, &po.file);
}

long proc_read(ProcOpen &po, std::string &out, size_t size) {
    zk_seq_file *m = po.file.seq;
    out.clear();
    if (!m) return -ZK_EIO;
    long copied = 0;
    int err = 0;
    seq_off_t *ppos = &po.pos;
    if (*ppos != m->read_pos) {
        while ((err = traverse(m, *ppos)) == -ZK_EAGAIN) {}
        if (err) {
            m->read_pos = 0;
            m->index = 0;
            m->count = 0;
            goto done;
        }
        m->read_pos = *ppos;
    }
    if (!m->buf && !buf_alloc(m, kPageSize)) {
        err = -ZK_ENOMEM;
        goto done;
    }
    // Text left over from a smaller read or a seek goes out first, without calling show, so a
    // record read in pieces stays consistent. A 10-byte record read 4 bytes at a time gives 4, 4,
    // 2 and then 0.
    if (m->count) {
        size_t n = m->count < size ? m->count : size;
        out.append(m->buf + m->from, n);
        m->count -= n;
        m->from += n;
        size -= n;
        copied += static_cast<long>(n);
        // index moves on only once the record is drained; that makes the loop below see the end
        // instead of printing the record a second time.
        if (!m->count) m->index++;
        if (!size) goto done;
    }
    {
        seq_off_t pos = m->index;
        void *p = single_start(pos);
        for (;;) {
            if (!p) {
                err = 0;
                break;
            }
            err = show(m);
            if (err < 0) break;
            if (err) m->count = 0;
            if (!m->count) {
                ++pos;
                p = single_start(pos);
                m->index = pos;
                continue;
            }
            if (m->count < m->size) {
                // Fill: a single record has no next one.
                size_t n = m->count < size ? m->count : size;
                out.append(m->buf, n);
                copied += static_cast<long>(n);
                m->count -= n;
                if (m->count)
                    m->from = n;
                else
                    pos++;
                m->index = pos;
                goto done;
            }
            // Did not fit: twice the buffer, the same record again.
            if (!buf_alloc(m, m->size << 1)) {
                err = -ZK_ENOMEM;
                break;
            }
            m->count = 0;
            pos = m->index;
            p = single_start(pos);
        }
        m->count = 0;
    }
done:
    if (!copied) return err;
    *ppos += copied;
    m->read_pos += copied;
    return copied;
}

long proc_lseek(ProcOpen &po, long offset) {
    zk_seq_file *m = po.file.seq;
    if (!m) return -ZK_EINVAL;
    if (offset < 0) return -ZK_EINVAL;
    long retval = offset;
    if (offset != m->read_pos) {
        while ((retval = traverse(m, offset)) == -ZK_EAGAIN) {}
        if (retval) {
            po.pos = 0;
            m->read_pos = 0;
            m->index = 0;
            m->count = 0;
        } else {
            m->read_pos = offset;
            retval = po.pos = offset;
        }
    } else {
        po.pos = offset;
    }
    return retval;
}

void proc_release(ProcOpen &po) {
    if (po.file.seq) {
        buf_free(po.file.seq);
        delete po.file.seq;
        po.file.seq = nullptr;
    }
}

// The caller holds the tree mutex. Names can occur twice, and the oldest entry wins.
zk_proc_dir_entry *proc_find_locked(const std::string &name) {
    for (auto &e : entries().live)
        if (e->name == name) return e.get();
    return nullptr;
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

zk_proc_dir_entry *zk_proc_create_data(const char *name, u16 mode, zk_proc_dir_entry *parent,
                                       const zk_proc_ops *ops, void *data) {
    might_sleep_violated();
    {
        Faults &f = faults();
        std::lock_guard<std::mutex> g(f.mu);
        if (f.proc_create) {
            f.proc_create = false;
            return nullptr;
        }
    }
    // Only entries directly under /proc exist here.
    if (parent || !name || !*name || std::strchr(name, '/')) return nullptr;
    unsigned perm = mode & 07777;
    if ((perm & 0777) == 0) perm |= 0444;  // no permission bits: readable by all
    Tree &t = tree();
    std::unique_lock<std::mutex> lk(t.mu);
    std::shared_ptr<Node> proc = lookup_locked("/proc");
    // A duplicate name is only reported; the second entry is still added beside the first. The
    // mutex is dropped while logging, and the shared_ptr keeps the directory node alive meanwhile.
    if (child_locked(proc.get(), name)) {
        lk.unlock();
        zk_printk("\0014proc_dir_entry '/proc/%s' already registered\n", name);
        lk.lock();
    }
    auto e = std::make_unique<zk_proc_dir_entry>();
    e->name = name;
    e->mode = perm;
    e->ops = ops;
    e->data = data;
    std::shared_ptr<Node> file = add_child_locked(proc.get(), name, NodeKind::ProcFile, perm);
    file->pde = e.get();
    zk_proc_dir_entry *result = e.get();
    entries().live.push_back(std::move(e));
    return result;
}

void zk_remove_proc_entry(const char *name, zk_proc_dir_entry *parent) {
    might_sleep_violated();
    Tree &t = tree();
    // Exclusive ownership waits for the shared holders, so no show call is running when the entry
    // is freed. active is taken before the tree mutex; keep that order.
    std::unique_lock<std::shared_mutex> excl(t.active);
    std::unique_lock<std::mutex> lk(t.mu);
    zk_proc_dir_entry *e = (parent || !name) ? nullptr : proc_find_locked(name);
    if (!e) {
        lk.unlock();
        zk_printk("\0014remove_proc_entry: name '%s'\n", name ? name : "(null)");
        return;
    }
    std::shared_ptr<Node> proc = lookup_locked("/proc");
    for (auto &c : proc->children) {
        // Compared by pointer, since a duplicate may carry the same name. The node goes before the
        // record that its pde refers to is freed.
        if (c->pde == e) {
            remove_node_locked(c.get());
            break;
        }
    }
    auto &live = entries().live;
    for (auto it = live.begin(); it != live.end(); ++it) {
        if (it->get() == e) {
            live.erase(it);
            break;
        }
    }
}

// Allocates no buffer; that waits for the first read or seek that needs one. The file owns the
// sequence file until proc_release deletes it, and show gets data as its second argument.
int zk_single_open(zk_file *file, int (*show)(zk_seq_file *m, void *v), void *data) {
    zk_seq_file *m = new zk_seq_file();
    m->show = show;
    m->private_data = data;
    file->seq = m;
    return 0;
}

void zk_seq_printf(zk_seq_file *m, const char *fmt, ...) {
    if (m->count < m->size) {
        va_list ap;
        va_start(ap, fmt);
        int len = std::vsnprintf(m->buf + m->count, m->size - m->count, fmt, ap);
        va_end(ap);
        // vsnprintf returns the length the full text needs, and the terminating null takes one
        // more byte: with 10 bytes free, 9 characters fit and 10 count as overflow. Once overflow
        // is marked, later calls for this record do nothing.
        if (len >= 0 && m->count + static_cast<size_t>(len) < m->size) {
            m->count += static_cast<size_t>(len);
            return;
        }
    }
    m->count = m->size;  // overflow: seq_read retries with a larger buffer
}

}  // extern "C"
