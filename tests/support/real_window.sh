#!/usr/bin/env bash
# real_window.sh PROGRAM TITLE [DATABASES]
# Starts PROGRAM for real under a virtual X server and passes when a visible window titled exactly
# TITLE appears within 30 seconds. The program runs in a fresh temporary folder as its current
# directory, holding a copy of every .mdb file of the folder DATABASES ("-" or none: no copies).
# The program and the X server are ended by their own process ids; the folder is removed.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PROGRAM TITLE [DATABASES]" >&2
  exit 2
fi
program=$1
title=$2
databases=${3:--}
wait_seconds=30

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/processes.sh"
require_tools Xvfb xdotool xprop
if [ ! -x "$program" ]; then
  echo "FAIL: no program at $program" >&2
  exit 1
fi
program=$(realpath "$program")

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-window-XXXXXX")
xvfb_pid=
program_pid=
cleanup() {
  stop "$program_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$databases" != "-" ]; then
  if [ ! -d "$databases" ]; then
    echo "FAIL: no database folder $databases" >&2
    exit 1
  fi
  shopt -s nullglob
  files=("$databases"/*.mdb)
  shopt -u nullglob
  if [ ${#files[@]} -eq 0 ]; then
    echo "FAIL: no .mdb file in $databases" >&2
    exit 1
  fi
  cp "${files[@]}" "$work"/
fi

source "$here/xvfb.sh"
start_xvfb "$work" || exit 1

(cd "$work" && QT_QPA_PLATFORM=xcb exec "$program" >"$work/.program.log" 2>&1) &
program_pid=$!

# The title as a regular expression matching it exactly.
pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|/]/\\&/g')\$"
deadline=$((SECONDS + wait_seconds))
while [ $SECONDS -lt $deadline ]; do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"
    status=$?
    program_pid=
    echo "FAIL: $(basename "$program") ended (status $status) before its window \"$title\" appeared" >&2
    cat "$work/.program.log" >&2
    xvfb_log
    exit 1
  fi
  # The main window, not a message box: a box at start carries the same title, but it is a
  # dialog, and with the sample databases in place no program shows one.
  for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
    type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)
    case "$type" in
      *DIALOG*)
        echo "FAIL: $(basename "$program") showed a box titled \"$title\" at start" >&2
        cat "$work/.program.log" >&2
        exit 1 ;;
      *)
        echo "PASS: $(basename "$program") shows its window \"$title\""
        exit 0 ;;
    esac
  done
  sleep 0.2
done

echo "FAIL: no window \"$title\" within $wait_seconds s; visible windows:" >&2
for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
  echo "  \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
done
cat "$work/.program.log" >&2
xvfb_log
exit 1
