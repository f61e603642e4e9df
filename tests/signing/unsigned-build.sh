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
# The password is read from its file only: one in the environment of the build is not used.
if FW_SIGN_PASSWORD=secret bash "$sign" --pkcs12="$work/present.p12" "$work/prg517u.exe" \
        >/dev/null 2>&1; then
    echo "a password from the build's environment was used"
    status=1
fi
# A release build that requires signing fails without a certificate.
if bash "$sign" --pkcs12= --password-file= --timestamp= --name=x --require=1 \
        "$work/prg517u.exe" >/dev/null 2>&1; then
    echo "a required signature without a certificate passed"
    status=1
fi
cmp -s "$work/prg517u.exe" "$work/before" || { echo "a failed signing changed the file"; status=1; }

# The configuration: FW_REQUIRE_SIGNING without a certificate or its password fails; a password
# given in FW_SIGN_PASSWORD is kept in a file of the build folder that only its owner may read,
# and the signing step is given that file.
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<EOF2
cmake_minimum_required(VERSION 3.21)
project(signing_configuration NONE)
set(FW_WINDOWS ON)
set(FW_ID_PRODUCT_NAME x)
include("$1/cmake/signing.cmake")
EOF2
configure() {  # configure PASSWORD BUILD_FOLDER CMAKE_ARGUMENTS...: PASSWORD "" leaves it unset
    local password=$1 build=$2
    shift 2
    local settings=(-u FW_SIGN_PKCS12 -u FW_SIGN_PASSWORD_FILE -u FW_REQUIRE_SIGNING -u FW_SIGN_PASSWORD)
    [ -n "$password" ] && settings+=("FW_SIGN_PASSWORD=$password")
    env "${settings[@]}" cmake -S "$work/project" -B "$build" "$@" >"$build.log" 2>&1
}
if configure "" "$work/no-certificate" -DFW_REQUIRE_SIGNING=ON; then
    echo "FW_REQUIRE_SIGNING without a certificate configured"
    status=1
fi
if configure "" "$work/no-password" -DFW_REQUIRE_SIGNING=ON \
        -DFW_SIGN_PKCS12="$work/present.p12"; then
    echo "FW_REQUIRE_SIGNING without a password configured"
    status=1
fi
if configure secret "$work/release" -DFW_REQUIRE_SIGNING=ON \
        -DFW_SIGN_PKCS12="$work/present.p12"; then
    kept=$work/release/signing/password
    [ "$(cat "$kept" 2>/dev/null)" = secret ] || { echo "the password was not kept"; status=1; }
    [ "$(stat -c %a "$kept" 2>/dev/null)" = 600 ] || { echo "the kept password is readable by others"; status=1; }
    grep -q -- "--password-file=$kept" "$work/release/signing/sign-file.sh" ||
        { echo "the signing step is not given the kept password"; status=1; }
    grep -q secret "$work/release/CMakeCache.txt" && { echo "the password is in the cache"; status=1; }
else
    echo "a release configuration with a certificate and a password failed"
    cat "$work/release.log"
    status=1
fi
if ! configure "" "$work/unsigned"; then
    echo "an unsigned configuration failed"
    status=1
fi
[ $status -eq 0 ] && echo "signing: an unsigned build says so; a bad configuration fails"
exit $status
