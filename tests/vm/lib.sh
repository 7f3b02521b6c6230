# SPDX-License-Identifier: LicenseRef-Proprietary
# Helpers of the VM test cases (busybox sh). Every case runs in its own
# subshell with these defined; it calls check/check_file/... and the runner
# reports it failed if any check failed or the kernel log shows a fault.

KO=/vm/ko
ZP=/sys/module/zorv_platform
CTL=/proc/zorv_board/ctl
_fails=0
_skip=

# A helper whose own tool fails (not found, killed: "Illegal instruction")
# has not checked anything, so the case fails whatever the helper answered.
# The failures are kept in a file: helpers also run in subshells.
_tmp=${TMPDIR:-/tmp}
_tool_failures=$_tmp/vm-tool-failures
tool_failed() {  # TOOL STATUS
	echo "$1 failed (status $2): a helper could not do its work" >> "$_tool_failures"
}
# run_tool TOOL ARGS...: TOOL's status, and a tool failure if it could not
# run or died (126: not executable, 127: not found, above 128: a signal).
run_tool() {
	"$@"
	_st=$?
	[ $_st -lt 126 ] || tool_failed "$1" $_st
	return $_st
}
# must_run TOOL ARGS...: the same for a tool that cannot fail when it works
# (dmesg, sed, wc): any status but 0 is a tool failure.
must_run() {
	"$@"
	_st=$?
	[ $_st = 0 ] || tool_failed "$1" $_st
	return $_st
}
# A case that sleeps and did not has not waited for what it waits for.
sleep() {
	command sleep "$@"
	_st=$?
	[ $_st = 0 ] || tool_failed sleep $_st
	return $_st
}

# The console's "hw" commands, run by the board model: its answer, its
# error text and its status, as the console gives them.
hw() {
	echo "$*" > $CTL 2>/dev/null
	run_tool cat $CTL
	run_tool cat /proc/zorv_board/err >&2
	return "$(must_run cat /proc/zorv_board/status)"
}

unload_all() {
	# Device nodes a case made: the next one starts from the boot's /dev.
	for n in /dev/flash0 /dev/other /dev/none; do rm -f $n; done
	rmmod zorv_locktest 2>/dev/null
	rmmod zorv_platform 2>/dev/null
	rmmod zorv_board 2>/dev/null
	return 0
}

# The board model with its parameters (variant=k70 board_code=... take_major=200 ...).
board_load() {
	unload_all
	insmod $KO/zorv_board.ko "$@"
}

load() { (cd $KO && insmod zorv_platform.ko); }

# The module's thread sleeps on the board model's script clock
# (kmod/board/script_clock.h): N of its once-a-second cycles run, each
# done when this returns. Without it the monitor does not run at all.
cycles() {
	echo "clock sleep $(($1 * 1000))" > $CTL 2>/dev/null
	[ "$(must_run cat /proc/zorv_board/status)" = 0 ] || tool_failed "hw clock sleep ($(cat $CTL))" 1
}
unload() { rmmod zorv_platform; }

# check DESCRIPTION ACTUAL EXPECTED
check() {
	if [ "$2" = "$3" ]; then
		echo "ok   $1"
	else
		echo "FAIL $1"
		echo "     expected: $(printf '%s' "$3" | sed -n '1,20p' | sed '2,$s/^/               /')"
		echo "     actual:   $(printf '%s' "$2" | sed -n '1,20p' | sed '2,$s/^/               /')"
		_fails=$((_fails + 1))
	fi
}

# wait_for DESCRIPTION SECONDS COMMAND...: until COMMAND succeeds; the
# monitor thread runs once a second in real time. COMMAND answers 0 (yes)
# or 1 (not yet); anything else, or a sleep that fails, ends the wait as a
# failure at once.
wait_for() {
	d=$1
	n=$(($2 * 5))
	shift 2
	while [ $n -gt 0 ]; do
		"$@"
		_st=$?
		if [ $_st = 0 ]; then echo "ok   $d"; return 0; fi
		if [ $_st != 1 ]; then
			echo "FAIL $d (the condition failed with status $_st)"
			_fails=$((_fails + 1))
			return 1
		fi
		if ! sleep 0.2; then
			echo "FAIL $d (cannot wait: sleep failed)"
			_fails=$((_fails + 1))
			return 1
		fi
		n=$((n - 1))
	done
	echo "FAIL $d (not within the time)"
	_fails=$((_fails + 1))
	return 1
}

