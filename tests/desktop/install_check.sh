#!/usr/bin/env bash
# install_check.sh BUILD
# Installs the build into a fresh prefix (`cmake --install BUILD --prefix ...`) and checks what a
# desktop and its user find there: every program the build lists (BUILD/programs.txt), stripped of
# its debugging information and symbols, the sample
# databases, the launcher, a desktop entry that passes desktop-file-validate and starts the
# program through the launcher, and an SVG icon in the hicolor theme. Then the launcher is run as
# a user runs it, for real under a virtual X server: it copies the sample databases into the
# user's folder on the first start, runs the program there, and on a later start keeps a database
# the user changed and copies only what is missing. The running window's X11 class is the one
# its desktop entry names. Every process started here is ended by its own id.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD" >&2
  exit 2
fi
build=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/processes.sh"
require_tools cmake readelf desktop-file-validate sqlite3 Xvfb xdotool xprop python3

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-install-XXXXXX")
xvfb_pid=
program_pid=
cleanup() {
  stop "$program_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

mapfile -t programs < <(grep -v '^$' "$build/programs.txt")
if [ ${#programs[@]} -eq 0 ]; then
  echo "FAIL: no program in $build/programs.txt" >&2
  exit 1
fi
samples=(STUDENTS1.mdb DEPT.mdb LEAVE.mdb SALES.mdb MOVE.mdb)
launcher=$prefix/bin/dbsuite
apps=$prefix/share/applications
icons=$prefix/share/icons/hicolor/scalable/apps

# The value of KEY in the [Desktop Entry] group of FILE.
entry_value() {  # entry_value FILE KEY
  awk -v key="$2" -F= '
    /^\[/ { group = ($0 == "[Desktop Entry]") ; next }
    group && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$1"
}

# --- the files ---
[ -x "$launcher" ] || fail "no launcher at bin/dbsuite"
for f in "${samples[@]}"; do
  [ -f "$prefix/share/dbsuite/databases/$f" ] ||
    fail "no sample database share/dbsuite/databases/$f"
done
for p in "${programs[@]}"; do
  [ -x "$prefix/libexec/dbsuite/$p" ] || fail "$p: no program libexec/dbsuite/$p"
  if readelf -S --wide "$prefix/libexec/dbsuite/$p" 2>/dev/null | grep -qE '\.(debug_info|symtab) '; then
    fail "$p: installed unstripped"
  fi
  entry=$apps/dbsuite-$p.desktop
  if [ ! -f "$entry" ]; then
    fail "$p: no desktop entry share/applications/dbsuite-$p.desktop"
    continue
  fi
  if ! out=$(desktop-file-validate "$entry" 2>&1); then
    fail "$p: desktop-file-validate: $out"
  fi
  exec_line=$(entry_value "$entry" Exec)
  [ "$exec_line" = "$launcher $p" ] || fail "$p: Exec is \"$exec_line\", not \"$launcher $p\""
  [ "$(entry_value "$entry" Icon)" = "dbsuite-$p" ] || fail "$p: Icon is not dbsuite-$p"
  [ "$(entry_value "$entry" StartupWMClass)" = "$p" ] || fail "$p: StartupWMClass is not $p"
  for key in Name 'Name[zh_CN]' Comment 'Comment[zh_CN]' Categories; do
    [ -n "$(entry_value "$entry" "$key")" ] || fail "$p: the entry has no $key"
  done
  icon=$icons/dbsuite-$p.svg
  if [ ! -f "$icon" ]; then
    fail "$p: no icon share/icons/hicolor/scalable/apps/dbsuite-$p.svg"
  elif ! python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
sys.exit(0 if root.tag == "{http://www.w3.org/2000/svg}svg" else 1)' "$icon" 2>/dev/null; then
    fail "$p: the icon is no well-formed SVG"
  fi
done

# --- the launcher ---
"$launcher" >"$work/usage.out" 2>&1
status=$?
[ $status -eq 2 ] && grep -q 'Usage: dbsuite NAME' "$work/usage.out" ||
  fail "the launcher without a name did not print its usage and exit 2 (status $status)"
"$launcher" no-such-program >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "the launcher took an unknown program (status $status)"

source "$here/../support/xvfb.sh"
start_xvfb "$work" || exit 1
display=${DISPLAY#:}

# Starts `dbsuite PROGRAM` as the user of the home folder $work/home would, and waits for its
# window; the window's id is in $window. DATA_HOME, when given, is the user's XDG_DATA_HOME.
start() {  # start PROGRAM [DATA_HOME]
  window=
  (
    export HOME=$work/home DISPLAY=:$display QT_QPA_PLATFORM=xcb
    unset XDG_DATA_HOME WAYLAND_DISPLAY
    [ -n "${2:-}" ] && export XDG_DATA_HOME=$2
    exec "$launcher" "$1" >"$work/$1.log" 2>&1
  ) &
  program_pid=$!
  for _ in $(seq 150); do
    window=$(DISPLAY=:$display xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null |
             head -n 1)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
  done
  fail "$1 showed no window through the launcher"
  cat "$work/$1.log" >&2
  xvfb_log
  return 1
}

# The user's folder holds exactly the samples, each as installed.
expect_fresh_copies() {  # expect_fresh_copies FOLDER
  local f
  for f in "${samples[@]}"; do
    cmp -s "$prefix/share/dbsuite/databases/$f" "$1/$f" || fail "$f was not copied into $1"
  done
}

mkdir -p "$work/home"
data=$work/home/.local/share/dbsuite/databases
if start entryguard; then
  expect_fresh_copies "$data"
  cwd=$(readlink "/proc/$program_pid/cwd")
  [ "$cwd" = "$data" ] || fail "entryguard runs in $cwd, not in the user's folder $data"
  class=$(DISPLAY=:$display xprop -id "$window" WM_CLASS 2>/dev/null)
  wanted=$(entry_value "$apps/dbsuite-entryguard.desktop" StartupWMClass)
  case "$class" in
    *"\"$wanted\""*) ;;
    *) fail "the window's $class does not name the entry's StartupWMClass \"$wanted\"" ;;
  esac
  stop "$program_pid"
  program_pid=
fi

# The user's change is kept; a database the user removed comes back.
sqlite3 "$data/STUDENTS1.mdb" "UPDATE 成绩单 SET 语文 = 99 WHERE 姓名 = '张三'"
rm -f "$data/MOVE.mdb"
if start static; then
  score=$(sqlite3 "$data/STUDENTS1.mdb" "SELECT 语文 FROM 成绩单 WHERE 姓名 = '张三'")
  [ "$score" = "99" ] || fail "the second start overwrote the user's STUDENTS1.mdb (语文 is $score)"
  cmp -s "$prefix/share/dbsuite/databases/MOVE.mdb" "$data/MOVE.mdb" ||
    fail "the second start did not copy the missing MOVE.mdb"
  stop "$program_pid"
  program_pid=
fi

# XDG_DATA_HOME names the user's data folder when set.
if start rowdump "$work/xdg"; then
  expect_fresh_copies "$work/xdg/dbsuite/databases"
  stop "$program_pid"
  program_pid=
fi

if [ $failures -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "PASS: the installation of ${#programs[@]} programs, their entries, icons and launcher"
