# SPDX-License-Identifier: LicenseRef-Proprietary
# The store and ioctl fuzz targets' inputs replayed on the real kernel, one
# case a target (tests/vm/cases/fuzz_*.sh): the target's seed corpus
# (tests/fuzz/corpus/TARGET, /vm/fuzz-corpus/TARGET here) and a few inputs
# made below in the same layout (tests/fuzz/input_records.h), through the
# real files and the real /dev/flash0 (tests/vm/fuzz_replay.c). The case's
# scan of the kernel log takes the checkers' reports; the replay writes a
# line naming each input to the log before it, so a report follows the
# input that made it.

# hand_inputs TARGET: a directory of inputs made here.
hand_inputs() {
	d=/tmp/fuzz-hand/$1
	rm -rf "$d" && mkdir -p "$d"
	nines=$(head -c 255 /dev/zero | tr '\0' 9)
	case $1 in
	store)  # [file] [length] [text]; the files are zf_store_files' order
		printf '\000\0015' > "$d/lock"
		printf '\001\0010\007\0013\012\0012\013\0012\004\00525616' > "$d/each_kind"
		printf '\000\377%s' "$nines" > "$d/long_number"
		printf '\002\000\005\310abc' > "$d/empty_then_cut_short"
		printf '\000\004\0001\377x\015\003-7\n' > "$d/nul_and_negative"
		;;
	switch_store)  # [selector] [length, low] [length, high] [text]
		printf '\000\001\0006\002\001\0000' > "$d/switched"
		printf '\001\011\0001 100 5 6\003\005\000reset' > "$d/assign_reset"
		printf '\001\000\004%s%s%s%s%s' "$nines" "$nines" "$nines" "$nines" 1234 > "$d/long"
		printf '\003\377\377 0 4096 -1' > "$d/length_wraps"
		;;
	poe_store)  # [port] [interlock] [length] [text]
		printf '\000\000\0012\001\003\0011\005\002\0010' > "$d/ports"
		printf '\000\001\003999\004\002\002-1\002\000\000' > "$d/odd_modes"
		;;
	ioctl)  # 13-byte records (input_records.h)
		# command 1 and 2 with the record and both buffers in the pages
		printf '\000\002\020\000\000\000\003\000\000\100\002\000\000' > "$d/commands"
		printf '\001\002\020\000\000\000\003\000\000\100\002\000\000' >> "$d/commands"
		# a raw command; the record at a page's end; buffers near 0 or raw
		printf '\002\002\020\000\000\000\003\000\000\100\002\000\000' > "$d/bad_places"
		printf '\000\004\020\000\000\000\003\000\000\100\002\000\000' >> "$d/bad_places"
		printf '\000\002\040\000\000\000\006\000\000\100\000\000\000' >> "$d/bad_places"
		printf '\001\002\040\000\000\000\003\000\000\100\005\000\000' >> "$d/bad_places"
		printf '\000\000\020\000\000\000\000\000\000\000\000\000\000' >> "$d/bad_places"
		;;
	esac
	echo "$d"
}

# fuzz_replay_case TARGET VARIANT...: the replay on each board variant.
fuzz_replay_case() {
	target=$1
	shift
	dirs=$(hand_inputs "$target")
	[ -d /vm/fuzz-corpus/$target ] && dirs="$dirs /vm/fuzz-corpus/$target"
	echo on > /proc/sys/kernel/printk_devkmsg
	for v in "$@"; do
		board_load variant=$v
		load
		[ "$target" = ioctl ] && mknod /dev/flash0 c 200 0
		# shellcheck disable=SC2086
		out=$(run_tool /vm/fuzz_replay "$target" $dirs 2>&1)
		st=$?
		check "$v: $(echo "$out" | grep -v '^FAIL' | head -n1)" "$st" 0
		echo "$out" | grep '^FAIL' | head -20
		if [ "$target" = switch_store ]; then
			check "$v: the VLAN table saw no malformed command" \
				"$(hw vtbl | sed -n 's/.* \([0-9]*\) malformed.*/\1/p')" 0
		fi
		echo "$out" | grep -v '^FAIL' | sed "s/^/@@NOTE $v /"
		unload_all
	done
	echo ratelimit > /proc/sys/kernel/printk_devkmsg
}
