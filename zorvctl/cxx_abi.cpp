// SPDX-License-Identifier: LicenseRef-Proprietary
// What the compiler's code for zorvctl asks of a C++ runtime, for the board
// build, which links none: the entry a vtable holds for a pure virtual
// function. The host build takes it from the C++ library.
#include <unistd.h>

extern "C" void __cxa_pure_virtual() { _exit(127); }
