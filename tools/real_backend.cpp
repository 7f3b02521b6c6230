// SPDX-License-Identifier: LicenseRef-Proprietary
// The console's kernel in a VM: the running kernel with zorv_platform and
// the board model (zorv_board.ko, kmod/board/) that stands in for the
// board's hardware and its other drivers. Files are the real ones, load
// and unload are the loader's system calls, the log is /dev/kmsg, and the
// hw commands, the clock the module's thread sleeps on and the bus trace
// are the board model's control file (/proc/zorv_board/, described in
// kmod/board/board_ctl.cpp). Start-up faults are made by the kernel's own
// means: the thread limit, fail-nth and failslab, a major or a /proc name
// the board model holds.
//
// The modules come from /vm/ko; /vm/text-ranges (made by the runner from
// the kernel's build) says where the kernel's /proc and kmemleak code lie,
// for failslab's stack filter.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "hw/command_shell.h"
#include "tools/backend.h"
#include "tools/kernel_log.h"
#include "tools/kobject_walk.h"
#include "tools/module_record.h"
#include "tools/paths.h"
#include "tools/real_files.h"

namespace console {
namespace {

constexpr const char *kModules = "/vm/ko";
constexpr const char *kTextRanges = "/vm/text-ranges";
constexpr const char *kCtl = "/proc/zorv_board/ctl";
constexpr const char *kCtlErr = "/proc/zorv_board/err";
constexpr const char *kCtlStatus = "/proc/zorv_board/status";
constexpr const char *kFailslab = "/sys/kernel/debug/failslab/";
constexpr const char *kFailNth = "/proc/thread-self/fail-nth";
constexpr const char *kThreadsMax = "/proc/sys/kernel/threads-max";
constexpr const char *kPlatform = "zorv_platform";
constexpr const char *kBoard = "zorv_board";

// What the console's kernel could not do: not the script's failure but the
// world's, so it is said on standard error, where the comparison sees it.
void world_error(const std::string &text) {
    fflush(stdout);
    fprintf(stderr, "vm-console: %s\n", text.c_str());
    fflush(stderr);
}

std::string error_text(long negative_errno) { return strerror(static_cast<int>(-negative_errno)); }

bool set_text(const std::string &path, const std::string &text) {
    return write_once(path, text) == static_cast<long>(text.size());
}

std::string read_text(const std::string &path) {
    long rc;
    std::string text = read_whole_file(path, &rc);
    return rc < 0 ? std::string() : text;
}

bool exists_path(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The kernel's line, as two numbers: 3.10, 6.1.
struct KernelLine {
    int major = 0, minor = 0;
    bool before(int maj, int min) const { return major < maj || (major == maj && minor < min); }
};

KernelLine kernel_line() {
    KernelLine k;
    struct utsname u;
    if (uname(&u) == 0) sscanf(u.release, "%d.%d", &k.major, &k.minor);
    return k;
}

long init_module_image(const std::string &image, const std::string &params) {
    if (syscall(SYS_init_module, image.data(), static_cast<unsigned long>(image.size()),
                params.c_str()) != 0)
        return -errno;
    return 0;
}

long delete_module_named(const char *name) {
    if (syscall(SYS_delete_module, name, O_NONBLOCK) != 0) return -errno;
    return 0;
}

// User memory below 4 GiB, where a 32-bit record's pointers can point. An
// unmapped area stays reserved, inaccessible: touching it faults, and no
// later map hands it out again.
class LowMemory final : public UserMemory {
public:
    ~LowMemory() override {
        for (const auto &a : areas_) munmap(reinterpret_cast<void *>(a.first), a.second.size);
    }
    uint32_t map(uint32_t size) override {
        int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_32BIT
        flags |= MAP_32BIT;
#endif
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        if (p == MAP_FAILED || at > 0xFFFFFFFFu - size) {
            if (p != MAP_FAILED) munmap(p, size);
            world_error("no user memory below 4 GiB");
            return 0;
        }
        areas_[at] = {size, true};
        return static_cast<uint32_t>(at);
    }
    void unmap(uint32_t addr) override {
        auto it = areas_.find(addr);
        if (it == areas_.end() || !it->second.live) return;
        mprotect(reinterpret_cast<void *>(it->first), it->second.size, PROT_NONE);
        it->second.live = false;
    }
    bool poke(uint32_t addr, const void *src, uint32_t n) override {
        void *p = at(addr, n);
        if (!p) return false;
        memcpy(p, src, n);
        return true;
    }
    bool peek(uint32_t addr, void *dst, uint32_t n) const override {
        const void *p = at(addr, n);
        if (!p) return false;
        memcpy(dst, p, n);
        return true;
    }

private:
    struct Area {
        uint32_t size;
        bool live;
    };
    void *at(uint32_t addr, uint32_t n) const {
        for (const auto &a : areas_)
            if (a.second.live && addr >= a.first && addr - a.first + uint64_t{n} <= a.second.size)
                return reinterpret_cast<void *>(static_cast<uintptr_t>(addr));
        return nullptr;
    }
    std::map<uintptr_t, Area> areas_;
};

// The board model's answer to one control line.
struct CtlAnswer {
    int status = 1;
    std::string out, err;
};

// The kernel's /proc entries for the start-up faults, read once.
struct TextRange {
    std::string start = "0", end = "0";
};

TextRange text_range(const std::string &object) {
    std::istringstream in(read_text(kTextRanges));
    std::string name;
    TextRange r;
    while (in >> name >> r.start >> r.end)
        if (name == object) return r;
    return TextRange();
}

bool has_text_range(const std::string &object) {
    std::istringstream in(read_text(kTextRanges));
    std::string name, a, b;
    while (in >> name >> a >> b)
        if (name == object) return true;
    return false;
}

enum class LoadFault { kNone, kThreads, kProcAllocation, kKobjectAdd };

class RealBackend final : public Backend, public NthLoader {
public:
    ~RealBackend() override {
        if (tracing_) set_trace(nullptr);
        for (const std::string &n : nodes_) ::unlink(n.c_str());
        if (kmsg_ >= 0) ::close(kmsg_);
        if (board_loaded_) delete_module_named(kBoard);
    }

    // Loads the board model as the options describe the board; false, with
    // the refusal, when the kernel cannot honour one.
    bool start(const WorldOptions &o, std::string *refusal) {
        const KernelLine line = kernel_line();
        std::string params = board_params(o.config);
        for (const Fault &f : o.faults) {
            const std::string given = "vm-console: --fail " + fault_name(f) + ": ";
            if (f.what == "chrdev") {
                params += " take_major=200";
            } else if (f.what == "kthread") {
                fault_ = LoadFault::kThreads;
            } else if (f.what == "proc") {
                // A taken name fails proc_create from 3.19 on; before, the
                // kernel warns and registers it all the same, and an
                // allocation of proc_create's is made to fail instead.
                if (!line.before(3, 19)) {
                    params += " take_proc=1";
                } else if (exists_path("/proc/self/make-it-fail") &&
                           exists_path(std::string(kFailslab) + "require-start") &&
                           has_text_range("fs/proc/generic.o")) {
                    fault_ = LoadFault::kProcAllocation;
                } else {
                    *refusal = given +
                               "this kernel registers a taken /proc name again and cannot fail "
                               "an allocation on purpose";
                    return false;
                }
            } else if (f.what == "kobject-add") {
                if (!exists_path(kFailNth)) {
                    // failslab's count in bytes, all an older kernel has,
                    // drifts by more than a kilobyte from one load to the
                    // next: more than a directory's own allocations.
                    *refusal = given + (line.before(4, 13)
                                            ? "this kernel has no fail-nth (it came in 4.13; "
                                              "failslab's count in bytes cannot aim at one "
                                              "directory's add)"
                                            : "this kernel has no fail-nth (built without "
                                              "CONFIG_FAULT_INJECTION and CONFIG_FAILSLAB)");
                    return false;
                }
                fault_ = LoadFault::kKobjectAdd;
                kobject_nth_ = f.nth;
            }
        }
        long rc = 0;
        if (!read_image(kPlatform, platform_image_) || !read_image(kBoard, board_image_)) {
            *refusal = "vm-console: the modules are not in " + std::string(kModules);
            return false;
        }
        // What an earlier console of this boot left.
        delete_module_named(kPlatform);
        delete_module_named(kBoard);
        rc = init_module_image(board_image_, params);
        if (rc < 0) {
            *refusal =
                "vm-console: the board model does not load (" + params + "): " + error_text(rc);
            return false;
        }
        board_loaded_ = true;
        if (o.hz_given) {
            const CtlAnswer hz = ctl({"clock", "hz"});
            const unsigned kernel_hz = static_cast<unsigned>(strtoul(hz.out.c_str(), nullptr, 10));
            if (hz.status != 0 || kernel_hz == 0) {
                *refusal = "vm-console: the board model does not tell the tick rate: " + hz.err;
                return false;
            }
            if (kernel_hz != o.config.hz) {
                *refusal = "vm-console: --hz " + std::to_string(o.config.hz) +
                           ": this kernel ticks " + std::to_string(kernel_hz) +
                           " times a second; its tick rate is fixed when it is built";
                return false;
            }
        }
        kmsg_ = ::open("/dev/kmsg", O_RDONLY | O_NONBLOCK);
        if (kmsg_ < 0) {
            *refusal = std::string("vm-console: /dev/kmsg: ") + strerror(errno);
            return false;
        }
        lseek(kmsg_, 0, SEEK_END);  // the log from here on
        return true;
    }

    // ---- the module loader ----
    int load() override {
        long rc;
        const LoadFault fault = fault_;
        fault_ = LoadFault::kNone;  // the first load's only
        if (fault == LoadFault::kThreads)
            rc = load_without_threads();
        else if (fault == LoadFault::kProcAllocation)
            rc = load_failing_proc_allocation();
        else if (fault == LoadFault::kKobjectAdd)
            rc = load_failing_kobject_add();
        else
            rc = init_module_image(platform_image_, "");
        // The load returns once the monitor's first cycle is done, as in
        // the simulation.
        const CtlAnswer idle = ctl({"clock", "idle"});
        if (idle.status != 0) world_error("hw clock idle: " + idle.out + idle.err);
        return static_cast<int>(rc);
    }
    int unload() override { return static_cast<int>(delete_module_named(kPlatform)); }
    bool loaded() override { return exists_path(kModuleDir); }
    ModuleInfo modinfo() override {
        ModuleInfo info;
        // The board model is the board's own drivers, built into its kernel.
        if (!read_module_record(platform_image_, kBoard, info))
            world_error("zorv_platform.ko has no module record");
        return info;
    }

    // ---- files ----
    std::string cat(const std::string &path, long *rc) override {
        return read_whole_file(path, rc);
    }
    long write(const std::string &path, const std::string &data) override {
        return write_once(path, data);
    }
    bool exists(const std::string &path) override { return exists_path(path); }
    bool is_dir(const std::string &path) override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    std::vector<DirEntry> ls(const std::string &dir) override {
        const std::string canonical = canonical_path(dir);
        if (canonical == "/dev") {
            // The nodes this console made, in the order it made them.
            std::vector<DirEntry> out;
            for (const std::string &n : nodes_) {
                struct stat st;
                if (n.compare(0, 5, "/dev/") == 0 && n.find('/', 5) == std::string::npos &&
                    ::lstat(n.c_str(), &st) == 0)
                    out.push_back({n.substr(5), false, static_cast<unsigned>(st.st_mode & 07777)});
            }
            return out;
        }
        const bool module_dir = canonical == kModuleDir;
        return list_in_creation_order(dir, [module_dir](const std::string &name) {
            // The kernel's own entries of a module's directory.
            static const char *const kernel_own[] = {"coresize",  "holders",    "initsize",
                                                     "initstate", "notes",      "refcnt",
                                                     "sections",  "srcversion", "taint",
                                                     "uevent",    "version",    "drivers",
                                                     "parameters"};
            if (!module_dir) return false;
            for (const char *k : kernel_own)
                if (name == k) return true;
            return false;
        });
    }

    // ---- character devices ----
    int mknod(const std::string &path, unsigned major, unsigned minor) override {
        if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(major, minor)) != 0) return -errno;
        // As mknod -m 600 makes it, whatever the umask.
        ::chmod(path.c_str(), 0600);
        const std::string canonical = canonical_path(path);
        nodes_.push_back(canonical.empty() ? path : canonical);
        return 0;
    }
    int open(const std::string &path) override {
        const int fd = ::open(path.c_str(), O_RDONLY);
        return fd < 0 ? -errno : fd;
    }
    long ioctl(int fd, unsigned cmd, uint32_t arg) override {
        const long rc = ::ioctl(fd, cmd, static_cast<unsigned long>(arg));
        return rc < 0 ? -errno : rc;
    }
    int close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
    UserMemory &user() override { return memory_; }

