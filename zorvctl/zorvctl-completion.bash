# SPDX-License-Identifier: LicenseRef-Proprietary
# bash completion for zorvctl: the options, the commands and their words,
# and the board's ports as the control tree (--root, default
# /sys/module/zorv_platform) lists them. Installed as
# share/bash-completion/completions/zorvctl.

_zorvctl_ports() {
    local root=$1 d
    for d in "$root"/eth*; do
        if [ -d "$d" ]; then printf '%s\n' "${d##*/}"; fi
    done
}

_zorvctl() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="-j --json -v --verbose --root --proc --dev -h --help"
    local commands="status sfp switch vlan poe led phy lock button board flash help"
    COMPREPLY=()

    case $prev in
        --root) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --proc | --dev) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    esac

    # The command's words so far, the options (and their values) left out:
    # options may stand anywhere on the line.
    local root=/sys/module/zorv_platform words=() i w
    for ((i = 1; i < COMP_CWORD; i++)); do
        w=${COMP_WORDS[i]}
        case $w in
            --root) root=${COMP_WORDS[i + 1]}; i=$((i + 1)) ;;
            --proc | --dev) i=$((i + 1)) ;;
            -?*) ;;
            *) words+=("$w") ;;
        esac
    done

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    local ports
    ports=$(_zorvctl_ports "$root")
    local n=${#words[@]} choices=
    case "$n:${words[0]:-}" in
        0:) choices=$commands ;;
        1:status | 1:sfp | 1:poe | 1:phy) choices=$ports ;;
        1:switch) choices=ports ;;
        1:vlan) choices="reset $ports" ;;
        1:led) choices="last $ports" ;;
        1:lock) choices="take release" ;;
        1:flash) choices="id record" ;;
        2:poe) choices=off ;;
        2:led) choices="low high phy" ;;
        2:phy) choices="power auto 10half 10full 100half 100full 1000half 1000full" ;;
        2:switch) [ "${words[1]}" = ports ] && choices="none $ports" ;;
        3:phy) [ "${words[2]}" = power ] && choices="on off" ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$choices" -- "$cur")
}

complete -F _zorvctl zorvctl
