#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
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
# A KASAN kernel's C objects register their globals with the sanitizer from
# constructors the compiler names _sub_I_PRIO_N (and _sub_D_ for the
# matching destructors); such a kernel runs module constructors, so those
# pass when they are every entry of the table. A C++ constructor
# (_GLOBAL__sub_I_...) never does.
sanitizer_entries() {  # I|D: how many of the sanitizer's functions of that kind
	${cross}nm "$ko" | awk '{print $NF}' | grep -cE "^_sub_$1_[0-9]+_[0-9]+\$" || true
}
table_entries() {  # SECTION: pointers in it
	size=$(${cross}readelf -SW "$ko" | awk -v s="$1" '$2 == s { print $6; exit } $3 == s { print $7; exit }')
	ptr=$(${cross}readelf -h "$ko" | grep -q 'ELF64' && echo 8 || echo 4)
	echo $(( 0x${size:-0} / ptr ))
}
for s in $sections; do
	case $s in
	.init_array|.fini_array)
		kind=I; [ $s = .fini_array ] && kind=D
		n=$(table_entries $s)
		if [ "$n" -gt 0 ] && [ "$(sanitizer_entries $kind)" = "$n" ] \
			&& ! ${cross}nm "$ko" | grep -q ' _GLOBAL__sub_[ID]_'; then
			continue
		fi
		echo "check-ko: $ko: section $s (constructors or unwind data)" >&2; fail=1 ;;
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
