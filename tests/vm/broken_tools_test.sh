#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
# The VM helpers (lib.sh) run on the host with one of their
# tools broken on purpose: missing, or dying the way a busybox built for an
# FPU the kernel does not emulate dies ("Illegal instruction"). One case
# uses every kind of helper; with all tools working it passes, and with any
# one tool broken it must be reported failed, naming what failed.
#   broken_tools_test.sh [SHELL]
# SHELL runs the helpers (default sh). It must take its tools from PATH, as
# dash does: a busybox that prefers its own applets ignores the broken ones.
set -u
here=$(cd "${0%/*}" && pwd)
shell=$(command -v "${1:-sh}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The case: a wait that succeeds on its third look, a log line found, a
# file compared, and the checker scan of case_end. The kernel log is a
# file ($KLOG) that the dmesg stub prints.
cat > "$work/case.sh" <<'EOF'
ready() {
	read -r looks < "$TMPDIR/looks"
	echo $((looks + 1)) > "$TMPDIR/looks"
	[ "$looks" -ge 2 ]
}
echo 0 > "$TMPDIR/looks"
wait_for "ready on the third look" 2 ready
echo "<6>zorv: hello" >> "$KLOG"
[ -z "${FAULT:-}" ] || echo "<1>BUG: unable to handle page fault" >> "$KLOG"
check_true "the line is logged" log_has "<6>zorv: hello"
echo "<6>zorv: hello" > "$TMPDIR/seen"
check_file "a file compares with its expectation" "$TMPDIR/seen" "$CASES/line"
EOF
echo "<6>zorv: hello" > "$work/line"

# A PATH with the tools the helpers use, and stubs for the kernel's side.
make_bin() {  # DIR BROKEN_TOOL HOW(dies|missing|-)
	mkdir -p "$1"
	for t in cat sed grep wc cmp diff head awk sleep rm tr sort; do
		ln -s "$(command -v $t)" "$1/$t"
	done
	ln -s "$shell" "$1/sh"
	cat > "$1/dmesg" <<EOF
#!/bin/sh
if [ "\${1:-}" = -r ]; then exec $(command -v cat) "\$KLOG"; fi
exec $(command -v sed) 's/^<[0-9]>//' "\$KLOG"
EOF
	printf '#!/bin/sh\n[ "$1" = dmesg ] || exit 1\nshift\nexec dmesg "$@"\n' > "$1/busybox"
	printf '#!/bin/sh\nexit 0\n' > "$1/insmod"
	cp "$1/insmod" "$1/rmmod"
	chmod +x "$1/dmesg" "$1/busybox" "$1/insmod"
	[ "$2" = - ] || rm -f "$1/$2"
	if [ "$3" = dies ]; then
		printf '#!/bin/sh\nkill -ILL $$\n' > "$1/$2"
		chmod +x "$1/$2"
	fi
}

# Runs the case as the VM's /init does; prints PASS or FAIL, then its output.
run_case() {  # BIN FAULT
	mkdir -p "$work/tmp"
	printf '<6>Linux version 6.1\n<6>booted\n' > "$work/kernel.log"
	out=$(cd "$work" && PATH="$1" TMPDIR="$work/tmp" KLOG="$work/kernel.log" FAULT="$2" \
		HELPERS="$here" CASES="$work" "$shell" -c \
		". '$here/lib.sh'; case_begin broken_tools; . '$work/case.sh'; case_end" 2>&1)
	status=$?
	rm -rf "$work/tmp"
	case $status:$out in
	0:*"@@RESULT PASS"*) echo PASS ;;
	*) echo FAIL ;;
	esac
	printf '%s\n' "$out"
}

failures=0
n=0
# NAME | TOOL | HOW | KERNEL FAULT | EXPECTED | TEXT THE OUTPUT MUST HOLD
while IFS='|' read -r name tool how fault expect text; do
	n=$((n + 1))
	bin="$work/bin$n"
	make_bin "$bin" "$tool" "$how"
	result=$(run_case "$bin" "$fault")
	verdict=${result%%
*}
	if [ "$verdict" = "$expect" ] && case $result in *"$text"*) true ;; *) false ;; esac; then
		echo "ok   $name"
	else
		echo "FAIL $name: expected $expect with \"$text\", got:"
		printf '%s\n' "$result" | sed 's/^/     | /'
		failures=$((failures + 1))
	fi
done <<'TABLE'
every tool works|-|-||PASS|ok   ready on the third look
a kernel fault in the log fails the case|-|-|1|FAIL|BUG: unable to handle page fault
sleep dies: wait_for cannot wait|sleep|dies||FAIL|FAIL ready on the third look (cannot wait: sleep failed)
sleep missing|sleep|missing||FAIL|sleep failed (status 127)
dmesg missing: no log to search|dmesg|missing||FAIL|FAIL dmesg failed (status 127)
sed dies: the fault scan cannot cut the log|sed|dies||FAIL|FAIL sed failed (status 132)
grep dies: neither log_has nor the fault scan can search|grep|dies||FAIL|FAIL grep failed (status 132)
wc dies: the case cannot count the log|wc|dies||FAIL|FAIL wc failed (status 132)
awk dies: the checker scan cannot search the log|awk|dies||FAIL|FAIL awk failed (status 132)
cmp dies: check_file cannot compare|cmp|dies||FAIL|FAIL cmp failed (status 132)
TABLE
[ $failures = 0 ] && echo "broken_tools_test: every row as expected"
[ $failures = 0 ]