    // ---- time: the board model's script clock ----
    void sleep_ms(uint64_t ms) override { clock({"clock", "sleep", std::to_string(ms)}); }
    void tick(uint64_t jiffies) override { clock({"clock", "tick", std::to_string(jiffies)}); }

    // ---- the kernel log ----
    std::vector<LogLine> dmesg() override {
        std::vector<LogLine> fresh = drain_log();
        log_.insert(log_.end(), fresh.begin(), fresh.end());
        return without_kernel_lines(log_);
    }
    void dmesg_clear() override {
        drain_log();
        log_.clear();
    }

    // ---- the hardware side ----
    HwAnswer run_hw(const std::vector<std::string> &words) override {
        const std::string refusal = nul_word_refusal(words);
        if (!refusal.empty()) return {2, "", refusal, false};
        // The control file's own words (clock, trace, ...) are no part of
        // the board: the console's hw does not know them.
        if (words.size() > 1 && !hw::is_hw_command(words[1].c_str())) {
            std::vector<char> text(words[1].size() + 64);
            hw::TextBuffer err(text.data(), text.size());
            const int st = hw::unknown_hw_command(words[1].c_str(), err);
            return {st, "", std::string(err.text(), err.length()), false};
        }
        const CtlAnswer a = ctl(std::vector<std::string>(words.begin() + 1, words.end()));
        return {a.status, a.out, a.err, false};
    }
    void set_trace(std::function<void(const std::string &line)> sink) override {
        if (!sink) {
            if (!tracing_) return;
            flush_trace();
            control({"trace", "off"});
            tracing_ = false;
            sink_ = nullptr;
            return;
        }
        sink_ = std::move(sink);
        control({"trace", "on"});
        tracing_ = true;
    }
    void flush_trace() override {
        if (!tracing_ || flushing_) return;
        flushing_ = true;
        for (;;) {
            const CtlAnswer a = ctl({"trace", "take"});
            if (a.status != 0) {
                world_error("hw trace take: " + a.out + a.err);
                break;
            }
            if (a.out.empty()) break;
            sink_(a.out);
        }
        flushing_ = false;
    }

