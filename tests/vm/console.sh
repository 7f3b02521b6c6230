# SPDX-License-Identifier: LicenseRef-Proprietary
# The board console on the real kernel (busybox sh).
#   sh /vm/console.sh SCRIPT.sh OUT ERR
# SCRIPT.sh is a console script as tests/vm/script_prep.cpp turns it into
# shell lines: the console's tokenizer has split and unquoted every command
# on the host, so the words are the console's. Each command runs from the
# module's directory (paths relative to /sys/module/zorv_platform, as in the
# console). The console's own commands are defined here: load, unload,
# modinfo, ls, tree, dmesg, sleep, tick, trace, mknod, ioctl, hw, help, quit;
# cat and echo are the shell's. $_help is the console's command list
# (zorv-sim -c help), for help and the usage lines.
# The answers are brought to the console's wording (busybox says "can't
# open 'X': E", the console "X: E"), so the output compares with the
# simulation's byte for byte. What cannot be the same is explicit:
#   - dmesg: the real kernel gives every line a level; a line printed without
#     one is level 4. Both sides show level-4 lines bare (normalise.sed); the
#     kernel's own lines (taint notes, stack dumps, the warnings of an
#     injected fault, the network stack's notes, the file reader's refusal
#     of a special file) are left out.
#   - sleep and tick advance the board model's script clock, which the
#     module's thread sleeps on and its jiffies (the link cache's window)
#     come from in the test build, so the monitor's cycles fall exactly
#     where they fall in the simulation, and so does the cache's expiry.
#     They take no real time.
#   - ls and tree list in the kernel's order; the kernel's own entries of a
#     module's directory (refcnt, holders, ...) are left out, and /dev shows
#     only the nodes the script made.
#   - modinfo shows the real kernel's version magic; the board model the
#     test build depends on is left out of depends.
# The first line of the console script may carry the console's options
# ("# zorv-sim: ..."): they are given as console.sh's options line (OPTS)
# by whoever prepared the script.

. "${0%/*}/lib.sh"

_c_ioctl() { /vm/flash_ioctl "$@"; }
_err() { printf '%s\n' "$1" >&2; }
# A line the console's tokenizer refused: a shell's status for a syntax error.
_syntax() { _err "$1"; return 2; }
# The command as the console prints it: a backslash doubled (the console's
# printed form of outside bytes; the scripts hold no other byte it changes).
_x() { [ -z "$_trace" ] || printf '+ %s\n' "$1" | sed 's/\\/\\\\/g' >&3; }

# "usage: NAME ARGS" from the console's command list.
_usage() {
	awk -v want="$*" '
		/^  / {
			line = substr($0, 3); n = split(line, w, " ")
			name = w[1]; if (name == "hw") name = name " " w[2]
			if (name != want) next
			head = substr(line, 1, 40); sub(/ +$/, "", head)
			if (length(line) <= 41 || substr(line, 41, 1) != " ") head = line
			print "usage: " head; exit
		}' $_help >&2
	return 2
}

