# SPDX-License-Identifier: LicenseRef-Proprietary
# apt-get update for a script that installs what it needs (as root).
#   apt_update NAME APT-GET-OPTION...
# Another install may hold the package manager's locks: wait for it (up to
# ten minutes) rather than fail. apt-get install waits by itself when told
# to; apt-get update has no such option, so it is tried again while the
# package lists are locked.
apt_lock_wait=600
apt_update() {  # NAME APT-GET-OPTION...
  local name=$1 waited=0 err
  shift
  until err=$(apt-get -qq "$@" update 2>&1); do
    case $err in *"Could not get lock"*) ;; *) echo "$err" >&2; return 1 ;; esac
    if [ $waited -ge $apt_lock_wait ]; then echo "$err" >&2; return 1; fi
    [ $waited = 0 ] && echo "$name: waiting for another package install to finish" >&2
    sleep 5; waited=$((waited + 5))
  done
}
