#!/bin/bash
# The quiet installation under Wine of the benchmark payload (tests/bench/payload.py:
# about 2,300 real files, 165 MB) against NSIS installers built by makensis from the same
# files (zlib and LZMA, run with /S), fresh and as an update over an installed earlier
# version (every file replaced); interleaved rounds, medians and spread, shipped sizes.
# Everything lives below BENCH_WINE (its own Wine prefix); nothing else is touched.
#
# Usage: tests/bench/install_bench.sh
#   RUNS      rounds (default 5)
#   CORES     "all" (default) or a number: every run is bound to that many cores
#   METHODS   the packager's methods for our setup.fil (default "deflate"; e.g. "deflate zstd")
#   BUILD_DIR the tree with win/ (setup.exe and its libraries; default build)
#   BENCH_DIR the native Release tree for the packager (default build/bench)
#   BENCH_PAYLOAD where the payload's list of files is kept (default build/bench-data)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
BUILD_DIR=${BUILD_DIR:-build}
BENCH_DIR=${BENCH_DIR:-build/bench}
BENCH_WINE=${BENCH_WINE:-$BUILD_DIR/bench-wine}
RUNS=${RUNS:-5}
CORES=${CORES:-all}
METHODS=${METHODS:-deflate}
win=$root/$BUILD_DIR/win/bin
[ -f "$win/setup.exe" ] || { echo "no $win/setup.exe: build the Windows tree first (build.sh)" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis missing: tools/setup-machine.sh installs nsis" >&2; exit 1; }
if [ ! -f "$BENCH_DIR/build.ninja" ]; then
    cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVEX_SANITIZE=OFF \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$BENCH_DIR" --target packager >/dev/null
packager=$root/$BENCH_DIR/bin/packager

mkdir -p "$BENCH_WINE"
data=$(cd "$BENCH_WINE" && pwd)
payload=$data/payload
# One choice of files for every benchmark of this tree.
list=$root/${BENCH_PAYLOAD:-build/bench-data}/payload.list
mkdir -p "$(dirname "$list")"
/usr/bin/python3 tests/bench/payload.py "$list" "$payload"
nfiles=$(wc -l <"$list")

# The Wine session of the tests, on a prefix of the benchmark's own.
ln -sfn "$root/$BUILD_DIR/win" "$data/win"
. tools/wine-env.sh "$data"
trap 'wine_stop' EXIT
wine_start
drive=$WINEPREFIX/drive_c
pin=""
[ "$CORES" = all ] || pin="taskset -c 0-$((CORES - 1))"

# Our setup folders: version 1.0 and 2.0 of the same files, for each method.
KEY=ArvexBenchPayload
UNKEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$KEY"
make_ours() {  # make_ours METHOD VERSION FOLDER
    local method=$1 version=$2 folder=$3
    mkdir -p "$folder"
    # Shipped without its symbols, as a maker ships it.
    i686-w64-mingw32-strip -o "$folder/setup.exe" "$win/setup.exe"
    cp "$win"/setup{english,german,french,hungarian}.dll "$folder/"
    cat >"$folder/setup.cfg.new" <<CFG
AppName=Bench Payload
AppVersion=$version
IniKey=$KEY
InstallPath=Bench\\\\Payload
StartmenuName=Bench Payload
Publisher=Arvex
CopyToDest=setup.exe|setupenglish.dll|setupgerman.dll|setupfrench.dll|setuphungarian.dll
CFG
    if cmp -s "$folder/setup.cfg.new" "$folder/setup.cfg"; then
        rm "$folder/setup.cfg.new"
    else
        mv "$folder/setup.cfg.new" "$folder/setup.cfg"
    fi
    local how=()
    [ "$method" = deflate ] || how=(--method "$method")
    # Packed again only when the payload or the setup.cfg changed (zstd's top level takes a minute).
    if [ ! -f "$folder/setup.fil" ] || [ ! "$folder/setup.fil" -nt "$list" ] || [ "$folder/setup.cfg" -nt "$folder/setup.fil" ]; then
        "$packager" "${how[@]}" --product "$payload" "$folder" >/dev/null
    fi
}
# NSIS installers of the same files; an uninstaller and an uninstall entry as ours writes.
make_nsis() {  # make_nsis COMPRESSOR OUTFILE
    local nsi=${2%.exe}.nsi
    cat >"$nsi" <<NSI
Unicode true
Name "Bench Payload"
OutFile "$2"
SetCompressor $1
RequestExecutionLevel admin
InstallDir "C:\\bench\\nsis"
Section
SetOutPath "\$INSTDIR"
File /r "$payload/*"
WriteUninstaller "\$INSTDIR\\uninstall.exe"
WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ArvexBenchNsis" "DisplayName" "Bench Payload"
WriteRegStr HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ArvexBenchNsis" "UninstallString" "\$INSTDIR\\uninstall.exe"
SectionEnd
Section "Uninstall"
RMDir /r "\$INSTDIR"
DeleteRegKey HKLM "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ArvexBenchNsis"
SectionEnd
NSI
    [ "$2" -nt "$list" ] || makensis -V1 "$nsi" >/dev/null
    rm -f "$nsi"
}
mkdir -p "$drive/bench"
for m in $METHODS; do
    for v in 1.0 2.0; do
        make_ours "$m" "$v" "$drive/bench/ours-${m%%:*}-$v"
    done
done
make_nsis zlib "$drive/bench/nsis-zlib.exe"
make_nsis lzma "$drive/bench/nsis-lzma.exe"
make_nsis "/SOLID lzma" "$drive/bench/nsis-solid.exe"

w() { echo "cd '$drive/bench' && $pin wine $*"; }
clean_ours="rm -rf '$drive/bench/dest-ours'; wine reg delete '$UNKEY' /f >/dev/null 2>&1; true"
clean_nsis="rm -rf '$drive/bench/dest-nsis'; true"
ours_run() {  # ours_run FOLDER
    w "'$1/setup.exe' /QUIET '/DIR:C:\\bench\\dest-ours' /STARTMENU:NONE /DESKTOP:NO '/LOGFILE:C:\\bench\\ours.log'"
}
nsis_run() { w "'$drive/bench/$1' /S '/D=C:\\bench\\dest-nsis'"; }
size() { stat -c %s "$1"; }

# Each installation once, checked against the payload, before anything is timed.
for m in $METHODS; do
    bash -c "$clean_ours"
    bash -c "$(ours_run "$drive/bench/ours-${m%%:*}-1.0")" || { echo "ours ($m) failed: $(tail -3 "$drive/bench/ours.log")" >&2; exit 1; }
    diff -r "$payload" "$drive/bench/dest-ours" | grep -v '^Only in .*dest-ours: ' | head -5 | grep . &&
        { echo "ours ($m): the installed files differ from the payload" >&2; exit 1; }
done
for n in zlib lzma solid; do
    bash -c "$clean_nsis"
    bash -c "$(nsis_run nsis-$n.exe)"
    diff -r "$payload" "$drive/bench/dest-nsis" | grep -v '^Only in .*dest-nsis: ' | head -5 | grep . &&
        { echo "NSIS $n: the installed files differ from the payload" >&2; exit 1; }
done

lineup=$data/contenders.json
contenders() {  # contenders fresh|update
    local kind=$1 first=1 m folder
    echo "["
    for m in $METHODS; do
        folder=$drive/bench/ours-${m%%:*}
        [ $first = 1 ] || echo ","
        first=0
        if [ "$kind" = fresh ]; then
            prep=$clean_ours
        else
            prep="$clean_ours; $(ours_run "$folder-1.0") >/dev/null"
        fi
        jq_escape "ours $m" "$prep" "$(ours_run "$folder-2.0")" "$(cat "$folder-2.0"/* | wc -c)"
    done
    for n in zlib lzma solid; do
        if [ "$kind" = fresh ]; then
            prep=$clean_nsis
        else
            prep="$clean_nsis; $(nsis_run nsis-$n.exe)"
        fi
        echo ","
        jq_escape "NSIS $n" "$prep" "$(nsis_run nsis-$n.exe)" "$(size "$drive/bench/nsis-$n.exe")"
    done
    echo "]"
}
jq_escape() {
    /usr/bin/python3 -c 'import json,sys; print(json.dumps({"name": sys.argv[1], "prepare": sys.argv[2], "run": sys.argv[3], "size": int(sys.argv[4])}))' "$@"
}
echo "payload: $nfiles files, $(du -sb "$payload" | cut -f1) bytes; cores: $CORES of $(nproc); our shipped bytes: setup.fil, setup.cfg, setup.exe and its four language libraries"
contenders fresh >"$lineup"
/usr/bin/python3 tests/bench/benchrun.py "$lineup" "$RUNS" "Fresh installation under Wine, $CORES cores"
contenders update >"$lineup"
/usr/bin/python3 tests/bench/benchrun.py "$lineup" "$RUNS" "Update over an installed earlier version, $CORES cores"
bash -c "$clean_ours; $clean_nsis"
