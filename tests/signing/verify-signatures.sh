#!/usr/bin/env bash
# Verifies the Authenticode signature (SHA-256) of every file that ships, against the CA that
# issued the build's certificate:
#   verify-signatures.sh BUILD_FOLDER CA_PEM
# The agent, the check tool, the twelve language modules, the installers' helper DLL, the setup
# program, its uninstaller (the copy that the build keeps of what it packed) and the package.
set -uo pipefail
build=$1
ca=$2
files=("$build/bin/prg517u.exe" "$build/bin/prg517u-check.exe")
for code in DEU ENU FRA RUS JPN PLK ESP ITA CHS ROM CSY ELL; do
    files+=("$build/bin/prg517u_$code.dll")
done
files+=("$build/installer/fw_install_helper.dll" "$build/installer/prg517u-setup.exe"
        "$build/installer/uninstall.exe" "$build/installer/prg517u.msi")
status=0
for file in "${files[@]}"; do
    if [ ! -f "$file" ]; then
        echo "MISSING  $file"
        status=1
    elif output=$(osslsigncode verify -CAfile "$ca" -in "$file" 2>&1) &&
            grep -q "Signature verification: ok" <<<"$output" &&
            grep -qi "sha256" <<<"$output"; then
        echo "signed   ${file#"$build"/}"
    else
        echo "UNSIGNED ${file#"$build"/}"
        printf '%s\n' "$output" | tail -n 5
        status=1
    fi
done
exit $status
