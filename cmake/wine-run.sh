#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix:
#   wine-run.sh PREFIX PROGRAM [ARGS...]
# The prefix is created on first use (no Mono or Gecko installers), with Wine's crash debugger
# switched off. Without a display, a private Xvfb serves this one run. Debug output of Wine stays
# off unless WINEDEBUG is set.
set -u
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
command -v wine >/dev/null || { echo "wine-run: wine is not installed" >&2; exit 127; }

mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # A program that crashes ends, instead of being held by Wine's debugger with its windows
    # still up and a "Program Error" box: a test sees a crash as a crash. Once per prefix.
    if [ ! -f "$prefix/.fw-crash-debugger-off" ]; then
        key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
        wine reg add "$key" /v Debugger /d false /f >/dev/null 2>&1 &&
            wine reg add "$key" /v Auto /d 1 /f >/dev/null 2>&1 &&
            touch "$prefix/.fw-crash-debugger-off"
    fi
) 9>"$prefix.lock"

# A drive letter for removable media of the tests: FW_WINE_DRIVES="m:=/some/folder ...". Each
# letter becomes a link in the prefix to a folder that is created if needed.
for mapping in ${FW_WINE_DRIVES:-}; do
    letter=${mapping%%=*}
    folder=${mapping#*=}
    mkdir -p "$folder" && ln -sfn "$folder" "$prefix/dosdevices/$letter"
done

if [ -n "${DISPLAY:-}" ]; then
    exec wine "$@"
fi

# No display: start a private Xvfb for this run and stop it (and this prefix's Wine) afterwards.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
display_number=
read -r -t 20 display_number <"$fifo"
rm -f "$fifo"
if [ -z "$display_number" ]; then
    echo "wine-run: Xvfb did not start" >&2
    kill "$xvfb_pid" 2>/dev/null
    exit 125
fi
export DISPLAY=":$display_number"
wine "$@"
rc=$?
wineserver -k 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit "$rc"