    // ---- one load of the kobject-add walk ----
    NthLoad load_failing(int n, bool keep) override {
        NthLoad l;
        if (keep)
            dmesg();  // what came before stays the script's
        else
            drain_log();
        if (!set_text(kFailNth, std::to_string(n))) {
            l.status = 2;
            return l;
        }
        const long rc = init_module_image(platform_image_, "");
        const std::string left = read_text(kFailNth);
        set_text(kFailNth, "0");
        l.injected = !left.empty() && atoi(left.c_str()) == 0;
        l.status = rc < 0 ? 1 : 0;
        l.load_errno = static_cast<int>(-rc);
        std::vector<LogLine> lines = drain_log();
        for (const LogLine &ln : lines) {
            const std::string &t = ln.text;
            const size_t at = t.find("kobject_add_internal failed for ");
            if (at != std::string::npos && l.failed_dir.empty() &&
                t.find("parent: zorv_platform") != std::string::npos) {
                const size_t from = at + strlen("kobject_add_internal failed for ");
                l.failed_dir = t.substr(from, t.find(' ', from) - from);
            }
            if (t.find("kobject: can not set name properly") != std::string::npos)
                l.name_unset = true;
            if (t.find("kmemleak: Cannot allocate") != std::string::npos) l.kmemleak_refused = true;
            if (t.find("Fail to register char device") != std::string::npos)
                l.chrdev_refused = true;
        }
        // The loader gives up a module's section attributes when one of
        // their allocations fails, and loads it all the same.
        l.without_sections = rc == 0 && !exists_path(std::string(kModuleDir) + "/sections");
        if (keep)
            log_.insert(log_.end(), lines.begin(), lines.end());
        else if (rc == 0)
            delete_module_named(kPlatform);
        return l;
    }
    void unload_module() override { delete_module_named(kPlatform); }

private:
    static std::string fault_name(const Fault &f) {
        return f.what == "kobject-add" ? f.what + ":" + std::to_string(f.nth) : f.what;
    }

