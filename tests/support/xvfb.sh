# xvfb.sh, sourced by the scripts that start programs for real: one virtual X server each.
#
#   start_xvfb FOLDER [SCREEN]
#                       starts Xvfb on a display it picks itself, with its log FOLDER/.xvfb.log
#                       and one screen of SCREEN (WIDTHxHEIGHTxDEPTH, 1280x1024x24 when not
#                       given); sets xvfb_pid and exports DISPLAY once the server answers a
#                       client. Prints the log and returns 1 when it does not.
#   xvfb_log            prints the server's log to stderr (for a failing test's output).
#
# -noreset: by default an X server resets when its last client leaves, and a client connecting
# during that reset is refused ("could not connect to display"). A test's own probes (xdotool,
# the AT-SPI bus launcher) come and go before and while the program starts, so without it the
# program's first connection loses a race that a busy machine makes likely.

xvfb_pid=
xvfb_log_file=

xvfb_log() {
  if [ -n "$xvfb_log_file" ] && [ -s "$xvfb_log_file" ]; then
    echo "--- the X server's log (display ${DISPLAY:-none}) ---" >&2
    cat "$xvfb_log_file" >&2
  fi
}

start_xvfb() {  # start_xvfb FOLDER [SCREEN]
  local display_file=$1/.display screen=${2:-1280x1024x24} number= _
  xvfb_log_file=$1/.xvfb.log
  # The number reaches the file with its newline once the server listens; a read before the
  # newline might see only the first digits of a longer number.
  Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp \
    3>"$display_file" 2>"$xvfb_log_file" &
  xvfb_pid=$!
  for _ in $(seq 300); do
    if [ "$(wc -l <"$display_file" 2>/dev/null || echo 0)" -gt 0 ]; then
      number=$(head -n 1 "$display_file" | tr -dc '0-9')
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "FAIL: Xvfb did not start" >&2
    xvfb_log
    return 1
  fi
  export DISPLAY=:$number
  # The server that wrote the number must be the one that answers on it.
  for _ in $(seq 100); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: Xvfb took display $DISPLAY but no client can connect to it" >&2
  xvfb_log
  return 1
}
