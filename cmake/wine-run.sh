#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix:
#   wine-run.sh PREFIX PROGRAM [ARGS...]
# The prefix is created on first use (no Mono or Gecko installers), with Wine's crash debugger
# switched off. Without a display, a private Xvfb serves this one run. Debug output of Wine stays
# off unless WINEDEBUG is set.
#
# Every program of the prefix runs inside Wine's own desktop with its shell, as on a user's
# screen: one desktop window with a task bar, a Start button and a notification area, where
# windows get frames, captions and task-bar buttons. FW_WINE_DESKTOP is that desktop's size
# (default 1280x800); FW_WINE_DESKTOP=0 runs the programs as bare X windows instead (without a
# window manager, each hiding of a window then waits about two seconds for one).
set -u
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
command -v wine >/dev/null || { echo "wine-run: wine is not installed" >&2; exit 127; }
desktop=${FW_WINE_DESKTOP:-1280x800}
case "$desktop" in
0 | [1-9]*x[1-9]*) ;;
*) echo "wine-run: FW_WINE_DESKTOP is a size such as 1280x800, or 0" >&2; exit 2 ;;
esac

# No display: a private Xvfb for this run, stopped (with this prefix's Wine) afterwards.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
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
fi

mkdir -p "$(dirname "$prefix")"
(
    flock 9
    made=
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        rm -f "$prefix/.fw-desktop" "$prefix/.fw-crash-debugger-off"
        made=1
    fi
    # Wine's own fonts (Debian's fonts-wine: Tahoma for dialogs and captions, Marlett for the
    # caption buttons) lie in a folder where this Wine does not look for them. Linked into the
    # prefix's font folder they are found; without them the caption buttons show as "0 1 r".
    fonts="$prefix/drive_c/windows/Fonts"
    if [ ! -e "$fonts/marlett.ttf" ]; then
        marlett=$(dpkg -L fonts-wine 2>/dev/null | grep -m1 '/marlett\.ttf$')
        [ -n "$marlett" ] && mkdir -p "$fonts" && ln -sf "${marlett%/*}"/* "$fonts"/
    fi
    # The desktop is a setting of the prefix's user. The file beside it remembers what was set,
    # so that a run changes the registry only when the wish changed.
    if [ "$(cat "$prefix/.fw-desktop" 2>/dev/null)" != "$desktop" ]; then
        if [ "$desktop" = 0 ]; then
            wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
            true
        else
            wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d "$desktop" /f \
                >/dev/null 2>&1 &&
                wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
        fi && echo "$desktop" >"$prefix/.fw-desktop"
    fi
    # A program that crashes ends, instead of being held by Wine's debugger with its windows
    # still up and a "Program Error" box: a test sees a crash as a crash. Once per prefix.
    if [ ! -f "$prefix/.fw-crash-debugger-off" ]; then
        key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
        wine reg add "$key" /v Debugger /d false /f >/dev/null 2>&1 &&
            wine reg add "$key" /v Auto /d 1 /f >/dev/null 2>&1 &&
            touch "$prefix/.fw-crash-debugger-off"
    fi
    # Dialogs that ask for the Japanese and Chinese system fonts by name (the setup's pages in
    # those languages) get the CJK font of Debian's fonts-wqy-microhei; without a font of that
    # name Wine draws boxes instead of the characters. Once per prefix.
    if [ ! -f "$prefix/.fw-cjk-fonts" ]; then
        key='HKCU\Software\Wine\Fonts\Replacements'
        for name in 'ＭＳ Ｐゴシック' 'MS PGothic' 'ＭＳ ゴシック' 'MS Gothic' '宋体' 'SimSun'; do
            wine reg add "$key" /v "$name" /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || break
        done && touch "$prefix/.fw-cjk-fonts"
    fi
    # Captions and the dialogs' own font are Tahoma (bold for captions), which has no CJK glyphs:
    # Windows links its system fonts to a CJK font for the characters they lack, and so does the
    # prefix, to the same Debian font. Once per prefix.
    if [ ! -f "$prefix/.fw-cjk-fontlink" ]; then
        key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
        link='wqy-microhei.ttc,WenQuanYi Micro Hei'
        wine reg add "$key" /v Tahoma /t REG_MULTI_SZ /d "$link" /f >/dev/null 2>&1 &&
            wine reg add "$key" /v 'Tahoma Bold' /t REG_MULTI_SZ /d "$link" /f >/dev/null 2>&1 &&
            touch "$prefix/.fw-cjk-fontlink"
    fi
    [ -z "$made" ] || wineserver -w
) 9>"$prefix.lock"

# A drive letter for removable media of the tests: FW_WINE_DRIVES="m:=/some/folder ...". Each
# letter becomes a link in the prefix to a folder that is created if needed.
for mapping in ${FW_WINE_DRIVES:-}; do
    letter=${mapping%%=*}
    folder=${mapping#*=}
    mkdir -p "$folder" && ln -sfn "$folder" "$prefix/dosdevices/$letter"
done

if [ -z "$xvfb_pid" ]; then
    exec wine "$@"
fi
wine "$@"
rc=$?
wineserver -k 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit "$rc"
