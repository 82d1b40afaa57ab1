# processes.sh, sourced (beside xvfb.sh) by the scripts that start programs for real: the tools
# they need, and the ending of each process they started by its own id.
#
#   require_tools TOOL...   exits with status 1, naming the first TOOL that is not installed
#   stop PID                ends the process PID, when one is named and it still runs, and waits
#                           for it; never fails (also under set -e, as in an EXIT trap)

require_tools() {  # require_tools TOOL...
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: $tool is not installed (scripts/deps installs it)" >&2
      exit 1
    fi
  done
}

stop() {  # stop PID: ends one process started here and waits for it
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
