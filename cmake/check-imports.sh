#!/usr/bin/env bash
# The import tables of the Windows binaries that ship, against the lists below.
#
#  - No binary imports a DLL that is not part of Windows (a MinGW runtime DLL would have to be
#    shipped beside it).
#  - Each binary imports exactly the DLLs of its list, so that a new import is a decision made
#    here. The agent and the check tool import only the system's known DLLs (KnownDLLs), which
#    the loader takes from the system alone: any other DLL named in the import table is looked
#    for first in the program's own folder, before the program can restrict its search, and
#    wherever a user may write into that folder the user's file would be loaded in its place.
#    What the agent needs only for part of its work (the common controls, the visual styles, the
#    accessibility runtime, the COM libraries) it loads at first use from the system folder
#    (src/platform/win32/late_libraries.h).
#
# Usage: check-imports.sh BINARY...   (OBJDUMP names the objdump of the cross tool chain)
set -u
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

# The allowed imports of each binary by its file name, lower case, sorted.
expected_imports() {
    case "${1,,}" in
        prg517u.exe) echo "advapi32.dll gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll" ;;
        prg517u-check.exe) echo "advapi32.dll kernel32.dll msvcrt.dll" ;;
        # Loaded by the installers, which call it from their own folder: the folder rights and the
        # Run value need advapi32, the start through the shell shell32.
        fw_install_helper.dll)
            echo "advapi32.dll kernel32.dll msi.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll" ;;
        *) return 1 ;;
    esac
}

status=0
for binary in "$@"; do
    imports=$("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p')
    [ -n "$imports" ] || { echo "$binary: no imports found" >&2; status=1; continue; }
    while read -r dll; do
        case "${dll,,}" in
            libstdc++*|libgcc*|libwinpthread*|*mingw*) echo "$binary imports $dll" >&2; status=1 ;;
        esac
    done <<<"$imports"
    name=$(basename "$binary")
    actual=$(echo "${imports,,}" | sort -u | tr '\n' ' ' | sed 's/ $//')
    if ! expected=$(expected_imports "$name"); then
        echo "$binary: no list of allowed imports in $0" >&2
        status=1
    elif [ "$actual" != "$expected" ]; then
        echo "$binary imports: $actual" >&2
        echo "$binary allowed: $expected" >&2
        for dll in $actual; do
            [[ " $expected " == *" $dll "* ]] || echo "$binary: new import $dll" >&2
        done
        status=1
    fi
    echo "$binary: $(echo $imports)"
done
exit $status
