#!/usr/bin/env bash
# Runs a command and holds it off the processor now and then, as a crowded
# machine or a sanitizer does: after every 50-400 ms of running, the command
# and every process it started stop for 0.7-2 s. A test that passes only
# when the machine is quick fails here.
#   scripts/stop-now-and-then.sh command [arguments...]
# Says on its error output how often it stopped the command; ends with the
# command's exit code.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [arguments...]" >&2; exit 2; }

# A process group of its own, so that its children stop with it.
setsid "$@" &
pid=$!
stops=0
while kill -0 "$pid" 2>/dev/null; do
  sleep "0.$(printf '%03d' $((50 + RANDOM % 351)))"
  kill -STOP -- "-$pid" 2>/dev/null || break
  stops=$((stops + 1))
  ms=$((700 + RANDOM % 1301))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -CONT -- "-$pid" 2>/dev/null
done
wait "$pid"
code=$?
echo "stop-now-and-then: stopped $stops times" >&2
exit "$code"
