// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/kobject_walk.h"

#include <cerrno>
#include <map>

namespace console {

namespace {

enum class Side { kAtOrAfter, kBefore, kMissing, kUnknown };

class Walk {
public:
    Walk(NthLoader &loader, const std::vector<std::string> &order, int k)
        : loader_(loader), order_(order), k_(k) {}

    // The first allocation whose failure falls at or after the Kth add, in
    // *answer; false when fail-nth is missing.
    bool search(int &answer) {
        known_.clear();
        named_from_ = 0;
        // The bounds first: doubling until a load falls at or after the Kth
        // add, or past the load's last allocation. lo is the last load
        // known to fail before it.
        int lo = 0, hi = 1;
        for (;;) {
            const Resolved r = resolve(hi);
            if (r.side == Side::kMissing) return false;
            if (r.side == Side::kAtOrAfter) break;
            lo = hi;
            hi *= 2;
        }
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            const Resolved r = resolve(mid);
            if (r.side == Side::kMissing) return false;
            if (r.side == Side::kAtOrAfter)
                hi = mid;
            else
                lo = mid;
        }
        // hi may be the first of a run of unknown answers that lies on the
        // side of the known one after it: that one is the answer.
        answer = resolve(hi).at;
        return true;
    }

private:
    struct Resolved {
        Side side;
        int at;  // the allocation that decided
    };

    // A load further on decides an unknown answer: unknown ones name no
    // directory, so none of them is the answer, and they lie on the side
    // of the first known one after them.
    Resolved resolve(int n) {
        for (int j = n;; ++j) {
            const Side s = side(j);
            if (s != Side::kUnknown) return {s, j};
        }
    }

    // Whether the Nth allocation is at or after the Kth directory's add;
    // unknown from a load that went on all the same (a failure someone
    // tolerates), or that failed naming no directory after one was named.
    Side side(int n) {
        auto seen = known_.find(n);
        if (seen != known_.end()) return seen->second;
        const Side s = probe(n);
        known_[n] = s;
        return s;
    }

    Side probe(int n) {
        const NthLoad l = loader_.load_failing(n, false);
        // Past the load's last allocation: nothing was injected.
        if (!l.injected) return Side::kAtOrAfter;
        if (l.status == 2) return Side::kMissing;
        if (!l.failed_dir.empty()) {
            int index = 0;
            for (size_t i = 0; i < order_.size(); ++i)
                if (order_[i] == l.failed_dir) index = static_cast<int>(i) + 1;
            if (index == 0) return Side::kUnknown;
            if (named_from_ == 0 || n < named_from_) named_from_ = n;
            return index >= k_ ? Side::kAtOrAfter : Side::kBefore;
        }
        // A directory's name, which the kernel reports without the name:
        // the first allocation of an add, on the side of the add's next one.
        if (l.name_unset) {
            const Side next = side(n + 1);
            return next == Side::kUnknown ? resolve(n + 1).side : next;
        }
        // kmemleak goes on without a scan area, and the loader without the
        // module's section attributes: those allocations are the loader's,
        // before the module's init.
        if (l.kmemleak_refused || l.without_sections) return Side::kBefore;
        if (l.status == 0) return Side::kUnknown;
        // The later steps fail with their own error or message.
        if (l.load_errno == ENODEV || l.chrdev_refused) return Side::kAtOrAfter;
        // Before any directory: the loader's own allocations.
        if (named_from_ != 0 && n > named_from_) return Side::kUnknown;
        return Side::kBefore;
    }

    NthLoader &loader_;
    const std::vector<std::string> &order_;
    const int k_;
    int named_from_ = 0;  // the first load that named a directory
    std::map<int, Side> known_;  // each allocation's answer, loaded once a walk
};

}  // namespace

WalkResult fail_kth_add(NthLoader &loader, const std::vector<std::string> &order, int k) {
    WalkResult r;
    if (k < 1 || static_cast<size_t>(k) > order.size()) {
        r.error = "no directory " + std::to_string(k) + " in the module's tree";
        return r;
    }
    const std::string &want = order[static_cast<size_t>(k) - 1];
    Walk walk(loader, order, k);
    // A kernel with object debugging refills its pool of tracking objects
    // from the loading task now and then, and those allocations count too:
    // a refill during the walk can move the answer, which its last load
    // then shows. The walk is made again then, up to three times.
    for (int tries = 1;; ++tries) {
        int hi = 0;
        if (!walk.search(hi)) {
            r.error = "no fail-nth in this kernel";
            return r;
        }
        // hi is the first allocation at or after the Kth add: it must name it.
        NthLoad l = loader.load_failing(hi, true);
        std::string named = l.failed_dir;
        // An add's first allocation is its name's, which the kernel reports
        // without the name: the one before it came before the Kth add.
        if (named.empty() && l.name_unset) named = want;
        if (named == want) {
            r.ok = true;
            r.load = l;
            r.nth = hi;
            return r;
        }
        if (l.status == 0) loader.unload_module();
        if (tries == 3) {
            r.error = "allocation " + std::to_string(hi) + " fails the add of '" +
                      (named.empty() ? "nothing" : named) + "', not of '" + want + "'";
            return r;
        }
    }
}

}  // namespace console
