#!/usr/bin/env bash
# windows_test.sh ENTRYGUARD MAKEDB SQL_FOLDER PG_BIN
# Two entryguard processes on one server, for real: a virtual X server with openbox, a throwaway
# cluster holding the samples (makedb --server), both programs started with DBSUITE_SERVER, and
# real key presses and clicks sent with xdotool (XTEST, to the window made active). The error box a refused save shows is found as
# the program's dialog window; what was stored is read with psql.
#   1. Both edit 张三's 语文; A saves; B's save shows a box and stores nothing; A's value stays.
#   2. A row lock held by another session (psql, in a transaction): B's save shows its box only
#      after the server's 2 s wait; once the lock is gone the same save (the edit was kept) goes
#      through.
#   3. The server stopped between B's edit and its save: a box, nothing claimed; after the restart
#      what A saved before is there, and B's same save, tried again, goes through.
# Every process started here is ended by its own id.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 ENTRYGUARD MAKEDB SQL_FOLDER PG_BIN" >&2
  exit 2
fi
program=$(realpath "$1")
makedb=$(realpath "$2")
sql=$(realpath "$3")
pg_bin=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/processes.sh"
require_tools psql Xvfb openbox xdotool xprop runuser
source "$here/cluster.sh"
source "$here/../support/xvfb.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-windows-XXXXXX")
xvfb_pid=
wm_pid=
a_pid=
b_pid=
holder_pid=
cleanup() {
  exec 7>&- 2>/dev/null
  stop "$holder_pid"
  stop "$a_pid"
  stop "$b_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  end_cluster
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

start_cluster "$pg_bin" || exit 1
if ! "$makedb" --server "$cluster_uri" "$sql" >"$work/makedb.log" 2>&1; then
  cat "$work/makedb.log" >&2
  echo "FAIL: makedb --server failed" >&2
  exit 1
fi
stored() {  # stored NAME: "语文|英语|数学" of the student
  psql -At "$cluster_uri" -c "SELECT concat_ws('|', 语文, 英语, 数学) FROM \"STUDENTS1\".成绩单
                              WHERE 姓名 = '$1'"
}

start_xvfb "$work" || exit 1
mkdir -p "$work/config"
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/.openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# start_program LOG: starts entryguard on the server; sets `pid` and `window` (its main window).
start_program() {
  window=
  (
    cd "$work" && DBSUITE_SERVER=$cluster_uri QT_QPA_PLATFORM=xcb exec "$program" >"$1" 2>&1
  ) &
  pid=$!
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "FAIL: entryguard showed no window on the server" >&2
  cat "$1" >&2
  exit 1
}
# The program's visible dialog windows (its message boxes), one id a line.
dialogs() {  # dialogs PID
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    case "$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)" in
      *DIALOG*) echo "$id" ;;
    esac
  done
}
# Waits up to 20 s for a box of the program; sets `box`.
wait_box() {  # wait_box PID
  box=
  for _ in $(seq 100); do
    box=$(dialogs "$1" | head -n 1)
    [ -n "$box" ] && return 0
    sleep 0.2
  done
  return 1
}
# Clicks into the 语文 box of the window, selects its text and types TEXT over it.
retype_chinese() {  # retype_chinese WINDOW TEXT
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  xdotool mousemove --window "$1" 180 42 click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 50 "$2"
}
# The navigator's Post, by the key its tool tip names.
post() {  # post WINDOW
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  xdotool key --clearmodifiers ctrl+Return
}
# Answers the box with Enter (its OK) and waits until it is gone.
answer_box() {  # answer_box PID BOX
  xdotool windowactivate --sync "$2" >/dev/null 2>&1
  xdotool key --clearmodifiers Return
  for _ in $(seq 50); do
    [ -z "$(dialogs "$1")" ] && return 0
    sleep 0.1
  done
  fail "the box did not close on Enter"
}
# Waits up to 10 s for the stored scores of NAME to be WANT.
wait_stored() {  # wait_stored NAME WANT
  for _ in $(seq 50); do
    [ "$(stored "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

start_program "$work/a.log"
a_pid=$pid
a_window=$window
start_program "$work/b.log"
b_pid=$pid
b_window=$window
[ "$(stored 张三)" = "80|90|70" ] || fail "张三 is not the sample's: $(stored 张三)"

# --- 1. both edit one record; the second save is refused and nothing is lost ---
retype_chinese "$a_window" 66
retype_chinese "$b_window" 55
post "$a_window"
wait_stored 张三 "66|90|70" || fail "A's save was not stored: $(stored 张三)"
[ -z "$(dialogs "$a_pid")" ] || fail "A's save showed a box"
post "$b_window"
if wait_box "$b_pid"; then
  answer_box "$b_pid" "$box"
else
  fail "B's save of a record A changed showed no box"
fi
[ "$(stored 张三)" = "66|90|70" ] || fail "B's refused save changed the record: $(stored 张三)"
# B gives its edit up (Shift+Esc: the navigator's Cancel) and reads the record again (F5:
# Refresh), as its tool tips say.
key() {  # key WINDOW KEY: a key on the window's focused box
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  xdotool key --clearmodifiers "$2"
}
key "$b_window" shift+Escape
key "$b_window" F5

# --- 2. a row lock held by another session ---
coproc HOLDER { psql -qAt -v ON_ERROR_STOP=1 "$cluster_uri" 2>&1; }
holder_pid=$HOLDER_PID
echo "BEGIN; UPDATE \"STUDENTS1\".成绩单 SET 数学 = 数学 WHERE 姓名 = '张三'; SELECT 'held';" \
  >&"${HOLDER[1]}"
read -r -t 20 line <&"${HOLDER[0]}"
[ "$line" = "held" ] || fail "the other session holds no lock: $line"
retype_chinese "$b_window" 57
started=$(date +%s%N)
post "$b_window"
if wait_box "$b_pid"; then
  waited_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$waited_ms" -ge 1900 ] || fail "the box came after $waited_ms ms, before the server's 2 s wait"
  answer_box "$b_pid" "$box"
else
  fail "B's save of a locked record showed no box"
fi
[ "$(stored 张三)" = "66|90|70" ] || fail "the locked record changed: $(stored 张三)"
echo "ROLLBACK;" >&"${HOLDER[1]}"
echo "\\q" >&"${HOLDER[1]}"
wait "$holder_pid" 2>/dev/null
holder_pid=
# The edit was kept in the window: the same save, tried again, goes through.
post "$b_window"
wait_stored 张三 "57|90|70" || fail "B's kept edit was not saved once the lock was gone: $(stored 张三)"
[ -z "$(dialogs "$b_pid")" ] || fail "B's save after the lock showed a box"

# --- 3. the server stopped between an edit and its save ---
# A reads the record again (B saved it since), and saves once more before the stop.
key "$a_window" F5
retype_chinese "$a_window" 44
post "$a_window"
wait_stored 张三 "44|90|70" || fail "A's save before the stop was not stored: $(stored 张三)"
# B edits the next record, 李四, and the server goes away before its save.
key "$b_window" Next
retype_chinese "$b_window" 33
stop_cluster_now || fail "the server did not stop"
post "$b_window"
if wait_box "$b_pid"; then
  answer_box "$b_pid" "$box"
else
  fail "B's save with the server stopped showed no box"
fi
start_cluster_again || exit 1
[ "$(stored 张三)" = "44|90|70" ] || fail "what A saved before the stop is not there: $(stored 张三)"
[ "$(stored 李四)" = "61|75|88" ] || fail "B's save that failed is stored: $(stored 李四)"
# The edit stayed in the window: the same save, tried again, reaches the restarted server.
post "$b_window"
wait_stored 李四 "33|75|88" || fail "B's kept edit was not saved after the restart: $(stored 李四)"
[ -z "$(dialogs "$b_pid")" ] || fail "B's save after the restart showed a box"
kill -0 "$a_pid" 2>/dev/null || fail "A ended"
kill -0 "$b_pid" 2>/dev/null || fail "B ended"

if [ $failures -eq 0 ]; then
  echo "PASS: two entryguard windows on one server: a changed record, a held lock, a stopped server"
  exit 0
fi
cat "$work/a.log" "$work/b.log" >&2
exit 1
