#!/usr/bin/env bash
# Signs one shipped file in place with Authenticode (SHA-256), through osslsigncode:
#   sign.sh --pkcs12=<file> --password-file=<file> --timestamp=<url> --name=<text> --require=0|1 FILE
# The build calls it through the wrapper that cmake/signing.cmake writes, with the settings of
# the build folder. No --pkcs12 (empty): the file stays unsigned, and a line says so, unless
# --require=1, which makes that a failure. The password comes from --password-file only (the
# configuration keeps one given in FW_SIGN_PASSWORD in such a file); it is handed to osslsigncode
# on its standard input, never on a command line or in the environment, and never printed.
# --timestamp, when given: an RFC 3161 time-stamp server, so that the signature stays valid
# after the certificate expires.
set -euo pipefail
pkcs12= password_file= timestamp= name= require=0
while [ $# -gt 1 ]; do
    case $1 in
        --pkcs12=*) pkcs12=${1#*=} ;;
        --password-file=*) password_file=${1#*=} ;;
        --timestamp=*) timestamp=${1#*=} ;;
        --name=*) name=${1#*=} ;;
        --require=*) require=${1#*=} ;;
        *) echo "sign.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[ $# -eq 1 ] || { echo "usage: sign.sh [--pkcs12=...] [--password-file=...] [--timestamp=...] [--name=...] [--require=0|1] FILE" >&2; exit 2; }
file=$1
if [ -z "$pkcs12" ] && [ "$require" = 1 ]; then
    echo "sign.sh: $(basename "$file") must be signed (FW_REQUIRE_SIGNING), but no certificate is configured" >&2
    exit 1
fi
if [ -z "$pkcs12" ]; then
    echo "$(basename "$file"): not signed (no certificate configured: FW_SIGN_PKCS12)"
    exit 0
fi
[ -f "$pkcs12" ] || { echo "sign.sh: no certificate file $pkcs12" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is not installed" >&2; exit 1; }
if [ -z "$password_file" ]; then
    echo "sign.sh: no password: set FW_SIGN_PASSWORD_FILE (or FW_SIGN_PASSWORD when configuring) for $pkcs12" >&2
    exit 1
fi
[ -r "$password_file" ] || { echo "sign.sh: cannot read the password file $password_file" >&2; exit 1; }
password=$(cat "$password_file")
options=(-pkcs12 "$pkcs12" -readpass - -h sha256)
[ -n "$name" ] && options+=(-n "$name")
[ -n "$timestamp" ] && options+=(-ts "$timestamp")
# osslsigncode writes only a file that does not exist yet.
signed=$file.signing.$$
rm -f "$signed"
trap 'rm -f "$signed" "$signed.log"' EXIT
# osslsigncode writes a new file; it replaces the unsigned one only when signing succeeded.
if ! printf '%s' "$password" | osslsigncode sign "${options[@]}" -in "$file" -out "$signed" \
        >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed.log"
    echo "sign.sh: signing $file failed" >&2
    exit 1
fi
rm -f "$signed.log"
mv -f "$signed" "$file"
echo "$(basename "$file"): signed (SHA-256${timestamp:+, time-stamped})"
