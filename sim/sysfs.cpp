// SPDX-License-Identifier: LicenseRef-Proprietary
// The file tree and the kernel objects behind /sys.
//
// Objects are tracked by address in a side table; their storage stays
// opaque. An object's directory exists from kobject_add until its last
// reference is dropped; its default attribute files are created at add time,
// from the list its type holds then, in list order.
#include <cstdarg>
#include <cstdio>

#include "sim/kernel_state.h"

namespace sim {
namespace detail {
namespace {

// Guarded by the tree's mutex, like the nodes it points to. Objects are keyed by address and enter
// the table at init, not at add. module_dir is a raw pointer into the tree and must be cleared
// whenever that node goes.
struct Objects {
    std::map<zk_kobject *, KObj> table;
    Node *module_dir = nullptr;
    // The second holder.
    int hold_nth = 0;
    // Objects initialised since the load began, counted only while hold_nth is not 0.
    int inits = 0;
    zk_kobject *held = nullptr;
    ObjectHold::Outcome last = ObjectHold::Outcome::NotReached;
    uint64_t waited = 0;
    uint64_t outlived = 0;
};

Objects &objects() {
    static Objects o;
    return o;
}

// The module's own kernel object: /sys/module/<name>/.
zk_kobject g_module_kobject;

std::string format_name(const char *fmt, va_list ap) {
    char buf[256];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and ap stays fresh for a
    // second pass. A result of 255 still fits the buffer with its terminator; 256 or more is
    // formatted again into one of n + 1 bytes.
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    std::string name;
    if (n < 0) return name;
    if (static_cast<size_t>(n) < sizeof buf) {
        name.assign(buf, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        name.assign(big.data(), static_cast<size_t>(n));
    }
    // A slash cannot be part of a sysfs name; the kernel turns it into '!'.
    for (char &c : name)
        if (c == '/') c = '!';
    return name;
}

// Walks up to the root, which has no parent and adds nothing. The root itself therefore gives "/",
// and a directory m under module gives "/sys/module/m".
std::string path_of(const Node *n) {
    std::string p;
    for (; n && n->parent; n = n->parent) p = "/" + n->name + p;
    return p.empty() ? "/" : p;
}

// Directories of objects below `node` lose their directory with it.
void forget_dirs(Node *node) {
    Objects &o = objects();
    // Attribute files carry their object's address too, so the kind is tested: only the directory
    // node may clear the object's dir.
    if (node->kind == NodeKind::Dir && node->kobj) {
        auto it = o.table.find(node->kobj);
        if (it != o.table.end() && it->second.dir == node) it->second.dir = nullptr;
    }
    if (node == o.module_dir) o.module_dir = nullptr;
    for (auto &c : node->children) forget_dirs(c.get());
}

// Nodes are shared pointers and can outlive their place in the tree; the flag lets whoever still
// holds one see that it is gone.
void mark_removed(Node *node) {
    node->removed = true;
    for (auto &c : node->children) mark_removed(c.get());
}

// Declared ahead because put and release call each other: the release of a child puts its parent.
void release_locked(std::unique_lock<std::mutex> &lk, zk_kobject *kobj);

// Entered and left with lk held, but the lock may be dropped in between for a message or a
// release. Callers must not rely on table entries or nodes they looked up before the call.
void put_locked(std::unique_lock<std::mutex> &lk, zk_kobject *kobj) {
    KObj *k = kobj_find_locked(kobj);
    if (!k) {
        lk.unlock();
        zk_printk("\0014kobject: (%p): is not initialized, yet kobject_put() is being called.\n",
                  static_cast<void *>(kobj));
        lk.lock();
        return;
    }
    if (--k->refs > 0) return;
    release_locked(lk, kobj);
}

void release_locked(std::unique_lock<std::mutex> &lk, zk_kobject *kobj) {
    Objects &o = objects();
    // A copy, because the table entry is erased below while the type, name and parent are still
    // needed.
    KObj k = o.table[kobj];
    if (k.dir) {
        // Removing the directory waits for handler calls still running in it.
        Node *dir = k.dir;
        // The active lock is taken before the tree mutex, as module_dir_remove does. Holding the
        // mutex while waiting for active would reverse that order and could deadlock, so it is
        // dropped and taken again.
        lk.unlock();
        std::unique_lock<std::shared_mutex> excl(tree().active);
        lk.lock();
        // With the mutex released the directory may have gone along with one above it, in which
        // case forget_dirs has cleared dir. It is removed only if the object still owns the same
        // node.
        KObj *again = kobj_find_locked(kobj);
        if (again && again->dir == dir) remove_node_locked(dir);
    }
    // The entry goes before the release callback, which may free the memory that holds the object.
    // The same address can then be initialised again as a new object.
    o.table.erase(kobj);
    zk_kobject *parent = k.parent;
    // The callback runs unlocked, since it may put other objects and zk_kobject_put takes this
    // mutex.
    lk.unlock();
    if (k.ktype && k.ktype->release) {
        k.ktype->release(kobj);
    } else {
        zk_printk(
            "\0013kobject: '%s' (%p): does not have a release() function, it is broken "
            "and must be fixed.\n",
            k.name.c_str(), static_cast<void *>(kobj));
    }
    lk.lock();
    // Drops the reference zk_kobject_add took on the parent, after the child's own release. If it
    // was the last one, the release goes on up the chain. The parent is null for objects placed
    // under the module's directory or /sys.
    if (parent) put_locked(lk, parent);
}

}  // namespace

Tree &tree() {
    static Tree t;
    return t;
}

void tree_reset() {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    t.root = std::make_shared<Node>();
    t.root->name = "";
    Node *root = t.root.get();
    Node *sys = add_child_locked(root, "sys", NodeKind::Dir, 0755).get();
    add_child_locked(sys, "module", NodeKind::Dir, 0755);
    add_child_locked(root, "proc", NodeKind::Dir, 0755);
    add_child_locked(root, "dev", NodeKind::Dir, 0755);
    // The old pointer led into the tree that was just replaced.
    objects().module_dir = nullptr;
}

// Empty components vanish, so "//sys/module/" gives sys and module, and "/" gives an empty list.
std::vector<std::string> split_path(const std::string &path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::shared_ptr<Node> child_locked(Node *dir, const std::string &name) {
    for (auto &c : dir->children)
        if (c->name == name) return c;
    return nullptr;
}

std::shared_ptr<Node> lookup_locked(const std::string &path) {
    Tree &t = tree();
    if (path.empty() || path[0] != '/' || !t.root) return nullptr;
    std::shared_ptr<Node> n = t.root;
    for (const std::string &part : split_path(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (n->parent) {
                Node *p = n->parent;
                // The parent is a raw pointer, so its shared pointer is found again by name among
                // the grandparent's children. A parent without a grandparent is the root, and ".."
                // at the root stays there.
                n = p->parent ? child_locked(p->parent, p->name) : t.root;
            }
            continue;
        }
        if (n->kind != NodeKind::Dir) return nullptr;
        n = child_locked(n.get(), part);
        if (!n) return nullptr;
    }
    return n;
}

// Appends without looking for an existing entry of that name, so a caller that needs unique names
// checks first. Appending is also what keeps listings in creation order.
std::shared_ptr<Node> add_child_locked(Node *dir, const std::string &name, NodeKind kind,
                                       unsigned mode) {
    auto n = std::make_shared<Node>();
    n->name = name;
    n->kind = kind;
    n->mode = mode;
    n->parent = dir;
    dir->children.push_back(n);
    return n;
}

void remove_node_locked(Node *node) {
    Node *parent = node->parent;
    // Objects below must lose their raw dir pointers before the erase, which can free the whole
    // subtree. node must not be touched afterwards unless the caller holds a shared pointer to it.
    forget_dirs(node);
    mark_removed(node);
    if (!parent) return;
    auto &kids = parent->children;
    for (auto it = kids.begin(); it != kids.end(); ++it) {
        if (it->get() == node) {
            kids.erase(it);
            return;
        }
    }
}

void module_dir_create(const std::string &name) {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    std::shared_ptr<Node> mod = lookup_locked("/sys/module");
    std::shared_ptr<Node> dir = add_child_locked(mod.get(), name, NodeKind::Dir, 0755);
    dir->kobj = &g_module_kobject;
    objects().module_dir = dir.get();
}

void module_dir_remove() {
    Tree &t = tree();
    // Waits for running handler calls before the directory goes; active comes before the tree
    // mutex here too.
    std::unique_lock<std::shared_mutex> excl(t.active);
    std::lock_guard<std::mutex> g(t.mu);
    Node *dir = objects().module_dir;
    if (dir) remove_node_locked(dir);
    objects().module_dir = nullptr;
}

bool module_dir_present() {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    return objects().module_dir != nullptr;
}

// The pointer stays good until that entry is erased, since std::map does not move its elements
// when others come or go.
KObj *kobj_find_locked(zk_kobject *kobj) {
    auto &table = objects().table;
    auto it = table.find(kobj);
    return it == table.end() ? nullptr : &it->second;
}

// Entries are dropped without calling any release function.
void kobj_reset() {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    Objects &o = objects();
    o.table.clear();
    o.hold_nth = o.inits = 0;
    o.held = nullptr;
    o.last = ObjectHold::Outcome::NotReached;
    o.waited = o.outlived = 0;
}

void kobj_hold_nth(int nth) {
    std::lock_guard<std::mutex> g(tree().mu);
    objects().hold_nth = nth;
}

ObjectHold kobj_hold_counts() {
    std::lock_guard<std::mutex> g(tree().mu);
    const Objects &o = objects();
    ObjectHold c;
    c.hold_nth = o.hold_nth;
    c.last = o.last;
    c.held = o.held != nullptr;
    c.waited = o.waited;
    c.outlived = o.outlived;
    return c;
}

void kobj_load_begins() {
    std::lock_guard<std::mutex> g(tree().mu);
    objects().inits = 0;
}

void kobj_module_waits() {
    std::unique_lock<std::mutex> lk(tree().mu);
    Objects &o = objects();
    zk_kobject *held = o.held;
    if (!held) return;
    // Cleared before the put, because the put may unlock and run the release callback, and a
    // second wait must not give up the same reference again.
    o.held = nullptr;
    o.last = ObjectHold::Outcome::LetGoWhileWaited;
    ++o.waited;
    put_locked(lk, held);
}

void kobj_module_storage_freed() {
    std::unique_lock<std::mutex> lk(tree().mu);
    Objects &o = objects();
    // Counted before the held reference is given up, so the held object is included: with two
    // objects left, one of them held, outlived grows by 2.
    for (const auto &entry : o.table)
        if (entry.first != &g_module_kobject) ++o.outlived;
    zk_kobject *held = o.held;
    o.held = nullptr;
    if (held) {
        o.last = ObjectHold::Outcome::OutlivedModule;
        put_locked(lk, held);
    }
}

int kobj_live_count() {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    // Counts every object initialised and not yet released, whether or not it was added to the
    // tree.
    return static_cast<int>(objects().table.size());
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

zk_kobject *zk_this_module_kobject(void) { return &g_module_kobject; }

void zk_kobject_init(zk_kobject *kobj, zk_kobj_type *ktype) {
    if (!kobj) return;
    if (!ktype)
        zk_printk("\0013kobject (%p): must have a ktype to be initialized properly!\n",
                  static_cast<void *>(kobj));
    Tree &t = tree();
    std::unique_lock<std::mutex> lk(t.mu);
    KObj *k = kobj_find_locked(kobj);
    if (k) {
        lk.unlock();
        zk_printk(
            "\0013kobject (%p): tried to init an initialized object, something is "
            "seriously wrong.\n",
            static_cast<void *>(kobj));
        lk.lock();
        // The mutex was dropped for the message, so the earlier pointer may be stale; the entry is
        // looked up again and made anew if it has gone.
        k = kobj_find_locked(kobj);
        if (!k) k = &objects().table[kobj];
    } else {
        k = &objects().table[kobj];
    }
    k->ktype = ktype;
    k->refs = 1;
    Objects &o = objects();
    // With hold_nth 2, the first init makes inits 1 and the second makes it 2, so the second
    // object starts with 2 references and the module's own put leaves 1. A reference still held
    // from before is not replaced.
    if (o.hold_nth && ++o.inits == o.hold_nth && !o.held) {
        o.held = kobj;
        o.last = sim::ObjectHold::Outcome::Holding;
        ++k->refs;
    }
}

int zk_kobject_add(zk_kobject *kobj, zk_kobject *parent, const char *fmt, ...) {
    might_sleep_violated();  // allocates and takes the sysfs mutex
    if (!kobj) return -ZK_EINVAL;
    va_list ap;
    va_start(ap, fmt);
    std::string name = fmt ? format_name(fmt, ap) : std::string();
    va_end(ap);

    Tree &t = tree();
    std::unique_lock<std::mutex> lk(t.mu);
    KObj *k = kobj_find_locked(kobj);
    if (!k) {
        lk.unlock();
        zk_printk(
            "\0013kobject '%s' (%p): tried to add an uninitialized object, something is "
            "seriously wrong.\n",
            name.c_str(), static_cast<void *>(kobj));
        return -ZK_EINVAL;
    }
    if (k->added) {
        lk.unlock();
        zk_printk("\0014kobject: '%s' (%p): is already added\n", name.c_str(),
                  static_cast<void *>(kobj));
        return -ZK_EINVAL;
    }
    if (name.empty()) return -ZK_EINVAL;
    // Stored before the steps that can still fail, so a release after a failed add can print the
    // name.
    k->name = name;

    {
        Faults &f = faults();
        std::lock_guard<std::mutex> g(f.mu);
        // Adds refused by the checks above do not use up the countdown. The faults mutex is taken
        // inside the tree mutex here.
        if (f.kobject_add_countdown > 0 && --f.kobject_add_countdown == 0) return f.kobject_add_err;
    }

    // The parent's directory: the module's, another object's, or /sys.
    Node *pdir = nullptr;
    KObj *pk = nullptr;
    if (!parent) {
        pdir = lookup_locked("/sys").get();
    } else if (parent == &g_module_kobject) {
        pdir = objects().module_dir;
    } else {
        pk = kobj_find_locked(parent);
        // A parent that is unknown, or initialised but without a directory, leaves pdir null and
        // the add ends in -ENOENT.
        pdir = pk ? pk->dir : nullptr;
    }
    if (!pdir) return -ZK_ENOENT;
    if (child_locked(pdir, name)) {
        // The path is built while the mutex still protects the nodes. The message skips its first
        // 4 characters, so "/sys/module/m" is printed as "/module/m".
        std::string where = path_of(pdir) + "/" + name;
        lk.unlock();
        zk_printk("\0014sysfs: cannot create duplicate filename '%s'\n", where.c_str() + 4);
        zk_printk(
            "\0013kobject_add_internal failed for %s with -EEXIST, don't try to register "
            "things with the same name in the same directory.\n",
            name.c_str());
        return -ZK_EEXIST;
    }

    std::shared_ptr<Node> dir = add_child_locked(pdir, name, NodeKind::Dir, 0755);
    dir->kobj = kobj;
    // The files of the type's default list as it stands now, in list order.
    zk_kobj_type *ktype = k->ktype;
    if (ktype && ktype->default_attrs) {
        for (zk_attribute *const *a = ktype->default_attrs; *a; ++a) {
            const char *aname = (*a)->name ? (*a)->name : "";
            if (child_locked(dir.get(), aname)) {
                std::string where = path_of(dir.get()) + "/" + aname;
                // Takes the half-filled directory out again with the files made so far. The
                // object's dir is not set yet, so a later put finds no directory to remove.
                remove_node_locked(dir.get());
                lk.unlock();
                zk_printk("\0014sysfs: cannot create duplicate filename '%s'\n", where.c_str() + 4);
                zk_printk("\0013kobject_add_internal failed for %s (error: -17 parent: %s)\n",
                          name.c_str(), pdir->name.c_str());
                return -ZK_EEXIST;
            }
            // The mask keeps the permission bits and drops any file type bits: 0100644 becomes
            // 0644.
            std::shared_ptr<Node> file =
                add_child_locked(dir.get(), aname, NodeKind::SysfsFile, (*a)->mode & 07777);
            file->kobj = kobj;
            file->attr = *a;
        }
    }
    // Recorded only when the whole directory stands. A failed add leaves the reference count as it
    // was, so the caller still has to put the object.
    k->dir = dir.get();
    k->added = true;
    k->parent = pk ? parent : nullptr;
    // The child keeps its parent from being released until the child itself is; release_locked
    // gives this reference back.
    if (pk) ++pk->refs;
    return 0;
}

void zk_kobject_put(zk_kobject *kobj) {
    if (!kobj) return;
    might_sleep_violated();  // removing the directory takes the sysfs mutex
    Tree &t = tree();
    std::unique_lock<std::mutex> lk(t.mu);
    put_locked(lk, kobj);
}

}  // extern "C"
