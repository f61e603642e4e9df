#!/usr/bin/env bash
# Fails when a Windows binary imports a DLL that is not part of Windows (a MinGW runtime DLL
# would have to be shipped beside it).
set -u
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0
for binary in "$@"; do
    imports=$("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p')
    [ -n "$imports" ] || { echo "$binary: no imports found" >&2; status=1; continue; }
    while read -r dll; do
        case "${dll,,}" in
            libstdc++*|libgcc*|libwinpthread*|*mingw*) echo "$binary imports $dll" >&2; status=1 ;;
        esac
    done <<<"$imports"
    echo "$binary: $(echo $imports)"
done
exit $status