    // The board model's parameters, each value in double quotes: the
    // kernel's parameter parser takes an empty value or blanks in them so.
    static std::string board_params(const sim::BoardConfig &c) {
        const char *variant = c.variant == hw::Variant::K70   ? "k70"
                              : c.variant == hw::Variant::K72 ? "k72"
                                                              : "k71";
        char mac[32];
        snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", c.mac[0], c.mac[1], c.mac[2],
                 c.mac[3], c.mac[4], c.mac[5]);
        std::string p = std::string("variant=") + variant + " serial=\"" + c.serial +
                        "\" mac=" + mac + " rev=" + std::to_string(c.rev) +
                        " kern_idx=" + std::to_string(c.kern_idx) +
                        " cpu_id=" + std::to_string(c.cpu_id);
        if (!c.board_code.empty()) p += " board_code=\"" + c.board_code + "\"";
        if (c.raw_serial) p += " raw_serial=1";
        return p;
    }

    static bool read_image(const char *name, std::string &image) {
        long rc;
        image = read_whole_file(std::string(kModules) + "/" + name + ".ko", &rc);
        return rc == 0 && !image.empty();
    }

    static std::string canonical_path(const std::string &path) {
        char *real = realpath(path.c_str(), nullptr);
        if (!real) return path;
        std::string s = real;
        free(real);
        return s;
    }