_c_help() {
	if [ $# = 0 ]; then cat $_help; return 0; fi
	awk -v want="$*" '
		/^  [^ ]/ {
			keep = 0; line = substr($0, 3); n = split(line, w, " ")
			if (w[1] == want || (w[1] == "hw" && ("hw " w[2] == want || w[2] == want))) keep = 1
			if (keep) { found = 1; print; cont = 1; next }
			cont = 0; next
		}
		/^   / { if (cont) print; next }
		END { exit found ? 0 : 1 }' $_help && return 0
	_err "help: no command '$1'"
	return 1
}

# quit and exit [N]: with N the console leaves with status N.
_leave() {
	w=$1; shift
	[ $# -le 1 ] || { _usage $w; return; }
	if [ $# = 1 ]; then
		case $1 in ''|*[!0-9]*) _err "$w: bad status '$1' (0 to 255)"; return 2 ;; esac
		[ "$1" -le 255 ] || { _err "$w: bad status '$1' (0 to 255)"; return 2; }
		_exit_with=$1
	fi
	_quit=1
}
_c_quit() { _leave quit "$@"; }
_c_exit() { _leave exit "$@"; }

_c_load() {
	[ $# = 0 ] || { _usage load; return; }
	case $_fault in
	kthread) _fault=; /vm/load_fault threads $KO/zorv_platform.ko ;;
	kobject-add:*) _kobject_fault "${_fault#*:}" ;;
	proc) _fault=; _proc_fault ;;
	*) /vm/load_fault plain $KO/zorv_platform.ko ;;
	esac
	_st=$?
	# The simulation's load returns once the monitor's first cycle is done.
	_clock idle || return 1
	return $_st
}
_c_unload() {
	[ $# = 0 ] || { _usage unload; return; }
	rmmod zorv_platform 2>/tmp/rmmod.err && return 0
	sed "s/^rmmod: can't unload module 'zorv_platform': .*/rmmod: can't unload module 'zorv_platform': No such file or directory/" /tmp/rmmod.err >&2
	return 1
}

_c_modinfo() {
	[ $# = 0 ] || { _usage modinfo; return; }
	# The record's NUL-separated "key=value" strings (.modinfo).
	tr '\0' '\n' < $KO/zorv_platform.ko > /tmp/modinfo.strings
	for f in name license vermagic depends; do
		v=$(sed -n "s/^$f=//p" /tmp/modinfo.strings | head -n1)
		[ $f = depends ] && v=$(echo "$v" | tr , '\n' | grep -vx zorv_board | tr '\n' , | sed 's/,$//')
		printf '%-16s%s\n' "$f:" "$v"
	done
	sed -n 's/^parm=/parm:           /p' /tmp/modinfo.strings
}

# The seconds of a console sleep: digits, at most three decimals.
_seconds() {
	case $1 in ''|.|*[!0-9.]*|*.*.*) return 1 ;; esac
	case $1 in *.????*) return 1 ;; esac
	return 0
}
# The board model's script clock (kmod/board/script_clock.h): the module's
# thread sleeps on it, so the monitor runs its cycles only where the script
# lets time pass, as on the simulation's virtual clock. A clock that cannot
# do what it is asked is the runner's failure, not the script's.
_clock() {
	_answer=$(hw clock "$@") && return 0
	tool_failed "hw clock $*" 1
	_err "$_answer"
	return 1
}
_c_sleep() {
	[ $# = 1 ] || { _usage sleep; return; }
	_seconds "$1" || { _err "sleep: invalid number '$1'"; return 1; }
	_clock sleep "$(awk "BEGIN { printf \"%d\", $1 * 1000 + 0.5 }")"
}
_c_tick() {
	[ $# = 1 ] || { _usage tick; return; }
	case $1 in
	0[xX]?*) case ${1#0?} in *[!0-9a-fA-F]*) _err "tick: invalid number '$1'"; return 1 ;; esac ;;
	''|*[!0-9]*) _err "tick: invalid number '$1'"; return 1 ;;
	esac
	_clock tick $(($1))
}

# busybox names the failed call ("can't open 'X'", "read error"), the
# console the file.
_c_cat() {
	[ $# -gt 0 ] || { _usage cat; return; }
	st=0
	for f; do
		busybox cat "$f" 2>/tmp/cat.err && continue
		st=1
		_err "cat: $f: $(sed 's/.*: //' /tmp/cat.err)"
	done
	return $st
}

# The board model keeps a line for every access the module makes while
# the trace is on; they are printed after the command that made them,
# before its output, as the console prints them as they happen.
_tracing=
_c_trace() {
	case $# in
	0) hw trace ;;
	1) case $1 in
	   on) hw trace on && _tracing=1 ;;
	   off) hw trace off && _tracing= ;;
	   *) _usage trace ;;
	   esac ;;
	*) _usage trace ;;
	esac
}
_trace_take() {
	while :; do
		hw trace take > /tmp/trace.take 2>/dev/null
		[ -s /tmp/trace.take ] || return 0
		cat /tmp/trace.take
	done
}

