// SPDX-License-Identifier: LicenseRef-Proprietary
// The module's kernel objects are its own storage, and the kernel may release
// one later than the module's last put: another holder lets go when it lets
// go. Neither a failed start-up nor a shutdown may hand the storage back to
// the loader before every object it dropped has been released. Here a second
// holder keeps a reference on one object and lets go only once the module
// waits for a release; a module that does not wait leaves that object alive
// when its storage goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errno.h"
#include "sim/sim.h"
#include "support/board.h"

namespace {

using namespace zorv_test;

struct HeldRow {
    std::string name;
    hw::Variant variant;
    int hold_nth;  // the object held: ports in order, then switch0, then global
    int fail_add_nth;  // the kobject add that fails (0: the start-up succeeds)
    bool fail_proc;
};

void PrintTo(const HeldRow &row, std::ostream *os) { *os << row.name; }

class HeldObject : public ::testing::TestWithParam<HeldRow> {};

void expect_released_while_waiting(const sim::Sim &s) {
    const sim::ObjectHold h = s.object_hold();
    EXPECT_FALSE(h.held);
    EXPECT_EQ(h.waited, 1u) << "the holder let go only because the module waited";
    EXPECT_EQ(h.outlived, 0u) << "an object of the module was alive when its storage went";
}

TEST_P(HeldObject, ReleasedBeforeTheModuleReturns) {
    const HeldRow &row = GetParam();
    sim::Sim s(board(row.variant));
    s.hold_object_reference(row.hold_nth);
    if (row.fail_add_nth) s.fail_kobject_add(row.fail_add_nth, -ZK_ENOMEM);
    if (row.fail_proc) s.fail_proc_create();
    const bool fails = row.fail_add_nth || row.fail_proc;

    const int rc = s.load();
    if (fails) {
        EXPECT_LT(rc, 0);
        EXPECT_FALSE(s.loaded());
    } else {
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(s.object_hold().held) << "the holder keeps its reference while loaded";
        ASSERT_EQ(s.unload(), 0);
    }
    expect_released_while_waiting(s);
    EXPECT_FALSE(s.leftovers().any());

    // The next load starts from a clean slate and holds nothing.
    s.hold_object_reference(0);
    ASSERT_EQ(s.load(), 0);
    ASSERT_EQ(s.unload(), 0);
    EXPECT_EQ(s.object_hold().outlived, 0u);
}

std::vector<HeldRow> held_rows() {
    std::vector<HeldRow> rows;
    // k71: six ports, switch0 is the seventh object, global the eighth.
    for (int nth = 1; nth <= 8; ++nth)
        rows.push_back({"unload_holding_" + std::to_string(nth), hw::Variant::K71, nth, 0, false});
    // The object whose add failed holds no reference on the module's
    // directory: nothing but the module's own wait covers it.
    for (int nth : {1, 4, 7, 8})
        rows.push_back({"add_" + std::to_string(nth) + "_fails_holding_it", hw::Variant::K71, nth,
                        nth, false});
    rows.push_back({"add_8_fails_holding_1", hw::Variant::K71, 1, 8, false});
    rows.push_back({"proc_fails_holding_7", hw::Variant::K71, 7, 0, true});
    rows.push_back({"k70_add_6_fails_holding_it", hw::Variant::K70, 6, 6, false});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldObject, ::testing::ValuesIn(held_rows()),
                         [](const ::testing::TestParamInfo<HeldRow> &info) {
                             return info.param.name;
                         });

}  // namespace