    // One line to the control file: the words, each ending in a NUL, so
    // that a word may hold a blank.
    CtlAnswer ctl(const std::vector<std::string> &words) {
        CtlAnswer a;
        std::string line;
        for (const std::string &w : words) line += w + '\0';
        const long rc = write_once(kCtl, line);
        if (rc < 0 && rc != -EINVAL) {
            a.err = std::string("hw: the board model takes no such line: ") + error_text(rc) + "\n";
            return a;
        }
        long r;
        a.out = read_whole_file(kCtl, &r);
        a.err = read_whole_file(kCtlErr, &r);
        a.status = atoi(read_whole_file(kCtlStatus, &r).c_str());
        return a;
    }
    // A control line that cannot fail when the board model works.
    void control(const std::vector<std::string> &words) {
        const CtlAnswer a = ctl(words);
        if (a.status != 0) world_error("hw " + words[0] + " " + words[1] + ": " + a.out + a.err);
    }
    void clock(const std::vector<std::string> &words) {
        const CtlAnswer a = ctl(words);
        if (a.status != 0) world_error("hw " + words[0] + " " + words[1] + ": " + a.out + a.err);
    }

    // The records logged since the last drain.
    std::vector<LogLine> drain_log() {
        std::vector<LogLine> lines;
        char buf[8192];
        for (;;) {
            const ssize_t n = ::read(kmsg_, buf, sizeof buf);
            if (n < 0 && (errno == EPIPE || errno == EINTR)) continue;  // overwritten: go on
            if (n <= 0) break;
            LogLine l;
            if (parse_kmsg_record(std::string(buf, static_cast<size_t>(n)), l)) lines.push_back(l);
        }
        return lines;
    }

