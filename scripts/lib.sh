# Shared by scripts/test and scripts/run: installs what is missing, by Debian package name.
FW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fw_need_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q >/dev/null || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        "${missing[@]}" >/dev/null || return 1
}

# The packages every build of the agent needs.
FW_PACKAGES=(cmake make g++ googletest libgtest-dev libgmock-dev
             g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
             mingw-w64-x86-64-dev wine64 wine xvfb xauth nsis
             fonts-wine          # Wine's own fonts: Tahoma for dialogs, Marlett for caption buttons
             wixl                # the Windows Installer package prg517u.msi
             osslsigncode openssl  # Authenticode signing, and the tests' throw-away certificate
             fonts-wqy-microhei  # Japanese and Chinese glyphs for the dialogs under Wine
             libbenchmark-dev    # Google Benchmark for bench/
             libxml2-utils)      # xmllint: the administrative template's files are well-formed
# Pictures of the screen: the demo's steps when it runs without a display, and scripts/pictures.
FW_PICTURE_PACKAGES=(imagemagick xdotool)
# The fuzz targets: clang and its libFuzzer and sanitizer runtimes.
FW_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Starts a private Xvfb when there is no display; FW_XVFB_PID is set when one was started. Wine's
# desktop (cmake/wine-run.sh, 1280x800 unless FW_WINE_DESKTOP says otherwise) fits on its screen.
fw_start_display() {
    FW_XVFB_PID=
    [ -n "${DISPLAY:-}" ] && return 0
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fifo" 2>/dev/null &
    FW_XVFB_PID=$!
    local number=
    read -r -t 20 number <"$fifo"
    rm -f "$fifo"
    [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$number"
}

fw_stop_display() {
    [ -n "${FW_XVFB_PID:-}" ] && kill "$FW_XVFB_PID" 2>/dev/null
    FW_XVFB_PID=
}
