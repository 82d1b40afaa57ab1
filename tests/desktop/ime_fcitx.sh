#!/usr/bin/env bash
# ime_fcitx.sh TEST [ARGS...]
# Runs the test program TEST against a real input method: a virtual X server, a D-Bus session of
# its own, and fcitx5 on that session with a profile of its own (US keyboard and pinyin, pinyin
# the one switched to by Ctrl+Space, no cloud pinyin, a fresh user dictionary). TEST then runs
# on Qt's X11 platform through fcitx5's Qt input context, so the keys it sends with xdotool go
# the whole way a user's keys go. Every process started here is ended by its own id.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 TEST [ARGS...]" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/processes.sh"
require_tools Xvfb xdotool dbus-daemon dbus-send fcitx5 fcitx5-remote
# The pinyin engine needs its addon, its dictionary and its language model.
for file in /usr/share/fcitx5/addon/pinyin.conf /usr/share/libime/sc.dict \
            /usr/lib/*/libime/zh_CN.lm; do
  if [ ! -f "$file" ]; then
    echo "FAIL: $file is missing: fcitx5's pinyin engine cannot run (scripts/deps test)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-fcitx-XXXXXX")
xvfb_pid=
bus_pid=
fcitx_pid=
cleanup() {
  stop "$fcitx_pid"
  # The bus daemon forked itself away: not a child, so it is ended without waiting.
  if [ -n "$bus_pid" ]; then
    kill "$bus_pid" 2>/dev/null
  fi
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

source "$here/../support/xvfb.sh"
start_xvfb "$work" || exit 1
unset WAYLAND_DISPLAY

dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
  4>"$work/bus" 5>"$work/bus.pid" 2>"$work/bus.log"
bus_pid=$(tr -dc '0-9' <"$work/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
if [ -z "$DBUS_SESSION_BUS_ADDRESS" ]; then
  echo "FAIL: no D-Bus session" >&2
  cat "$work/bus.log" >&2
  exit 1
fi
export DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# fcitx5's own folders: its profile and settings, and a user dictionary that starts empty.
home=$work/home
mkdir -p "$home/config/fcitx5/conf" "$home/data"
cat >"$home/config/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
cat >"$home/config/fcitx5/config" <<'EOF'
[Hotkey/TriggerKeys]
0=Control+space
EOF
printf 'CloudPinyinEnabled=False\n' >"$home/config/fcitx5/conf/pinyin.conf"
(HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
   exec fcitx5 --disable=all --enable=dbus,dbusfrontend,xcb,keyboard,pinyin,punctuation,classicui \
   >"$work/fcitx5.log" 2>&1) &
fcitx_pid=$!
ready=0
for _ in $(seq 150); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
       org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true; then
    ready=1
    break
  fi
  kill -0 "$fcitx_pid" 2>/dev/null || break
  sleep 0.1
done
if [ $ready -eq 0 ]; then
  echo "FAIL: fcitx5 did not start on the test's D-Bus session" >&2
  cat "$work/fcitx5.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx "$@"
status=$?
if [ $status -ne 0 ]; then
  echo "--- fcitx5's log" >&2
  tail -n 40 "$work/fcitx5.log" >&2
  xvfb_log
fi
exit $status
