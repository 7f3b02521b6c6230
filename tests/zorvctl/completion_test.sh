#!/usr/bin/env bash
# SPDX-License-Identifier: LicenseRef-Proprietary
# The bash completion of zorvctl: each command line (the word under the
# cursor last) against a control tree of three ports, and the words it
# offers.
#   completion_test.sh COMPLETION_FILE
set -euo pipefail
# shellcheck disable=SC1090
. "$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/eth0" "$tree/eth1" "$tree/eth5" "$tree/switch0"

failed=0
# expect 'WORDS...' 'OFFERED...': the last word is the one being completed.
expect() {
    local line=$1 want=$2 got
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    # As bash calls it: errexit does not apply inside.
    _zorvctl || true
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    # shellcheck disable=SC2086  # the wanted words, split
    want=$(printf '%s\n' $want | sort | tr '\n' ' ')
    if [ "$got" != "$want" ]; then
        echo "'$line': offered '$got', wanted '$want'"
        failed=1
    fi
}

expect "zorvctl " "status sfp switch vlan poe led phy lock button board flash help"
expect "zorvctl st" "status"
expect "zorvctl --j" "--json"
expect "zorvctl --root $tree sfp " "eth0 eth1 eth5"
expect "zorvctl -j --root $tree poe eth" "eth0 eth1 eth5"
expect "zorvctl --root $tree vlan " "reset eth0 eth1 eth5"
expect "zorvctl --root $tree led " "last eth0 eth1 eth5"
expect "zorvctl --root $tree switch ports " "none eth0 eth1 eth5"
expect "zorvctl --root $tree phy eth1 " "power auto 10half 10full 100half 100full 1000half 1000full"
expect "zorvctl phy eth1 power " "on off"
expect "zorvctl led eth4 h" "high"
expect "zorvctl lock " "take release"
expect "zorvctl flash -v " "id record"
expect "zorvctl --root $tree/s" "$tree/switch0"
expect "zorvctl board " ""
exit $failed