_c_dmesg() {
	case "$*" in ''|-c) dmesg "$@" ;; *) _usage dmesg ;; esac
}
_c_mknod() {
	[ $# = 4 ] || { _usage mknod; return; }
	busybox mknod -m 600 "$@" && echo "$1" >> /tmp/console.nodes
}

# Entries of a directory as the console's board has them.
_entries() {
	d=$(cd "$1" && pwd)
	# find lists in the kernel's own order, as readdir gives it.
	busybox find "$1/" -mindepth 1 -maxdepth 1 | sed 's|.*/||' | while IFS= read -r e; do
		case $d in
		$ZP) case $e in coresize|holders|initsize|initstate|notes|refcnt|sections|srcversion|taint|uevent|version|drivers|parameters) continue ;; esac ;;
		/dev) grep -qxF "/dev/$e" /tmp/console.nodes 2>/dev/null || continue ;;
		esac
		printf '%s\n' "$e"
	done
}

_c_ls() {
	long=
	n=0
	for a; do
		case $a in
		-l) long=1 ;;
		-?*) _err "ls: unrecognized option '$a'"; return 2 ;;
		*) n=$((n + 1)) ;;
		esac
	done
	[ $n = 0 ] && set -- "$@" .
	st=0
	first=1
	for a; do
		[ "$a" = -l ] && continue
		if [ ! -e "$a" ] || { [ ! -d $ZP ] && [ "${a#/}" = "$a" ]; }; then _err "ls: $a: No such file or directory"; st=1; continue; fi
		if [ ! -d "$a" ]; then
			if [ -n "$long" ]; then echo "$(stat -c %A "$a") $a"; else echo "$a"; fi
			continue
		fi
		if [ $n -gt 1 ]; then [ -n "$first" ] || echo; echo "$a:"; fi
		first=
		_entries "$a" | while IFS= read -r e; do
			if [ -n "$long" ]; then echo "$(stat -c %A "$a/$e") $e"; else echo "$e"; fi
		done
	done
	return $st
}

# One file of a tree: "INDENT MODE NAME TEXT", the text's further lines
# under its first, bytes outside printable ASCII as \xNN.
_tree_file() {
	head=$(printf '%s%04o %-16s' "$1" "0$(stat -c %a "$2")" "$3")
	if [ -c "$2" ]; then
		printf '%scharacter device %d, %d\n' "$head" "0x$(stat -c %t "$2")" "0x$(stat -c %T "$2")"
		return
	fi
	if [ $(($(stat -c 0%a "$2") & 0444)) = 0 ]; then
		printf '%s\n' "$head" | sed 's/ *$//'
		return
	fi
	if ! cat "$2" > /tmp/tree.file 2>/tmp/tree.err; then
		printf '%s(error: %s)\n' "$head" "$(sed 's/.*: //' /tmp/tree.err)"
		return
	fi
	if [ ! -s /tmp/tree.file ]; then printf '%s(empty)\n' "$head"; return; fi
	od -An -v -tu1 /tmp/tree.file | awk -v head="$head" '
		BEGIN { pad = head; gsub(/./, " ", pad); line = head; open = 0 }
		{
			for (i = 1; i <= NF; i++) {
				b = $i + 0
				if (b == 10) { print line; line = pad; open = 0; continue }
				open = 1
				if (b >= 32 && b < 127) line = line sprintf("%c", b)
				else line = line sprintf("\\x%02x", b)
			}
		}
		END { if (open) print line " (no newline at end)" }'
}
_tree_dir() {
	_entries "$1" | while IFS= read -r e; do
		if [ -d "$1/$e" ]; then
			printf '%s%s/\n' "$2" "$e"
			_tree_dir "$1/$e" "$2  "
		else
			_tree_file "$2" "$1/$e" "$e"
		fi
	done
}
_c_tree() {
	[ $# -le 1 ] || { _usage tree; return; }
	given=${1:-$ZP}
	if [ ! -d "$given" ]; then
		if [ -e "$given" ]; then _err "tree: $given: Not a directory"; else _err "tree: $given: No such file or directory"; fi
		return 1
	fi
	path=$(cd "$given" && pwd)
	echo "$path"
	_tree_dir "$path" "  "
}

# The board model answers with the console's own code; a file named in
# eeprom= is read from the script's directory, as the console reads it.
_c_hw() {
	if [ $# = 0 ]; then _err "hw: which part of the board? (help hw lists them)"; return 127; fi
	(cd "$_script_dir" && hw "$@")
}

# The board's command-line tool is the real binary here, the console's
# built-in back end there: the same code, over the real files.
_c_zorvctl() { command zorvctl "$@"; }

_known='load unload modinfo ls tree cat dmesg sleep tick trace mknod ioctl hw zorvctl help quit exit'
_cmd() {
	case " $_known " in
	*" $1 "*) c=$1; shift; "_c_$c" "$@" ;;
	*)
		case $1 in
		echo) "$@" ;;
		*) _err "sh: $1: not found (help lists the commands)"; return 127 ;;
		esac ;;
	esac
}
_to() {
	t=$1
	shift
	if [ $# = 0 ]; then _err "sh: syntax error: no command before '>'"; return 2; fi
	case " $_known echo " in
	*" $1 "*) ;;
	*) _err "sh: $1: not found (help lists the commands)"; return 127 ;;
	esac
	if [ "$1" != echo ]; then _err "sh: $1: output redirection is for echo only"; return 2; fi
	"$@" > "$t"
}

