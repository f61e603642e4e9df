#!/usr/bin/env bash
# Runs a Windows program in a Wine prefix made for it alone, as on a machine that never saw the
# agent, and removes the prefix afterwards (it stays when the program fails, for a look inside):
#   fresh-prefix.sh PREFIX PROGRAM [ARGS...]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=$1
shift
rm -rf "$prefix"
"$here/../../cmake/wine-run.sh" "$prefix" "$@"
rc=$?
# Whatever the program left running there (the installed agent) goes with the prefix.
WINEPREFIX=$prefix wineserver -k 2>/dev/null
[ "$rc" -eq 0 ] && rm -rf "$prefix" "$prefix.lock"
exit "$rc"
