#!/usr/bin/env bash
# Without a certificate the signing step leaves a file as it is and says that it is unsigned;
# with a certificate it cannot read, it fails instead of shipping an unsigned file quietly.
#   unsigned-build.sh SOURCE_FOLDER
set -u
sign=$1/cmake/sign.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'MZ not a real program' >"$work/prg517u.exe"
cp "$work/prg517u.exe" "$work/before"
status=0

said=$(bash "$sign" --pkcs12= --password-file= --timestamp= --name=x "$work/prg517u.exe") ||
    { echo "unsigned: the step failed"; status=1; }
[ "$said" = "prg517u.exe: not signed (no certificate configured: FW_SIGN_PKCS12)" ] ||
    { echo "unsigned: it said \"$said\""; status=1; }
cmp -s "$work/prg517u.exe" "$work/before" || { echo "unsigned: the file changed"; status=1; }

if bash "$sign" --pkcs12="$work/missing.p12" "$work/prg517u.exe" >/dev/null 2>&1; then
    echo "a missing certificate passed"
    status=1
fi
touch "$work/present.p12"
if env -u FW_SIGN_PASSWORD bash "$sign" --pkcs12="$work/present.p12" "$work/prg517u.exe" \
        >/dev/null 2>&1; then
    echo "a certificate without a password passed"
    status=1
fi
cmp -s "$work/prg517u.exe" "$work/before" || { echo "a failed signing changed the file"; status=1; }
[ $status -eq 0 ] && echo "signing: an unsigned build says so; a bad configuration fails"
exit $status
