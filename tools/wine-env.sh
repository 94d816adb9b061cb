# Sourced by the build and test scripts: a 32-bit Wine prefix inside the build tree,
# a persistent wine server and an Xvfb display, and their orderly shutdown.
# Usage: . tools/wine-env.sh BUILD_DIR; wine_start; ...; wine_stop

WINE_BUILD_DIR=$(cd "${1:?build dir}" && pwd)
export WINEPREFIX="$WINE_BUILD_DIR/wineprefix"
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko installer dialogs; links the tests make stay out of the host's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINE_XVFB_PID=
WINE_HOLD_PID=

wine_pick_display() {
    local n
    for n in $(seq 91 140); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            echo "$n"
            return 0
        fi
    done
    return 1
}

wine_start() {
    local n
    n=$(wine_pick_display) || { echo "no free X display" >&2; return 1; }
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    WINE_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "creating Wine prefix $WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
    fi
    wine_own_profile || return 1
    # This Wine does not look for its own fonts where Debian puts them; window frames
    # need Marlett for their caption buttons.
    if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
        cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    # Everything Wine starts in the background inherits these descriptors: keep them
    # away from the caller's pipes, or a piped test run never ends.
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    # A prefix that Wine has just updated for a newer version may have its links back.
    wine_own_profile || return 1
    # Wine's desktop process ends when the desktop's last program has gone, and the next
    # program starts it again with that program's descriptors: a test's pipe would stay
    # open until the desktop is idle. The GUI driver holds the desktop for the session.
    local driver="$WINE_BUILD_DIR/win/bin/guidriver.exe" ready="$WINE_BUILD_DIR/wine-hold.ready"
    if [ -f "$driver" ]; then
        rm -f "$ready"
        wine "$driver" hold --info "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
        WINE_HOLD_PID=$!
        for _ in $(seq 1 100); do
            [ -s "$ready" ] && break
            sleep 0.1
        done
        [ -s "$ready" ] || echo "the desktop holder did not start" >&2
    fi
}

# Wine links the profile folders (Desktop, Documents, Downloads, ...) to the Linux home:
# a shortcut a test makes would land there, and a tree deletion that went wrong would
# reach it. Every link below the prefix's users folder that leads outside the prefix
# becomes an empty real folder (the link itself is removed, never what it points to).
wine_own_profile() {
    local users="$WINEPREFIX/drive_c/users" prefix link target
    [ -d "$users" ] || return 0
    prefix=$(realpath "$WINEPREFIX")
    while IFS= read -r -d '' link; do
        target=$(realpath -m "$link")
        case "$target/" in
        "$prefix"/*) continue ;;
        esac
        rm -f -- "$link" && mkdir -p -- "$link" ||
            { echo "cannot replace the link $link (to $target) by a folder" >&2; return 1; }
    done < <(find "$users" -type l -print0)
}

wine_stop() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    if [ -n "$WINE_HOLD_PID" ]; then
        wait "$WINE_HOLD_PID" 2>/dev/null || true
        WINE_HOLD_PID=
    fi
    if [ -n "$WINE_XVFB_PID" ]; then
        kill "$WINE_XVFB_PID" 2>/dev/null || true
        wait "$WINE_XVFB_PID" 2>/dev/null || true
        WINE_XVFB_PID=
    fi
}