file_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

# The kernel log since the case began, raw (each line "<level>text").
case_log() {
	_log=$(must_run dmesg -r) || return 1
	printf '%s\n' "$_log" | must_run sed -n "$((_log_start + 1)),\$p"
}
# Status 0: logged, 1: not logged, 2: the log could not be read.
log_has() {
	_log=$(case_log) || return 2
	printf '%s\n' "$_log" | grep -qxF "$1"
	_st=$?
	[ $_st -le 1 ] || tool_failed grep $_st
	return $_st
}

# check_true DESCRIPTION COMMAND...
check_true() {
	d=$1
	shift
	if "$@"; then echo "ok   $d"; else echo "FAIL $d"; _fails=$((_fails + 1)); fi
}

# check_file DESCRIPTION ACTUAL_FILE EXPECTED_FILE
check_file() {
	cmp -s "$2" "$3"
	_st=$?
	if [ $_st = 0 ]; then
		echo "ok   $1"
	else
		[ $_st = 1 ] || tool_failed cmp $_st
		echo "FAIL $1"
		diff -u "$3" "$2" | head -60
		_fails=$((_fails + 1))
	fi
}

# The errno text a shell redirection or cat reports for PATH, or "ok".
read_result() {
	if out=$(run_tool cat "$1" 2>&1); then echo ok; else echo "${out##*: }"; fi
}
write_result() {
	if out=$( (printf '%s' "$2" > "$1") 2>&1); then echo ok; else echo "${out##*: }"; fi
}

# What a single write(2) of TEXT to PATH returned (tests/vm/write1.c).
write_count() { /vm/write1 "$1" "$2"; }

case_begin() {
	_case=$1
	: > "$_tool_failures"
	_log=$(must_run dmesg)
	_log_start=$(printf '%s\n' "$_log" | must_run wc -l) || _log_start=0
}

# The kernel checkers' reports in the log since the case began, one line
# "KIND TEXT" per report, by the report's first line. Each line counts
# once, under the first kind it matches: a lockdep report begins with
# "WARNING: possible ...", a WARN_ON with the cut-here line. Status 1 if
# the log could not be read or searched: no lines then means nothing.
checker_reports() {
	_log=$(must_run dmesg) || return 1
	_log=$(printf '%s\n' "$_log" | must_run sed -n "$((_log_start + 1)),\$p") || return 1
	printf '%s\n' "$_log" | drop_expected_warning | drop_kernel_own_races | must_run awk '
		/BUG: KASAN/ { print "kasan " $0; next }
		/BUG: KCSAN:/ { print "kcsan " $0; next }
		/UBSAN:/ { print "ubsan " $0; next }
		/possible (circular|recursive) locking|inconsistent lock state|lock inversion|suspicious RCU usage|bad unlock balance|held lock freed|non-static key|BUG: (spinlock|rwlock)|lock held when returning|DEBUG_LOCKS_WARN_ON|BUG: MAX_LOCK/ {
			print "lockdep " $0; next }
		/BUG: sleeping function called from invalid context|BUG: scheduling while atomic/ { print "sleep " $0; next }
		# 6.1 prefixes "rcu: "; 3.10 starts at "INFO: rcu_sched ...".
		/INFO: rcu_[a-z_]+ .*detected .*stall/ { print "rcu " $0; next }
		/BUG: soft lockup/ { print "softlockup " $0; next }
		/INFO: task .* blocked for more than [0-9]+ seconds/ { print "hung " $0; next }
		/list_(add|del) corruption|list_add double add/ { print "list " $0; next }
		/ODEBUG:/ { print "odebug " $0; next }
		/usercopy: Kernel memory (exposure|overwrite) attempt/ { print "usercopy " $0; next }
		/Oops|BUG: unable to handle|BUG: kernel NULL pointer|Kernel panic|general protection fault|kernel BUG at|Unable to handle kernel|Kernel bug detected|double fault|stack-protector|detected buffer overflow|refcount_t:|BUG:/ {
			print "oops " $0; next }
		/-+\[ cut here \]-+/ { print "warning " $0; next }
		/WARNING:/ && !/WARNING: CPU:/ { print "warning " $0; next }
	'
}


