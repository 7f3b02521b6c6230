# The board console's script language on the real kernel (busybox sh).
#   sh /vm/console.sh SCRIPT
# Each line of SCRIPT runs as a shell command from the module's directory
# (paths relative to /sys/module/zorv_platform, as in the console), with the
# console's own commands defined here: load, unload, hw, ioctl, dmesg.
# The answers are brought to the console's wording (busybox says "can't
# open 'X': E", the console "X: E"), so the output compares with the
# simulation's byte for byte. What cannot be the same is explicit:
#   - dmesg: the real kernel gives every line a level; a line printed without
#     one is level 4. Both sides show level-4 lines bare (vm-test rewrites the
#     simulation's "<4>" lines); lines of the kernel itself (taint notes, the
#     loader's stack dump) are left out.
#   - sleep: real seconds, so the monitor's cycles are not counted exactly.

. "${0%/*}/lib.sh"

load() { (cd $KO && insmod zorv_platform.ko); }
unload() { rmmod zorv_platform; }
ioctl() { /vm/flash_ioctl "$@"; }

# A tool failing here is a failure of the case (lib.sh): an empty answer
# would pass for a quiet log.
_log_seen=0
dmesg() {
	clear=
	[ "$1" = "-c" ] && clear=1
	must_run busybox dmesg -r > $_tmp/dmesg.all || return 1
	must_run sed -n "$((_log_seen + 1)),\$p" $_tmp/dmesg.all > $_tmp/dmesg.new || return 1
	_new=$(must_run wc -l < $_tmp/dmesg.new) || return 1
	must_run awk '
		/^<[0-9]>CPU: [0-9]+ PID:/ { stack = 1 }
		stack { if ($0 ~ /<\/TASK>/) stack = 0; next }
		/taints kernel|module verification failed|loading out-of-tree module/ { next }
		/^<[0-9]>zorv_locktest:|^<[0-9]>zorv_board/ { next }
		{ sub(/^<4>/, ""); print }
	' $_tmp/dmesg.new || return 1
	# -c: later calls show only what comes after; the ring itself stays, so
	# the runner can still look for faults in it.
	[ -z "$clear" ] || _log_seen=$((_log_seen + _new))
}

# The script's first line may carry the console's options: "# zorv-sim: ...".
# Board options become the board model's parameters; --fail chrdev makes
# the board model hold major 200. Other failures cannot be injected into a
# real kernel: the script is then reported as not runnable (exit 3).
_console_setup() {
	_trace=
	_load=1
	set -- $(sed -n '1s/^# zorv-sim://p' "$1")
	_params=
	while [ $# -gt 0 ]; do
		case $1 in
		-x) _trace=1 ;;
		--no-load) _load= ;;
		--board) _params="$_params variant=$2"; shift ;;
		--board-code) _params="$_params board_code=$2"; shift ;;
		--serial) _params="$_params serial=$2"; shift ;;
		--raw-serial) _params="$_params raw_serial=1" ;;
		--mac) _params="$_params mac=$2"; shift ;;
		--rev) _params="$_params rev=$2"; shift ;;
		--kern-idx) _params="$_params kern_idx=$2"; shift ;;
		--cpu-id) _params="$_params cpu_id=$2"; shift ;;
		--fail) [ "$2" = chrdev ] || return 3; _params="$_params take_major=200"; shift ;;
		*) return 3 ;;
		esac
		shift
	done
	board_load $_params || return 1
	_log_seen=$(must_run busybox dmesg | must_run wc -l) || return 1
	if [ -n "$_load" ]; then
		[ -n "$_trace" ] && echo "+ load"
		load
	fi
	return 0
}

_console_run() {
	while IFS= read -r _line || [ -n "$_line" ]; do
		case $_line in '#'*|'') continue ;; esac
		cd $ZP 2>/dev/null || cd /sys/module
		[ -n "$_trace" ] && printf '+ %s\n' "$_line"
		eval "$_line"
	done < "$1"
}

# Standard output and standard error are compared separately: the
# console buffers one and not the other, so their interleaving differs.
#   sh console.sh SCRIPT OUT ERR
_console_setup "$1" > $_tmp/setup.out 2> $_tmp/setup.err
_status=$?
if [ $_status != 0 ]; then
	cat $_tmp/setup.out $_tmp/setup.err
	exit $_status
fi
{ run_tool cat $_tmp/setup.out; run_tool cat $_tmp/setup.err >&2; _console_run "$1"; } > $_tmp/run.out 2> $_tmp/run.err
must_run sed -E -f "${0%/*}/normalise.sed" $_tmp/run.out > "$2"
must_run sed -E -f "${0%/*}/normalise.sed" \
	-e "s/^cat: can't open '(.*)': /cat: \1: /" \
	-e "s/^(sh|.*: eval: line [0-9]+): can't create (.*): /sh: \2: /" $_tmp/run.err > "$3"
