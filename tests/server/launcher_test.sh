#!/usr/bin/env bash
# launcher_test.sh BUILD PG_BIN
# The installed launcher on a server: installs the build into a fresh prefix, starts a throwaway
# PostgreSQL cluster (a temporary folder, a unix socket there and no TCP port, run as nobody when
# root, a database owned by a login without superuser rights), and runs
# `dbsuite --server URI static` as a user runs it, for real under a virtual X server: the five
# sample schemas are loaded into the server on the first start and kept on the next, and the
# program's window opens on the server's data. Every process started here is ended by its own id.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD PG_BIN" >&2
  exit 2
fi
build=$(realpath "$1")
pg_bin=$2

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/processes.sh"
require_tools cmake psql Xvfb xdotool xprop runuser
source "$here/cluster.sh"
source "$here/../support/xvfb.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-launcher-XXXXXX")
xvfb_pid=
program_pid=
cleanup() {
  stop "$program_pid"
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

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
launcher=$prefix/bin/dbsuite
# makedb as installed, behind a stand-in that writes down its command line (which every user of
# the machine may read: no password may be on it) and then runs it.
tools=$prefix/libexec/dbsuite-tools
if [ ! -x "$tools/makedb" ]; then
  echo "FAIL: the install has no $tools/makedb" >&2
  exit 1
fi
mv "$tools/makedb" "$tools/makedb.installed"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' \
  "$work/makedb-command-lines" "$tools/makedb.installed" >"$tools/makedb"
chmod +x "$tools/makedb"

# --- the server ---
start_cluster "$pg_bin" || exit 1
uri=$cluster_uri
# The launcher is given a password too (the throwaway cluster trusts its socket, so it is not
# asked for): it must reach makedb, and never on its command line.
password=Sek3tPw
launch_uri="$uri&password=$password"
schemas() {
  psql -At "$uri" -c "SELECT string_agg(nspname, ' ' ORDER BY nspname) FROM pg_namespace
                      WHERE nspname IN ('STUDENTS1', 'DEPT', 'LEAVE', 'SALES', 'MOVE')"
}

# --- the launcher's usage ---
"$launcher" --server >"$work/usage.out" 2>&1
status=$?
[ $status -eq 2 ] && grep -q 'Usage: dbsuite --server SERVER NAME' "$work/usage.out" ||
  fail "dbsuite --server without a server and a name did not print its usage (status $status)"
"$launcher" --server "$uri" no-such-program >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "the launcher took an unknown program (status $status)"
[ -z "$(schemas)" ] || fail "an unknown program loaded the samples: $(schemas)"

start_xvfb "$work" || exit 1
display=${DISPLAY#:}

# Starts `dbsuite --server URI static` as the user of $work/home would, waits for its window
# (not a box: a missing schema or an unreachable server shows one), and ends it.
run_static() {  # run_static LOG
  local window=
  (
    export HOME=$work/home DISPLAY=:$display QT_QPA_PLATFORM=xcb
    unset XDG_DATA_HOME WAYLAND_DISPLAY DBSUITE_SERVER
    exec "$launcher" --server "$launch_uri" static >"$1" 2>&1
  ) &
  program_pid=$!
  for _ in $(seq 150); do
    window=$(DISPLAY=:$display xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null |
             head -n 1)
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    fail "static showed no window through dbsuite --server"
    cat "$1" >&2
  else
    case "$(DISPLAY=:$display xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null)" in
      *DIALOG*) fail "static showed a box at its start on the server: $(cat "$1")" ;;
    esac
    # The running program reads the server: its connection is there.
    local sessions
    sessions=$(psql -At "$uri" -c "SELECT count(*) FROM pg_stat_activity
                                   WHERE usename = 'owner' AND pid <> pg_backend_pid()")
    [ "${sessions:-0}" -ge 1 ] || fail "static has no connection to the server"
  fi
  stop "$program_pid"
  program_pid=
}

run_static "$work/first.log"
[ "$(schemas)" = "DEPT LEAVE MOVE SALES STUDENTS1" ] ||
  fail "the first start did not load the five samples (schemas: $(schemas))"
grep -q "loaded the schema STUDENTS1" "$work/first.log" ||
  fail "the first start did not say what it loaded: $(cat "$work/first.log")"
psql -q "$uri" -c 'UPDATE "STUDENTS1".成绩单 SET 语文 = 99 WHERE 姓名 = '"'张三'"
run_static "$work/second.log"
grep -q "kept the schema STUDENTS1" "$work/second.log" ||
  fail "the second start did not keep the schemas: $(cat "$work/second.log")"
[ "$(psql -At "$uri" -c 'SELECT 语文 FROM "STUDENTS1".成绩单 WHERE 姓名 = '"'张三'")" = 99 ] ||
  fail "the second start did not keep the class's changes"
[ ! -e "$work/home/.local/share/dbsuite/databases/STUDENTS1.mdb" ] ||
  fail "dbsuite --server copied the sample files as well"

[ "$(wc -l <"$work/makedb-command-lines")" -eq 2 ] ||
  fail "makedb was not run once for each start: $(cat "$work/makedb-command-lines")"
! grep -q "$password" "$work/makedb-command-lines" ||
  fail "the password was on makedb's command line: $(cat "$work/makedb-command-lines")"
! grep -q "$password" "$work/first.log" "$work/second.log" ||
  fail "the password was shown: $(cat "$work/first.log" "$work/second.log")"

if [ $failures -eq 0 ]; then
  echo "PASS: dbsuite --server loads the samples into the server once and starts the program on it"
  exit 0
fi
exit 1
