#!/usr/bin/env bash
# with-xvfb.sh -- runs a command under a private virtual X server when no display is set.
set -uo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

# The server picks a free display number itself and writes it to us (-displayfd), so two
# runs started at once never race for the same number.
numberFile=$(mktemp)
# -noreset: the server must not restart (and refuse connections) whenever its last client leaves.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 1 100); do
    [ -s "$numberFile" ] && grep -q . "$numberFile" && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
done
number=$(tr -dc '0-9' <"$numberFile")
rm -f "$numberFile"
if [ -z "$number" ]; then
    echo "with-xvfb: the virtual X server did not start" >&2
    kill "$xpid" 2>/dev/null
    exit 1
fi
export DISPLAY=":$number"
for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $rc
