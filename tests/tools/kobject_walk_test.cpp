// SPDX-License-Identifier: LicenseRef-Proprietary
// --fail kobject-add:K on a real kernel: the walk over fail-nth finds the
// first allocation of the Kth directory's add, whatever the loader and the
// kernel's tolerated failures put around it, and says so when it cannot.
// The kernel here is a fixture: a load is a list of allocations, each
// failing as its owner's does on the real kernel.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tools/kobject_walk.h"

namespace console {
namespace {

enum class Owner {
    kLoader,  // the loader's own: the load fails, naming nothing
    kSections,  // the loader's section attributes: it loads without them
    kTolerated,  // someone tolerates the failure: the module loads
    kName,  // a directory's name: "can not set name properly"
    kDir,  // a directory's node or file: the kernel names the directory
    kChrdev,  // the device's registration
};

struct Alloc {
    Owner owner;
    std::string dir;
};

class FakeKernel final : public NthLoader {
public:
    explicit FakeKernel(std::vector<Alloc> allocs) : allocs_(std::move(allocs)) {}

    NthLoad load_failing(int n, bool keep) override {
        EXPECT_FALSE(loaded) << "a load over a loaded module";
        ++loads;
        if (shift_once_at_load == loads) allocs_.insert(allocs_.begin(), {Owner::kLoader, ""});
        NthLoad l;
        if (n < 1 || static_cast<size_t>(n) > allocs_.size()) {
            finish(l, keep);
            return l;
        }
        l.injected = true;
        const Alloc &a = allocs_[static_cast<size_t>(n) - 1];
        switch (a.owner) {
        case Owner::kLoader:
            fail(l, ENOMEM);
            break;
        case Owner::kSections:
            l.without_sections = true;
            break;
        case Owner::kTolerated:
            break;
        case Owner::kName:
            l.name_unset = true;
            fail(l, ENOMEM);
            break;
        case Owner::kDir:
            l.failed_dir = a.dir;
            fail(l, ENOMEM);
            break;
        case Owner::kChrdev:
            l.chrdev_refused = true;
            fail(l, EBUSY);
            break;
        }
        finish(l, keep);
        return l;
    }
    void unload_module() override { loaded = false; }

    int loads = 0;
    bool loaded = false;
    int shift_once_at_load = 0;  // from this load on, one more loader allocation first

private:
    static void fail(NthLoad &l, int err) {
        l.status = 1;
        l.load_errno = err;
    }
    void finish(const NthLoad &l, bool keep) {
        if (l.status == 0 && keep) loaded = true;
    }
    std::vector<Alloc> allocs_;
};

const std::vector<std::string> kOrder = {"eth0", "eth1", "eth2", "switch0", "global"};

// A load as the kernel makes it: the loader's allocations and its section
// attributes, then each directory's name and its node and files, with a
// run of failures someone tolerates inside eth2's add and another just
// before switch0's, then the device.
std::vector<Alloc> a_load(int tolerated) {
    std::vector<Alloc> v;
    for (int i = 0; i < 7; ++i) v.push_back({Owner::kLoader, ""});
    for (int i = 0; i < 3; ++i) v.push_back({Owner::kSections, ""});
    for (const std::string &d : kOrder) {
        if (d == "switch0")
            for (int t = 0; t < tolerated; ++t) v.push_back({Owner::kTolerated, ""});
        v.push_back({Owner::kName, d});
        for (int i = 0; i < 4; ++i) {
            v.push_back({Owner::kDir, d});
            if (d == "eth2" && i == 1)
                for (int t = 0; t < tolerated; ++t) v.push_back({Owner::kTolerated, ""});
        }
    }
    v.push_back({Owner::kChrdev, ""});
    return v;
}

// The 1-based index of the Kth directory's name allocation.
int name_of(const std::vector<Alloc> &v, int k) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].owner == Owner::kName && v[i].dir == kOrder[static_cast<size_t>(k) - 1])
            return static_cast<int>(i) + 1;
    return -1;
}

TEST(KobjectWalk, FindsEachDirectorysFirstAllocation) {
    for (int tolerated : {0, 1, 5, 40}) {
        const std::vector<Alloc> layout = a_load(tolerated);
        for (int k = 1; k <= static_cast<int>(kOrder.size()); ++k) {
            FakeKernel kernel(layout);
            const WalkResult r = fail_kth_add(kernel, kOrder, k);
            ASSERT_TRUE(r.ok) << "k " << k << ", tolerated " << tolerated << ": " << r.error;
            EXPECT_EQ(name_of(layout, k), r.nth) << "k " << k << ", tolerated " << tolerated;
            EXPECT_TRUE(r.load.name_unset) << k;
            EXPECT_EQ(1, r.load.status) << k;
            EXPECT_FALSE(kernel.loaded) << k;
        }
    }
}

TEST(KobjectWalk, AnAnswerMovedUnderItIsWalkedAgain) {
    // The kernel's own allocations grow by one after the search (a pool
    // refilled from the loading task): the search's answer now fails the
    // directory before; the walk is made again and finds the new one.
    const std::vector<Alloc> layout = a_load(0);
    FakeKernel probe(layout);
    fail_kth_add(probe, kOrder, 3);
    FakeKernel kernel(layout);
    kernel.shift_once_at_load = probe.loads;  // the final load of the first walk
    const WalkResult r = fail_kth_add(kernel, kOrder, 3);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(name_of(layout, 3) + 1, r.nth);
    EXPECT_GT(kernel.loads, probe.loads);
}

TEST(KobjectWalk, SaysWhyWhenItCannot) {
    FakeKernel kernel(a_load(0));
    const WalkResult beyond = fail_kth_add(kernel, kOrder, 6);
    EXPECT_FALSE(beyond.ok);
    EXPECT_EQ("no directory 6 in the module's tree", beyond.error);
    EXPECT_EQ(0, kernel.loads);

    // A kernel that names a directory the module does not have (another
    // module's failing add) never answers where the Kth add is.
    std::vector<Alloc> foreign = a_load(0);
    for (Alloc &a : foreign)
        if (a.owner == Owner::kDir || a.owner == Owner::kName) a = {Owner::kDir, "elsewhere"};
    FakeKernel lost(foreign);
    const WalkResult r = fail_kth_add(lost, kOrder, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(std::string::npos, r.error.find("not of 'eth1'")) << r.error;
    EXPECT_FALSE(lost.loaded);
}

}  // namespace
}  // namespace console