# The log is read from a mark this shell writes into it: counting lines
# would not do, the ring drops its oldest lines when it is full.
_marks=0
_mark() {
	_marks=$((_marks + 1))
	echo "<7>zorv-console: mark $$.$_marks" > /dev/kmsg
}
_since_mark() {  # MARK [BYTES]: the last BYTES of the ring are read
	# From the mark's last appearance: an earlier console of the same boot
	# may have had the same process id and written the same mark.
	must_run busybox dmesg -s "${2:-4194304}" -r | must_run awk -v m="zorv-console: mark $$.$1" '
		found { kept[n++] = $0 }
		length($0) >= length(m) && substr($0, length($0) - length(m) + 1) == m { found = 1; n = 0 }
		END { for (i = 0; i < n; i++) print kept[i] }'
}
dmesg() {
	_since_mark $_view > /tmp/dmesg.new || return 1
	# A tool failing here is a failure of the case (lib.sh): an empty
	# answer would pass for a quiet log.
	must_run awk '
		/^<[0-9]>CPU: [0-9]+ PID:/ { stack = 1 }
		stack { if ($0 ~ /<\/TASK>/) stack = 0; next }
		/------------\[ cut here \]------------/ { warn = 1 }
		warn { if ($0 ~ /---\[ end trace/) warn = 0; next }
		/taints kernel|module verification failed|loading out-of-tree module/ { next }
		/kobject_add_internal failed for|kobject: can not set name properly|zorv-console: mark/ { next }
		/IPv6: ADDRCONF|kernel read not supported for file/ { next }
		/kobject: .*: kobject_release, parent .* \(delayed [0-9]+\)$/ { next }
		/^<[0-9]>zorv_locktest:|^<[0-9]>zorv_board/ { next }
		{ print }
	' /tmp/dmesg.new || return 1
	# -c: later calls show only what comes after; the ring itself stays, so
	# the runner can still look for faults in it.
	[ "$1" != "-c" ] || { _mark; _view=$_marks; }
}

# --fail kobject-add:K: the Kth directory the module adds fails to be
# added. fail-nth makes the Nth allocation of the loading task fail. When an
# allocation of a directory's add fails (its node or one of its files), the
# kernel names the directory ("kobject_add_internal failed for NAME ...
# parent: zorv_platform"); the allocations of each directory come one after
# the other, in the order the module adds them, which the console lists
# (SCRIPT.order, from zorv-sim's ls). So "the failure is at or after the Kth
# add" grows with N, and a binary search finds the first N that fails the
# Kth add (its name's allocation, "kobject: can not set name properly", or
# one that names the directory): that load is the script's.
_nth_try() {  # N: one load; sets _nth_name, _nth_st; 0 when the fault was met
	_mark
	/vm/load_fault nth $1 $KO/zorv_platform.ko > /tmp/nth.out 2> /tmp/nth.err
	_nth_st=$?
	_since_mark $_marks 65536 > /tmp/nth.log
	_nth_name=$(sed -n 's/.*kobject_add_internal failed for \([^ ]*\) .*parent: zorv_platform.*/\1/p' /tmp/nth.log | head -n1)
	# The loader gives up a module's section attributes when one of their
	# allocations fails, and loads it all the same, without sections/.
	_nth_no_sections=
	[ -d $ZP ] && [ ! -d $ZP/sections ] && _nth_no_sections=1
	[ -d $ZP ] && rmmod zorv_platform
	grep -qx injected /tmp/nth.out
}
# Is the Nth allocation at or after the Kth directory's add? 0 yes, 1 no,
# 3 not known from this load: loaded all the same (a failure someone
# tolerates), or failed with no directory named after the first one was.
_named_from=
_nth_after() {  # N K
	want_k=$2
	_nth_try $1 || return 0
	[ $_nth_st = 2 ] && return 2
	if [ -n "$_nth_name" ]; then
		i=$(grep -nxF "$_nth_name" $_order | cut -d: -f1)
		[ -n "$i" ] || return 3
		[ -z "$_named_from" ] || [ $1 -lt $_named_from ] && _named_from=$1
		[ "$i" -ge "$want_k" ]
		return
	fi
	# kmemleak goes on without a scan area, and the loader without the
	# module's section attributes: those allocations are the loader's,
	# before the module's init.
	grep -q 'kmemleak: Cannot allocate' /tmp/nth.log && return 1
	[ -n "$_nth_no_sections" ] && return 1
	[ $_nth_st = 0 ] && return 3
	# The later steps fail with their own error or message.
	grep -q 'No such device' /tmp/nth.err && return 0
	grep -q 'Fail to register char device' /tmp/nth.log && return 0
	# Before any directory: the loader's own allocations.
	[ -n "$_named_from" ] && [ $1 -gt $_named_from ] && return 3
	return 1
}
# The binary search: hi is the first allocation whose failure falls at or
# after the Kth add.
_nth_search() {  # K
	_named_from=
	# The bounds first: doubling from the first allocation until one falls
	# at or after the Kth add, or past the load's last allocation, where
	# nothing is injected. The loads before it stop at their failure, early
	# in the load where the Kth add is an early one. lo is the last load
	# known to fail before the Kth add.
	lo=0
	hi=1
	while :; do
		_nth_after $hi $1
		case $? in 0) break ;; 1) lo=$hi ;; 3) ;; *) cat /tmp/nth.err >&2; return 1 ;; esac
		hi=$((hi * 2))
	done
	while [ $((hi - lo)) -gt 1 ]; do
		mid=$(((lo + hi) / 2))
		# An unknown answer: a load further on with a known one decides.
		# Unknown ones name no directory, so none of them is the answer;
		# the ones skipped on the way lie on the side the known one shows,
		# where the search goes on. A run of unknown ones (allocations
		# whose failure the kernel tolerates) can be long: the steps
		# double.
		j=$mid
		step=1
		while :; do
			_nth_after $j $1
			r=$?
			[ $r = 3 ] && [ $j -lt $((hi - 1)) ] || break
			j=$((j + step < hi - 1 ? j + step : hi - 1))
			step=$((step * 2))
		done
		case $r in 0) hi=$j ;; 1|3) lo=$j ;; *) cat /tmp/nth.err >&2; return 1 ;; esac
	done
}
_kobject_fault() {
	k=$1
	_order=${_script%.sh}.order
	want=$(sed -n "${k}p" $_order 2>/dev/null)
	[ -n "$want" ] || { _err "load_fault: no directory $k in $_order"; return 1; }
	# Sleeping allocations count too, and an injected failure is not
	# reported with a stack dump of its own.
	fs=/sys/kernel/debug/failslab
	echo N > $fs/ignore-gfp-wait && echo 0 > $fs/verbose || { _err "load_fault: no $fs"; return 1; }
	# A kernel with object debugging refills its pool of tracking objects
	# from the loading task now and then, and those allocations count too:
	# a refill during the walk can move the answer, which its last load
	# then shows. The walk is made again then, up to three times.
	tries=0
	while :; do
		_nth_search $k || return 1
		# hi is the first allocation at or after the Kth add: it must name it.
		_mark
		_view=$_marks
		/vm/load_fault nth $hi $KO/zorv_platform.ko > /tmp/nth.out 2> /tmp/nth.err
		st=$?
		name=$(_since_mark $_marks 65536 | sed -n 's/.*kobject_add_internal failed for \([^ ]*\) .*parent: zorv_platform.*/\1/p' | head -n1)
		# An add's first allocation is its name's, which the kernel reports
		# without the name: the one before it came before the Kth add.
		[ -z "$name" ] && _since_mark $_marks 65536 | grep -q 'kobject: can not set name properly' && name=$want
		[ "$name" = "$want" ] && break
		[ -d $ZP ] && rmmod zorv_platform
		tries=$((tries + 1))
		if [ $tries = 3 ]; then
			_err "load_fault: allocation $hi fails the add of '${name:-nothing}', not of '$want'"
			return 1
		fi
	done
	_fault=
	cat /tmp/nth.err >&2
	return $st
}

