#!/bin/sh
# Refuses a kernel module that needs a C++ runtime the kernel does not have:
# constructor tables (never run by the module loader, so the objects they
# would build stay zero), unwind tables, and calls into the C++ ABI library
# (guards, atexit, pure-virtual trap), the global operator new/delete, and
# libgcc or libatomic helpers (64-bit division, out-of-line atomics).
# usage: check-ko.sh MODULE.ko [CROSS_COMPILE]
ko=$1
cross=${2:-}
fail=0
sections=$(${cross}readelf -SW "$ko" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p')
for s in $sections; do
	case $s in
	.init_array*|.ctors*|.fini_array*|.dtors*|.eh_frame*|.gcc_except_table*)
		echo "check-ko: $ko: section $s (constructors or unwind data)" >&2; fail=1 ;;
	esac
done
bad=$(${cross}nm -u "$ko" | awk '{print $NF}' | grep -E '^(__cxa_|_Zn|_Zd|__gxx_|_Unwind_|__dso_handle|atexit$|__udivdi3|__divdi3|__umoddi3|__moddi3|__atomic_|__sync_)' || true)
if [ -n "$bad" ]; then
	for b in $bad; do echo "check-ko: $ko: undefined symbol $b (needs a C++ runtime, libgcc or libatomic)" >&2; done
	fail=1
fi
[ $fail = 0 ] && echo "check-ko: $(basename "$ko"): no constructors, no unwind tables, no C++ runtime calls"
exit $fail
