# cluster.sh, sourced by the server tests written in shell: a throwaway PostgreSQL cluster, made
# by the same steps as tests/support/pg_cluster.h makes the C++ tests' and the benchmarks'.
#
#   start_cluster PG_BIN   initdb into a fresh temporary folder (run as nobody when root: the
#                          server refuses root), reached only through a unix socket there, no TCP
#                          port; a login "owner" without superuser rights owning the database
#                          "class". Sets cluster_dir, cluster_pid and cluster_uri (the owner's
#                          URI). Prints the logs and returns 1 when it cannot.
#   stop_cluster_now       pg_ctl stop -m immediate: every connection cut, no checkpoint
#   start_cluster_again    starts the stopped cluster on its data; returns 1 when it cannot
#   end_cluster            a fast shutdown by the server's pid, and the folder removed

cluster_dir=
cluster_pid=
cluster_uri=
cluster_bin=
cluster_as=()

cluster_log() {
  cat "$cluster_dir/commands.log" "$cluster_dir/server.log" >&2 2>/dev/null
}

cluster_pg_ctl_start() {
  "${cluster_as[@]}" "$cluster_bin/pg_ctl" -D "$cluster_dir/data" -l "$cluster_dir/server.log" \
    -w -t 120 start >>"$cluster_dir/commands.log" 2>&1 || return 1
  cluster_pid=$(head -n 1 "$cluster_dir/data/postmaster.pid")
}

start_cluster() {  # start_cluster PG_BIN
  cluster_bin=$1
  cluster_dir=$(mktemp -d "${TMPDIR:-/tmp}/dbsuite-server-sh-XXXXXX")
  cluster_as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody: "$cluster_dir"
    cluster_as=(runuser -u nobody --)
  fi
  if ! "${cluster_as[@]}" "$cluster_bin/initdb" -D "$cluster_dir/data" -U postgres -A trust \
       -E UTF8 --locale=C --no-sync >>"$cluster_dir/commands.log" 2>&1; then
    echo "FAIL: initdb failed" >&2
    cluster_log
    return 1
  fi
  printf "listen_addresses = ''\nunix_socket_directories = '%s'\nfsync = off\n" "$cluster_dir" |
    "${cluster_as[@]}" tee -a "$cluster_dir/data/postgresql.conf" >/dev/null
  if ! cluster_pg_ctl_start; then
    echo "FAIL: the server did not start" >&2
    cluster_log
    return 1
  fi
  local superuser="postgresql:///postgres?host=$cluster_dir&user=postgres"
  if ! psql -q "$superuser" -c "CREATE ROLE owner LOGIN NOSUPERUSER NOCREATEDB" ||
     ! psql -q "$superuser" -c "CREATE DATABASE class OWNER owner"; then
    echo "FAIL: no database for the class" >&2
    return 1
  fi
  cluster_uri="postgresql:///class?host=$cluster_dir&user=owner"
}

stop_cluster_now() {
  "${cluster_as[@]}" "$cluster_bin/pg_ctl" -D "$cluster_dir/data" -m immediate -w -t 120 stop \
    >>"$cluster_dir/commands.log" 2>&1 || return 1
  cluster_pid=
}

start_cluster_again() {
  cluster_pg_ctl_start || { cluster_log; return 1; }
}

end_cluster() {
  if [ -n "$cluster_pid" ] && kill -0 "$cluster_pid" 2>/dev/null; then
    kill -INT "$cluster_pid"
    for _ in $(seq 300); do
      kill -0 "$cluster_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  cluster_pid=
  [ -z "$cluster_dir" ] || rm -rf "$cluster_dir"
}