# --fail proc where a taken name does not fail proc_create: before 3.19 the
# kernel warns about a second entry of a name and registers it all the
# same. There the allocation proc_create makes fails instead: failslab
# with its stack filter on the kernel's /proc code (the module's files and
# directories come before it), never on kmemleak's own (3.10's kmemleak
# turns itself off for good when its record of an object cannot be
# allocated). /vm/text-ranges, made by the runner, says where that code is.
_can_fail_proc_allocation() {
	[ -e /proc/self/make-it-fail ] && [ -e /sys/kernel/debug/failslab/require-start ] &&
		grep -q '^fs/proc/generic.o ' /vm/text-ranges 2>/dev/null
}
_proc_fault() {
	fs=/sys/kernel/debug/failslab
	set -- $(awk '$1 == "fs/proc/generic.o" { print $2, $3 }' /vm/text-ranges) \
		$(awk '$1 == "mm/kmemleak.o" { print $2, $3 }' /vm/text-ranges) 0 0
	{ echo N > $fs/ignore-gfp-wait && echo 0 > $fs/verbose &&
		echo $1 > $fs/require-start && echo $2 > $fs/require-end &&
		echo $3 > $fs/reject-start && echo $4 > $fs/reject-end; } ||
		{ _err "load_fault: $fs cannot be set"; return 1; }
	/vm/load_fault space 0 $KO/zorv_platform.ko > /tmp/nth.out
	st=$?
	grep -qx injected /tmp/nth.out || _err "load_fault: proc_create made no allocation to fail"
	return $st
}