# The kernel's line, its release's first two numbers: 3.10, 6.1.
kernel_line() {
	read -r _release < /proc/sys/kernel/osrelease
	_minor=${_release#*.}
	echo "${_release%%.*}.${_minor%%[!0-9]*}"
}
# Whether the kernel is older than release MAJOR.MINOR.
kernel_before() {  # MAJOR MINOR
	_line=$(kernel_line)
	[ "${_line%.*}" -lt $1 ] || { [ "${_line%.*}" = $1 ] && [ "${_line#*.}" -lt $2 ]; }
}

# Whether the kernel the VM runs was built with CONFIG_NAME=y.
kernel_has() { grep -qx "CONFIG_$1=y" /vm/kernel.config; }

# A case that makes a report on purpose takes it here: the report of KIND
# must be in the log since the case began, and the log counts from now on.
expect_report() {
	# The first report of KIND; the whole list is read, so the scan that
	# writes it never meets a closed pipe.
	got=$(checker_reports | awk -v k="$1" '$1 == k && !n++')
	check_true "the $1 checker reports it (${got#* })" [ -n "$got" ]
	# What the kernel said instead, for the one who reads the failure.
	[ -n "$got" ] || dmesg | sed -n "$((_log_start + 1)),\$p" | tail -n 20 | sed 's/^/     log: /'
	_log_start=$(dmesg | wc -l)
}

KMEMLEAK=/sys/kernel/debug/kmemleak
# Unreferenced objects whose allocation has a frame in one of the project's
# modules: named while the module is loaded, a bare address once it is
# gone (only the project's modules are ever loaded in the VM, so an address
# no kernel symbol covers was theirs). Prints one line per such object: its
# header and its backtrace, each frame after a " |".
kmemleak_module_leaks() {
	# Two scans with a pause, as the kmemleak documentation advises: an
	# object must stay unreferenced a while before it counts.
	echo scan > $KMEMLEAK
	sleep 6
	echo scan > $KMEMLEAK
	awk '
		/^unreferenced object/ { if (obj != "" && ours) print obj; obj = $0; ours = 0; next }
		/^ *\[<[^>]*>\] .*\[zorv_[a-z_]+\]$/ || /^ *\[<[^>]*>\] 0x[0-9a-f]+$/ { ours = 1 }
		/^ *\[<[^>]*>\]/ { obj = obj " |" $0 }
		END { if (obj != "" && ours) print obj }
	' $KMEMLEAK
}

# The options of a console script's first line ("# zorv-sim: OPTIONS"), as
# text for a shell to split (the scenario runner on the host splits them
# alike).
script_options() {  # SCRIPT
	sed -n '1s/^# zorv-sim://p' "$1"
}

# A console script on the real kernel against the simulation's output:
# the console over this kernel (/bin/zorv-console, the console's own code)
# runs /vm/console-scenarios/NAME.zsim (or /vm/scenarios/NAME.zsim) from its
# directory with the options of its first line, as zorv-sim runs it. Both
# worlds' texts go through normalise.sed (sim-expect made the expected ones
# so) and compare.sed, each rule for what a real kernel cannot show alike.
# Where the real kernel answers otherwise, /vm/expected-vm holds what the
# VM must print instead, /vm/expected-vm/ARCH what one architecture's
# kernel must, /vm/expected-vm/3.10 or /6.1 what one kernel line's must
# (tests/vm/expected-vm, each difference listed in docs/kmod.md).
scenario() {
	s=/vm/console-scenarios/$1.zsim
	[ -f $s ] || s=/vm/scenarios/$1.zsim
	opts=$(script_options $s)
	case " $opts " in
	*" --fail proc "*) _expected_warning="octeon_info' already registered" ;;
	esac
	unload_all
	# shellcheck disable=SC2086
	(cd "${s%/*}" && eval "set -- $opts" && exec zorv-console "$@" "$s") \
		> /tmp/$1.out.raw 2> /tmp/$1.err.raw
	_status=$?
	# (not _st: must_run, called below, keeps its own there)
	[ $_status -lt 126 ] || tool_failed zorv-console $_status
	# This world's own, then every VM world's, then the simulation's.
	out=/vm/expected/$1.out err=/vm/expected/$1.err refused=
	for d in /vm/expected-vm /vm/expected-vm/$(uname -m) /vm/expected-vm/$(kernel_line); do
		[ -f $d/$1.out ] && out=$d/$1.out
		[ -f $d/$1.err ] && err=$d/$1.err
		[ -f $d/$1.refused ] && refused=$d/$1.refused
	done
	# An option a kernel cannot honour is refused (status 2) before the
	# script runs, so it prints nothing; where expected-vm/NAME.refused
	# names that refusal, it is this world's answer.
	if [ -n "$refused" ] && [ $_status = 2 ] && [ ! -s /tmp/$1.out.raw ]; then
		if grep -qEf $refused /tmp/$1.err.raw; then
			echo "ok   refused as this kernel cannot honour it: $(cat /tmp/$1.err.raw)"
		else
			echo "FAIL refused: $(cat /tmp/$1.err.raw)"
			_fails=$((_fails + 1))
		fi
		unload_all
		return
	fi
	must_run sed -E -f /vm/normalise.sed /tmp/$1.out.raw > /tmp/$1.out
	must_run sed -E -f /vm/normalise.sed /tmp/$1.err.raw > /tmp/$1.err
	must_run sed -E -f /vm/compare.sed /tmp/$1.out > /tmp/$1.out.compared
	must_run sed -E -f /vm/compare.sed $out > /tmp/$1.exp.compared
	check "console's exit status (its last command's)" "status $_status" "status $(cat /vm/expected/$1.status)"
	check_file "standard output" /tmp/$1.out.compared /tmp/$1.exp.compared
	check_file "standard error" /tmp/$1.err $err
	unload_all
}

