#!/usr/bin/env bash
# atspi_test.sh PROGRAM DATABASES
# Starts the program PROGRAM for real under a virtual X server, with Qt's accessibility on, in a
# session of its own (a private D-Bus session bus and the AT-SPI bus), in a fresh folder holding
# a copy of every .mdb file of DATABASES, and lets atspi_check.py (beside this file) read its
# controls over AT-SPI. Every process started here is ended by its own id.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PROGRAM DATABASES" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bus_launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3  # Debian's, which has pyatspi
source "$here/../support/processes.sh"

# The private session: this script runs again inside dbus-run-session, which ends its bus when
# the script ends.
if [ -z "${DBSUITE_ATSPI_SESSION:-}" ]; then
  require_tools dbus-run-session dbus-send Xvfb xdotool
  if [ ! -x "$bus_launcher" ] || ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "FAIL: at-spi2-core or python3-pyatspi is not installed (scripts/deps installs them)" >&2
    exit 1
  fi
  DBSUITE_ATSPI_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

program=$(realpath "$1")
databases=$2
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-atspi-XXXXXX")
xvfb_pid=
bus_pid=
program_pid=
cleanup() {
  stop "$program_pid"
  # The bus launcher's own bus (a dbus-daemon it started) would outlive it: ended by its id too.
  local children=
  [ -n "$bus_pid" ] && children=$(pgrep -P "$bus_pid" 2>/dev/null)
  stop "$bus_pid"
  for child in $children; do
    kill "$child" 2>/dev/null
  done
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

cp "$databases"/*.mdb "$work"/ || { echo "FAIL: no databases in $databases" >&2; exit 1; }

source "$here/../support/xvfb.sh"
start_xvfb "$work" || exit 1

# The AT-SPI bus, ready once it owns its name on the session bus.
"$bus_launcher" --launch-immediately >"$work/.bus.log" 2>&1 &
bus_pid=$!
ready=
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
  then
    ready=1
    break
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  cat "$work/.bus.log" >&2
  echo "FAIL: the AT-SPI bus did not start" >&2
  exit 1
fi

(cd "$work" && QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
   exec "$program" >"$work/.program.log" 2>&1) &
program_pid=$!

"$python" "$here/atspi_check.py" "$name" "$program_pid" "$DISPLAY"
status=$?
if [ $status -ne 0 ]; then
  cat "$work/.program.log" >&2
  xvfb_log
fi
exit $status