# The board model's parameters, one a line, each value in double quotes:
# the kernel's parameter parser takes an empty value or blanks in them so.
_param() { _params="$_params
$1=\"$2\""; }

# The console's options. Board options become the board model's
# parameters, --fail the kernel's own failures: chrdev a major held by the
# board model, proc a /proc/octeon_info the board model holds, kthread the
# kernel's thread limit reached, kobject-add:N an allocation failed through
# fail-nth. Exit status 2 for an option a real kernel cannot honour.
_console_setup() {
	_trace=
	_stop_on_failure=
	_load=1
	_fault=
	_params=
	while [ $# -gt 0 ]; do
		case $1 in --*=*) a=${1%%=*}; v=${1#*=}; shift; set -- "$a" "$v" "$@" ;; esac
		case $1 in
		-x) _trace=1 ;;
		-e) _stop_on_failure=1 ;;
		--no-load) _load= ;;
		--board) _param variant "$2"; shift ;;
		--board-code) _param board_code "$2"; shift ;;
		--serial) _param serial "$2"; shift ;;
		--raw-serial) _param raw_serial 1 ;;
		--mac) _param mac "$2"; shift ;;
		--rev) _param rev "$2"; shift ;;
		--kern-idx) _param kern_idx "$2"; shift ;;
		--cpu-id) _param cpu_id "$2"; shift ;;
		--hz)
			if [ "$2" != "$HZ" ]; then
				echo "vm-console: --hz $2: this kernel ticks $HZ times a second; its tick rate is fixed when it is built" >&2
				return 2
			fi
			shift ;;
		--fail)
			case $2 in
			chrdev) _param take_major 200 ;;
			proc)
				if ! kernel_before 3 19; then
					_param take_proc 1
				elif _can_fail_proc_allocation; then
					_fault=proc
				else
					echo "vm-console: --fail proc: this kernel registers a taken /proc name again and cannot fail an allocation on purpose" >&2
					return 2
				fi ;;
			kthread) _fault=$2 ;;
			kobject-add:*)
				if [ ! -e /proc/thread-self/fail-nth ] && kernel_before 4 13; then
					# failslab's count in bytes, all an older kernel has, drifts
					# by more than a kilobyte from one load to the next: more
					# than a directory's own allocations.
					echo "vm-console: --fail $2: this kernel has no fail-nth (it came in 4.13; failslab's count in bytes cannot aim at one directory's add)" >&2
					return 2
				elif [ ! -e /proc/thread-self/fail-nth ]; then
					echo "vm-console: --fail $2: this kernel has no fail-nth (built without CONFIG_FAULT_INJECTION and CONFIG_FAILSLAB)" >&2
					return 2
				fi
				_fault=$2 ;;
			*) echo "vm-console: --fail $2: not a fault this console makes" >&2; return 2 ;;
			esac
			shift ;;
		*) echo "vm-console: $1: not an option of the console" >&2; return 2 ;;
		esac
		shift
	done
	IFS='
