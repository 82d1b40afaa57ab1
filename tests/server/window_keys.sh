#!/usr/bin/env bash
# window_keys.sh PROGRAM TITLE BOX SQL EXPECTED KEYS...
# Run by server_run (DBSUITE_SERVER names a throwaway server holding the samples). Starts PROGRAM
# for real under a virtual X server in a fresh folder with no database file, waits for its window
# titled exactly TITLE, gives it the focus and sends it KEYS as real key events, each one xdotool
# command ("key Right", "type 99", "key ctrl+a"). Passes when the server then answers SQL with
# EXPECTED (read with psql, within 30 seconds) and, when BOX is "box", a message box titled TITLE
# shows (with "-", none may show). The program and the X server are ended by their pids.
set -uo pipefail

if [ $# -lt 6 ]; then
  echo "usage: $0 PROGRAM TITLE BOX SQL EXPECTED KEYS..." >&2
  exit 2
fi
program=$(realpath "$1")
title=$2
box=$3
sql=$4
expected=$5
shift 5
if [ -z "${DBSUITE_SERVER:-}" ]; then
  echo "FAIL: DBSUITE_SERVER is not set (run through server_run)" >&2
  exit 1
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)
source "$here/processes.sh"
require_tools Xvfb xdotool xprop psql

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-keys-XXXXXX")
xvfb_pid=
program_pid=
cleanup() {
  stop "$program_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $(basename "$program"): $*" >&2
  cat "$work/.program.log" >&2
  xvfb_log
  exit 1
}

source "$here/xvfb.sh"
start_xvfb "$work" || exit 1
(cd "$work" && QT_QPA_PLATFORM=xcb exec "$program" >"$work/.program.log" 2>&1 </dev/null) &
program_pid=$!

pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|/]/\\&/g')\$"
# The visible windows titled TITLE of the kind wanted: "main" or "box" (a dialog).
windows() {
  local id type
  for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
    type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)
    case "$type" in
      *DIALOG*) [ "$1" = box ] && echo "$id" ;;
      *) [ "$1" = main ] && echo "$id" ;;
    esac
  done
}

window=
for _ in $(seq 150); do
  kill -0 "$program_pid" 2>/dev/null || fail "ended before its window appeared"
  [ -n "$(windows box)" ] && fail "showed a box at start"
  window=$(windows main | head -n 1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no window \"$title\" within 30 s"
xdotool windowfocus --sync "$window" || fail "its window takes no focus"

for step in "$@"; do
  # shellcheck disable=SC2086 # each step is one xdotool command and its words
  xdotool $step || fail "xdotool $step failed"
done

got=
for _ in $(seq 150); do
  got=$(psql "$DBSUITE_SERVER" -X -A -t -c "$sql" 2>&1)
  [ "$got" = "$expected" ] && break
  sleep 0.2
done
[ "$got" = "$expected" ] || fail "the server holds \"$got\" for $sql, not \"$expected\""
if [ "$box" = box ]; then
  for _ in $(seq 150); do
    [ -n "$(windows box)" ] && break
    sleep 0.2
  done
  [ -n "$(windows box)" ] || fail "no box \"$title\" within 30 s of the keys"
elif [ -n "$(windows box)" ]; then
  fail "a box \"$title\" after the keys"
fi
echo "PASS: $(basename "$program"): $*"
