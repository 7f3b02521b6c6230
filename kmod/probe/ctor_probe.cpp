// SPDX-License-Identifier: LicenseRef-Proprietary
// A namespace-scope object with a dynamic initialiser: the compiler puts
// its constructor call in .init_array, which no kernel runs. The object
// check must refuse the module this builds into.

namespace {

int seed();

struct Counter {
    Counter() : value(seed()) {}
    int value;
};

Counter counter;

int seed() { return 42; }

}  // namespace

extern "C" int zorv_ctor_probe_value(void) { return counter.value; }