# A case that injects a fault the kernel warns about (a /proc name
# registered twice) names the warning's message in _expected_warning: that
# one block is the fault's effect, not a finding.
_expected_warning=
drop_expected_warning() {
	must_run awk -v allow="$_expected_warning" '
		function flush() { printf "%s", block; block = ""; held = 0 }
		/------------\[ cut here \]------------/ { flush(); held = 1 }
		held {
			block = block $0 "\n"
			if (allow != "" && index($0, allow)) ours = 1
			if ($0 ~ /---\[ end trace/) { if (ours) block = ""; ours = 0; flush() }
			next
		}
		{ print }
		END { flush() }'
}

# KCSAN reports every data race it sees, the kernel's own among them (a
# kernel of this line has a few its developers take for benign). A report
# is the project's when a frame of one of its modules is in it: one of the
# two accesses, or the call that led to one. Those of the kernel alone are
# dropped here, each block from its "BUG: KCSAN:" line to the rule that
# closes it.
drop_kernel_own_races() {
	must_run awk '
		/BUG: KCSAN:/ { held = 1; block = ""; ours = 0 }
		held {
			block = block $0 "\n"
			if ($0 ~ /\[zorv_[a-z_]+\]/) ours = 1
			if ($0 ~ /^=+$/) { if (ours) printf "%s", block; held = 0 }
			next
		}
		{ print }
		END { if (held) printf "%s", block }'
}

case_end() {
	if [ -n "$_skip" ] && [ ! -s "$_tool_failures" ]; then
		echo "@@RESULT SKIP $_skip"
		return
	fi
	if reports=$(checker_reports); then
		for kind in $(printf '%s\n' "$reports" | awk 'NF { print $1 }'); do
			echo "$kind" >> "$_tmp/checker-reports"
		done
	else
		reports="the kernel log could not be searched"
	fi
	check "the kernel's checkers report nothing" "$reports" ""
	if [ -s "$_tool_failures" ]; then
		while IFS= read -r _line; do
			echo "FAIL $_line"
			_fails=$((_fails + 1))
		done < "$_tool_failures"
	fi
	if [ $_fails = 0 ]; then echo "@@RESULT PASS"; else echo "@@RESULT FAIL ($_fails)"; fi
}

# The whole tree, one line per file, sorted: "DIR/FILE MODE TEXT" with the
# text's newlines shown as "\n"; a file without read bits has no text.
# tests/vm/sim-tree prints the simulation's tree the same way.
join_lines() { sed -e ':a' -e 'N' -e '$!ba' -e 's/\n/\\n/g'; }
tree_dump() {
	for d in $(cd $ZP && ls -d */ | sort); do
		d=${d%/}
		case $d in holders|notes|sections|drivers|parameters) continue ;; esac
		for f in $(ls $ZP/$d | sort); do
			mode=0$(stat -c %a "$ZP/$d/$f")
			line="$d/$f $mode"
			if [ $((mode & 0444)) != 0 ]; then
				line="$line $(cat "$ZP/$d/$f" | join_lines)"
			fi
			printf "%s\n" "$line"
		done
	done
}