'
	# shellcheck disable=SC2086
	set -- $_params
	unset IFS
	board_load "$@" || return 1
	rm -f /tmp/console.nodes
	_mark
	_view=$_marks
	# The start-up load is not one of the script's commands: -x does not
	# print it.
	[ -z "$_load" ] || _c_load
	return 0
}

# The status is the last command's, as the console's; quit and exit leave
# it as it was, and with -e the first command that fails ends the script.
_console_run() {
	exec 3>&1
	_quit=
	_exit_with=
	_last=0
	while IFS= read -r _line; do
		# Relative paths are the module's: without it, nothing is there.
		cd $ZP 2>/dev/null || { mkdir -p /tmp/gone && cd /tmp/gone && rmdir /tmp/gone; }
		if [ -n "$_tracing" ]; then
			# "+ command" goes out first (_x writes to fd 3), then the
			# accesses the command made, then its output.
			eval "$_line" > /tmp/cmd.out
			_cmd_st=$?
			_trace_take
			cat /tmp/cmd.out
		else
			eval "$_line"
			_cmd_st=$?
		fi
		if [ -n "$_quit" ]; then
			[ -z "$_exit_with" ] || _last=$_exit_with
			break
		fi
		_last=$_cmd_st
		[ -z "$_stop_on_failure" ] || [ $_last = 0 ] || break
	done < "$1"
	# On leaving, a loaded module is unloaded, as the console does.
	[ -d $ZP ] && rmmod zorv_platform
	return $_last
}

# Standard output and standard error are kept apart: the console buffers
# one and not the other, so their interleaving differs.
#   sh console.sh SCRIPT.sh OUT ERR [OPTION...]
HZ=$(cat /vm/hz)
_help=/vm/help.txt
_script=$1
_script_dir=$(cd "$(dirname "$1")" && pwd)
_out=$2
_errf=$3
shift 3
_console_setup "$@" > /tmp/setup.out 2> /tmp/setup.err
_status=$?
if [ $_status != 0 ]; then
	cat /tmp/setup.out
	cat /tmp/setup.err >&2
	exit $_status
fi
{ cat /tmp/setup.out; cat /tmp/setup.err >&2; _console_run "$_script"; } > /tmp/run.out 2> /tmp/run.err
_status=$?
must_run sed -E -f /vm/normalise.sed /tmp/run.out > "$_out"
must_run sed -E -f /vm/normalise.sed \
	-e "s/^(sh|.*: line [0-9]+): can't create (.*): nonexistent directory$/sh: \2: No such file or directory/" \
	-e "s/^(sh|.*: line [0-9]+): can't create (.*): /sh: \2: /" \
	-e "s/^(sh|.*: line [0-9]+): write error: /sh: echo: write error: /" /tmp/run.err > "$_errf"
exit $_status
