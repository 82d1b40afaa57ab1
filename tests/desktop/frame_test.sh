#!/usr/bin/env bash
# frame_test.sh BUILD DATABASES
# The programs' windows under a real window manager (openbox on a virtual X server of 1280x1024,
# as the X server reports them, xprop and xwininfo): a window defined by its outer size has that
# outer size in the manager's frame (_NET_FRAME_EXTENTS plus the client area), standing where it
# is defined; one defined by its client size has that client size; a window whose definition puts
# it partly off the screen (entryguard at a scale factor of 2) stands wholly on it; and each
# program's window carries its own icon, at 16, 24, 32 and 48 pixels (at scale 1). Every process started here
# is ended by its own id.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD DATABASES" >&2
  exit 2
fi
build=$(realpath "$1")
databases=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/processes.sh"
require_tools Xvfb openbox xdotool xprop xwininfo

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-frame-XXXXXX")
xvfb_pid=
wm_pid=
program_pid=
cleanup() {
  stop "$program_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cp "$databases"/*.mdb "$work"/ || { echo "FAIL: no databases in $databases" >&2; exit 1; }

source "$here/../support/xvfb.sh"
start_xvfb "$work" || exit 1

# openbox with its own empty configuration folder, ready once it names itself on the root window.
mkdir -p "$work/config"
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/.openbox.log" 2>&1 &
wm_pid=$!
ready=
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  cat "$work/.openbox.log" >&2
  echo "FAIL: openbox did not start" >&2
  exit 1
fi

window=
# start NAME SCALE: starts the program and sets `window` to its shown window's id.
start() {
  stop "$program_pid"
  (cd "$work" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$2 exec "$build/programs/$1/$1" \
     >"$work/.$1.log" 2>&1) &
  program_pid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { cat "$work/.$1.log" >&2; fail "$1: no window shown"; }
}

# geometry: "frameLeft frameTop outerWidth outerHeight clientWidth clientHeight" of `window`,
# in the X server's pixels; empty while the window manager has not framed it.
geometry() {
  local extents info x y w h
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] || return
  info=$(xwininfo -id "$window" 2>/dev/null)
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  IFS=, read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $w $h"
}

# settle CONDITION: polls `geometry` into `g` (an array) until CONDITION (an arithmetic
# expression over g) holds, for up to five seconds: the frame comes, then the program adapts.
settle() {
  local text
  for _ in $(seq 50); do
    text=$(geometry)
    if [ -n "$text" ]; then
      read -r -a g <<<"$text"
      (( $1 )) && return 0
    fi
    sleep 0.1
  done
  return 1
}

# --- static: outer 350x191 at 130,109 ---
start static 1
if [ -n "$window" ]; then
  if settle 'g[2] == 350 && g[3] == 191 && g[0] == 130 && g[1] == 109'; then
    pass "static: outer size 350x191 at 130,109 in openbox's frame (client ${g[4]}x${g[5]})"
  else
    fail "static: frame at ${g[0]:-?},${g[1]:-?} outer ${g[2]:-?}x${g[3]:-?}, expected 350x191 at 130,109"
  fi
fi
if [ -n "$window" ]; then
  sizes=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  missing=
  for s in 16 24 32 48; do
    grep -q "Icon ($s x $s)" <<<"$sizes" || missing="$missing $s"
  done
  if [ -z "$missing" ]; then
    pass "static's window icon comes at 16, 24, 32 and 48 pixels: $sizes"
  else
    fail "static's window icon lacks the sizes$missing: $sizes"
  fi
fi
static_icon=$(xprop -id "$window" -notype _NET_WM_ICON 2>/dev/null | md5sum)

# --- deptpick: client 431x186 ---
start deptpick 1
if [ -n "$window" ]; then
  if settle 'g[4] == 431 && g[5] == 186 && g[2] > 431'; then
    pass "deptpick: client size 431x186 in openbox's frame (outer ${g[2]}x${g[3]})"
  else
    fail "deptpick: client ${g[4]:-?}x${g[5]:-?}, expected 431x186"
  fi
fi

# --- entryguard at scale 2: defined at 689,186 (1378,372 on the screen), 276x193 (552x386) ---
start entryguard 2
if [ -n "$window" ]; then
  # The frame's pixels halve to whole logical ones: the outer size is right to the pixel pair.
  if settle 'g[0] >= 0 && g[1] >= 0 && g[0] + g[2] <= 1280 && g[1] + g[3] <= 1024 &&
             g[2] >= 550 && g[2] <= 554 && g[3] >= 384 && g[3] <= 388'; then
    pass "entryguard at scale 2: on the screen at ${g[0]},${g[1]}, outer ${g[2]}x${g[3]}"
  else
    fail "entryguard at scale 2: at ${g[0]:-?},${g[1]:-?} outer ${g[2]:-?}x${g[3]:-?}, expected 552x386 wholly on the 1280x1024 screen"
  fi
  entryguard_icon=$(xprop -id "$window" -notype _NET_WM_ICON 2>/dev/null | md5sum)
  if [ "$entryguard_icon" != "$static_icon" ]; then
    pass "entryguard's icon is not static's"
  else
    fail "entryguard and static show the same icon"
  fi
fi

stop "$program_pid"
program_pid=
if [ $failures -ne 0 ]; then
  echo "$failures failed" >&2
  xvfb_log
  exit 1
fi