    // No task may be created while the module loads: the kernel's thread
    // limit is set below any number of tasks there can be, then put back.
    long load_without_threads() {
        const std::string old_max = read_text(kThreadsMax);
        if (old_max.empty() || !set_text(kThreadsMax, "1")) {
            world_error(std::string("cannot set ") + kThreadsMax + " to 1");
            return -EIO;
        }
        const long rc = init_module_image(platform_image_, "");
        if (!set_text(kThreadsMax, old_max))
            world_error(std::string("cannot restore ") + kThreadsMax);
        return rc;
    }

    // Before 3.19: failslab fails the first allocation of this task whose
    // stack is in the kernel's /proc code (the module's files and
    // directories come before it), never one of kmemleak's own (3.10's
    // kmemleak turns itself off for good when it cannot record an object).
    long load_failing_proc_allocation() {
        const std::string fs = kFailslab;
        const TextRange proc = text_range("fs/proc/generic.o"),
                        kmemleak = text_range("mm/kmemleak.o");
        const std::pair<const char *, std::string> settings[] = {{"ignore-gfp-wait", "N"},
                                                                 {"verbose", "0"},
                                                                 {"require-start", proc.start},
                                                                 {"require-end", proc.end},
                                                                 {"reject-start", kmemleak.start},
                                                                 {"reject-end", kmemleak.end},
                                                                 {"probability", "100"},
                                                                 {"interval", "1"},
                                                                 {"times", "1"},
                                                                 {"task-filter", "Y"},
                                                                 {"space", "0"}};
        for (const auto &s : settings) {
            if (!set_text(fs + s.first, s.second)) {
                world_error(fs + s.first + " cannot be set");
                return -EIO;
            }
        }
        if (!set_text("/proc/self/make-it-fail", "1")) {
            world_error("/proc/self/make-it-fail cannot be set");
            return -EIO;
        }
        const long rc = init_module_image(platform_image_, "");
        set_text("/proc/self/make-it-fail", "0");
        const std::string times = read_text(fs + "times");
        set_text(fs + "probability", "0");
        if (times.empty() || atoi(times.c_str()) != 0)
            world_error("proc_create made no allocation to fail");
        return rc;
    }

    long load_failing_kobject_add() {
        const std::string fs = kFailslab;
        // Sleeping allocations count too, and an injected failure is not
        // reported with a stack dump of its own.
        if (!set_text(fs + "ignore-gfp-wait", "N") || !set_text(fs + "verbose", "0")) {
            world_error("no " + fs);
            return -EIO;
        }
        // What the script logged so far stays its own.
        dmesg();
        // The module's directories in the order it adds them, from a load
        // that fails nothing.
        const long rc = init_module_image(platform_image_, "");
        if (rc < 0) {
            world_error("zorv_platform does not load without a fault: " + error_text(rc));
            return rc;
        }
        ctl({"clock", "idle"});
        std::vector<std::string> order;
        for (const DirEntry &e : ls(kModuleDir))
            if (e.is_dir) order.push_back(e.name);
        delete_module_named(kPlatform);
        const WalkResult w = fail_kth_add(*this, order, kobject_nth_);
        if (!w.ok) {
            world_error("--fail kobject-add:" + std::to_string(kobject_nth_) + ": " + w.error);
            return -EIO;
        }
        return w.load.status == 0 ? 0 : -w.load.load_errno;
    }

    std::string platform_image_, board_image_;
    bool board_loaded_ = false;
    LoadFault fault_ = LoadFault::kNone;
    int kobject_nth_ = 0;
    int kmsg_ = -1;
    std::vector<LogLine> log_;  // what dmesg shows
    std::vector<std::string> nodes_;  // made with mknod, in order
    LowMemory memory_;
    bool tracing_ = false, flushing_ = false;
    std::function<void(const std::string &)> sink_;
};

}  // namespace

std::unique_ptr<Backend> make_world_backend(const WorldOptions &options, std::string *refusal) {
    std::unique_ptr<RealBackend> b(new RealBackend());
    if (!b->start(options, refusal)) return nullptr;
    return b;
}

}  // namespace console
