#!/bin/bash
# service.exe under Wine's real service control manager, as an administrator uses it:
# command-line commands and their exit codes, broken configurations, the service
# process starting and stopping the demo program, the build-tree rule, and the
# controller dialog in English and German driven by guidriver.
# Every service this run installs has a name of its own and is removed at the end.
# Usage: service_test.sh DIR_OF_service.exe_servicedemo.exe_svctimer.exe_guidriver.exe
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"

tag="ArvexSvcTest$$"
. "$(dirname "$0")/service_lib.sh"

bb_on_exit cleanup_services

# ---------------------------------------------------------------- configuration
# Broken configurations: the error box, then exit code 100. The box is answered by
# guidriver; the program is started through the launcher to know its process.
cfgdir="$BB_TMP/cfg"
mkdir -p "$cfgdir"
cp "$BB_BIN/service.exe" "$cfgdir/"
wrong="Service.cfg not found or wrong"
long=$(printf 'x%.0s' $(seq 300))

config_case() {
    local what=$1 text=$2
    shift 2
    bb_start --plain "$cfgdir/service.exe" "$@"
    local shown
    shown=$(bb_drive msgbox --pid "$BB_WINPID" --title "Arvex Service Controller" --answer ok | tr -d '\r')
    bb_assert_eq "$text" "$shown" "message of $what"
    bb_expect_exit 100
    pass
}

# The box names what is wrong: the first error of the check, with its line.
detail() { printf '%s\n\n%s' "$wrong" "$1"; }
arvexline='Line 5: AppWinClass must contain "Arvex" (case matters) while StopMethod is window'
rm -f "$cfgdir/service.cfg"
config_case "no service.cfg" "$(detail 'The file cannot be read (is it missing?)')" /install
write_cfg "$cfgdir/service.cfg" "$tag" AppRegKey=
config_case "a key missing" "$(detail 'AppRegKey is missing')" /install
write_cfg "$cfgdir/service.cfg" "$tag" AppHelp=
config_case "AppHelp missing" "$(detail 'AppHelp is missing')" /uninstall
config_case "German" "$(printf 'Service.cfg nicht gefunden oder fehlerhaft\n\nAppHelp fehlt')" /LANG:GER /install
write_cfg "$cfgdir/service.cfg" "$tag" AppWinClass=ServiceDemoWindow
config_case "class without Arvex" "$(detail "$arvexline")" /start
write_cfg "$cfgdir/service.cfg" "$tag" "AppWinClass=arvex application"
config_case "class with arvex in lower case" "$(detail "$arvexline")" /stop
config_case "/? with a wrong configuration" "$(detail "$arvexline")" /?
write_cfg "$cfgdir/service.cfg" "$tag" "AppExe=$long.exe"
config_case "AppExe too long" "$(detail 'Line 2: The value of AppExe is longer than 259 characters.')" /install
write_cfg "$cfgdir/service.cfg" "$tag" "AppWinClass=Arvex$long"
config_case "AppWinClass too long" "$(detail 'Line 5: The value of AppWinClass is longer than 259 characters.')" /install
# A line without "=" is refused with its line, and the further errors are counted.
printf 'AppName=%s\r\nAppExe=servicedemo.exe\r\nthis line has no equals sign\r\nAppHelp=x|1\r\n' "$tag" >"$cfgdir/service.cfg"
config_case "a line without =" \
    "$(detail "$(printf 'Line 3: no "=" in "this line has no equals sign": every line is key=value\nMore errors: 2 (service /check lists them all).')")" /install
# CFG naming a missing file falls back to service.cfg, here a wrong one.
write_cfg "$cfgdir/other.cfg" "$tag"
write_cfg "$cfgdir/service.cfg" "$tag" AppName=
config_case "CFG naming a missing file" "$(detail 'AppName is missing')" "/CFG:$(bb_winpath "$cfgdir/missing.cfg")" /uninstall

# CFG naming a good file is used; a missing one falls back to a good service.cfg. The
# uninstall of a service that does not exist fails with 3, and no box blocks.
expect_rc 3 "CFG naming a good file" "$cfgdir" "/CFG:$(bb_winpath "$cfgdir/other.cfg")" /uninstall
write_cfg "$cfgdir/service.cfg" "$tag"
expect_rc 3 "CFG naming a missing file, good service.cfg" "$cfgdir" "/CFG:missing.cfg" /uninstall

# From a drive's root folder, as from a CD or a stick: the program's own folder is the
# root, not the drive's current folder, so service.cfg beside it is found.
letter=
for l in r s t u v w; do
    link="$WINEPREFIX/dosdevices/$l:"
    [ -L "$link" ] && [ ! -e "$link" ] && rm -f "$link"
    [ -e "$link" ] || { letter=$l; break; }
done
[ -n "$letter" ] || bb_fail "no free drive letter in $WINEPREFIX/dosdevices"
mkdir -p "$BB_TMP/drive/sub"
cp "$cfgdir/service.exe" "$cfgdir/service.cfg" "$BB_TMP/drive/"
ln -s "$BB_TMP/drive" "$WINEPREFIX/dosdevices/$letter:"
rc=0
# Started from another folder of that drive, which becomes the drive's current folder.
quiet timeout 60 wine cmd /c "cd /d $letter:\\sub && $letter:\\service.exe /uninstall" || rc=$?
rm -f "$WINEPREFIX/dosdevices/$letter:"
bb_assert_eq 3 "$rc" "exit code of /uninstall from a drive's root folder"
pass

for option in /? -HELP; do
    bb_start --plain "$cfgdir/service.exe" "$option"
    shown=$(bb_drive msgbox --pid "$BB_WINPID" --title "Arvex Service Controller" --answer ok | tr -d '\r')
    bb_assert_eq "$(printf 'Syntax:\n\nservice /config\n\nservice /start\nservice /stop\nservice /install\nservice /uninstall')" \
        "$shown" "syntax box for $option"
    bb_expect_exit 1
    pass
done

# ---------------------------------------------------------------- the service's life
# A folder with blanks, as under "Program Files": the quoted path must hold.
site="$BB_TMP/Program Files/Arvex Demo"
name="$tag"
make_site "$site" "$name"
winsite=$(bb_winpath "$site")

expect_rc 5 "a start by hand, not installed" "$site"
installed+=("$name")
expect_rc 0 "/install" "$site" /install
bb_assert_eq "REG_SZ \"$winsite\\service.exe\"" "$(regvalue "$name" ImagePath)" "registered path"
bb_assert_eq "REG_DWORD 0x2" "$(regvalue "$name" Start)" "start type"
bb_assert_eq "REG_DWORD 0x110" "$(regvalue "$name" Type)" "service type"
bb_assert_eq "REG_DWORD 0x1" "$(regvalue "$name" ErrorControl)" "error control"
bb_assert_eq "REG_SZ $name" "$(regvalue "$name" DisplayName)" "display name"
bb_assert_eq 1 "$(state "$name")" "state after install"
pass
expect_rc 2 "a second /install" "$site" /install
expect_rc 4 "a start by hand, installed" "$site"

# The demo lingers after WM_QUIT, so a premature "stopped" would show.
echo 1500 >"$site/servicedemo.linger"
timed "$name" 4 "$site" /start
bb_assert_eq 0 "$cmdexit" "exit code of /start"
wait_demo_started "$site"
bb_assert_eq "/service" "$(demo_field "$site" args)" "the demo's arguments"
bb_assert_eq "$winsite" "$(demo_field "$site" cwd)" "the demo's working directory"
quiet wine sc query "$name"
bb_assert_contains "$(tr -d '\r' <"$BB_TMP/out")" "RUNNING" "sc query"
pass
expect_rc 6 "/start while running" "$site" /start

timed "$name" 1 "$site" /stop
bb_assert_eq 0 "$cmdexit" "exit code of /stop"
bb_assert_contains ",$seen," ",3," "stop pending before stopped"
grep -q '^quit ' "$site/servicedemo.log" || bb_fail "the demo's message loop did not get WM_QUIT"
ended=$(sed -n 's/^ended tick=//p' "$site/servicedemo.log" | tr -d '\r')
[ -n "$ended" ] || bb_fail "the service reported stopped before the demo ended"
[ "$ended" -le "$tick" ] || bb_fail "stopped seen at $tick, the demo ended at $ended"
pass
expect_rc 7 "/stop while stopped" "$site" /stop

# A program that ends by itself stops the service.
rm -f "$site/servicedemo.log" "$site/servicedemo.linger"
timed "$name" 4 "$site" /start
wait_demo_started "$site"
quiet wine taskkill /f /pid "$(demo_field "$site" pid)"
wait_state "$name" 1
pass

# A stop right after the start, before the program has opened its window, is kept and
# delivered once the window exists.
rm -f "$site/servicedemo.log"
echo 4000 >"$site/servicedemo.startdelay"
expect_rc 0 "/start of a slow program" "$site" /start
wait_demo_started "$site"
expect_rc 0 "/stop before the window exists" "$site" /stop
wait_state "$name" 1
grep -q '^quit ' "$site/servicedemo.log" || bb_fail "the early stop did not reach the program"
rm -f "$site/servicedemo.startdelay"
pass

# A program that cannot be started: the service starts, stops again at once, and its
# process ends.
mv "$site/servicedemo.exe" "$site/servicedemo.off"
rm -f "$site/servicedemo.log"
before=$(BB_DRIVER_DESKTOP= bb_try list-processes --exe service.exe | sort)
expect_rc 0 "/start without the program" "$site" /start
wait_state "$name" 1
# A loaded machine ends a process slowly: up to 30 s.
for ((t = 0; t < 300; t++)); do
    [ "$(BB_DRIVER_DESKTOP= bb_try list-processes --exe service.exe | sort)" = "$before" ] && break
    sleep 0.1
done
[ "$(BB_DRIVER_DESKTOP= bb_try list-processes --exe service.exe | sort)" = "$before" ] ||
    bb_fail "the service process did not end"
[ ! -e "$site/servicedemo.log" ] || bb_fail "a demo started"
mv "$site/servicedemo.off" "$site/servicedemo.exe"
pass

expect_rc 0 "/uninstall" "$site" /uninstall
bb_reg_has_key "HKLM\\System\\CurrentControlSet\\Services\\$name" && bb_fail "the service key is still there"
bb_assert_eq 0 "$(state "$name")" "state after uninstall"
expect_rc 3 "a second /uninstall" "$site" /uninstall
expect_rc 5 "a start by hand after uninstall" "$site"

# ---------------------------------------------------------------- build trees
# From a Release or Debug folder beside a main.cpp, the demo runs in the folder above;
# the configuration is read there too (the frame's rule). Without main.cpp nothing moves.
build_case() {
    local out=$1 main=$2 expect=$3 tree=$BB_TMP/tree-$1-$2
    local bin=$tree/Src/$out cfgat=$tree/Src
    [ "$main" = yes ] || cfgat=$bin
    mkdir -p "$bin"
    cp "$BB_BIN/service.exe" "$BB_BIN/servicedemo.exe" "$bin/"
    [ "$main" = yes ] && : >"$tree/Src/main.cpp"
    local svcname="$tag$out$main"
    write_cfg "$cfgat/service.cfg" "$svcname"
    installed+=("$svcname")
    expect_rc 0 "/install from $out" "$bin" /install
    bb_assert_eq "REG_SZ \"$(bb_winpath "$bin")\\service.exe\"" "$(regvalue "$svcname" ImagePath)" "path from $out"
    timed "$svcname" 4 "$bin" /start
    wait_demo_started "$bin"
    bb_assert_eq "/service" "$(demo_field "$bin" args)" "arguments from $out"
    bb_assert_eq "$(bb_winpath "$tree/$expect")" "$(demo_field "$bin" cwd)" "working directory from $out ($main main.cpp)"
    timed "$svcname" 1 "$bin" /stop
    expect_rc 0 "/uninstall from $out" "$bin" /uninstall
}
build_case Release yes Src
build_case Debug yes Src
build_case Release no Src/Release

# ---------------------------------------------------------------- controller dialog
gui="$BB_TMP/gui"
guiname="${tag}Gui"
make_site "$gui" "$guiname"
# Some settings beyond the five keys, which the dialog shows read only.
write_cfg "$gui/service.cfg" "$guiname" StartType=manual StdoutLog=demo-output.log 'Environment=SVCDEMO_X=1|SVCDEMO_Y=2'
# settings LABEL|VALUE x6: the settings part of the dialog.
settings() {
    local i=0 pair
    for pair in "$@"; do
        bb_drive text "${dlg[@]}" --id $((1110 + i)) --expect "${pair%%|*}" >/dev/null
        bb_drive text "${dlg[@]}" --id $((1120 + i)) --expect "${pair#*|}" >/dev/null
        i=$((i + 1))
    done
}
installed+=("$guiname")
regkeys+=("$guiname")
dlg=(--class "#32770" --title "Arvex Service Controller")

# buttons INSTALL UNINSTALL START STOP: the enabled state (1/0) the dialog must show.
buttons() {
    bb_drive state "${dlg[@]}" --id 1100 --expect "enabled=$1" state --id 1101 --expect "enabled=$2" \
        state --id 1102 --expect "enabled=$3" state --id 1103 --expect "enabled=$4" >/dev/null
}
status() { bb_drive text "${dlg[@]}" --id 1104 --expect "$1" >/dev/null; }
result() { bb_drive text "${dlg[@]}" --id 1105 --expect "$1" >/dev/null; }
click() { bb_drive click "${dlg[@]}" --id "$1" >/dev/null; }
caption() { bb_drive text "${dlg[@]}" --id "$1" --expect "$2" >/dev/null; }
notice() { bb_drive text --title "Arvex Service Controller" --id 1001 --expect-has "$1" >/dev/null; }

# English, the notice in front; every state of a service's life with its buttons.
bb_start "$gui/service.exe" /config
bb_drive wait-window "${dlg[@]}" >/dev/null
notice "This tool can be used to install $guiname as a system"
notice "who need to run $guiname"
bb_drive text --title "Arvex Service Controller" --id 1002 --expect "Do not show this window again" >/dev/null
status "Service not installed"
buttons 1 0 0 0
for c in "1100 Install" "1101 Uninstall" "1102 Start" "1103 Stop" "2 Done" "9 Help"; do
    caption "${c%% *}" "${c#* }"
done
caption 1106 "Settings (service.cfg)"
settings "Stop by:|quit message to the window" "Arguments:|/service" "Start type:|Manual" "Log on as:|Local System" \
    "Output log:|demo-output.log (up to 10240 KB)" "Environment:|SVCDEMO_X=1, SVCDEMO_Y=2"
bb_screenshot service-english-notice
bb_drive close --title "Arvex Service Controller" --id 1001 >/dev/null
bb_screenshot service-english-not-installed
pass

# Help opens the language's help file; the sample ships none, which Wine's viewer says.
help_names() {
    bb_drive key "${dlg[@]}" --id 9 --vk SPACE >/dev/null
    bb_drive msgbox --exe winhlp32.exe --parent-pid "$BB_WINPID" --answer no \
        --expect-text "Cannot find '$1'. Do you want to find this file yourself?" >/dev/null
    bb_drive wait-gone --exe winhlp32.exe --parent-pid "$BB_WINPID" >/dev/null
    pass
}
help_names servicedemoenglish.hlp

click 1100
result "Service installed sucessfully"
status "Service installed, stopped"
buttons 0 1 1 0
# Long enough a stop-pending for the status line and the buttons to be read.
echo 6000 >"$gui/servicedemo.linger"
click 1102
result "Service started sucessfully"
status "Service installed, running"
buttons 0 0 0 1
bb_screenshot service-english-running
click 1103
result "Service stopped sucessfully"
status "Service installed, stop pending"
buttons 0 0 0 1
status "Service installed, stopped"
buttons 0 1 1 0
click 1101
result "Service uninstalled sucessfully"
status "Service not installed"
buttons 1 0 0 0
pass

# The status line follows changes made elsewhere; a failed start says so.
quiet wine sc create "$guiname" binPath= 'C:\no\such\program.exe'
status "Service installed, stopped"
buttons 0 1 1 0
click 1102
result "Service cannot be started"
click 1101
result "Service uninstalled sucessfully"
status "Service not installed"
click 2
bb_expect_exit 0
pass

# German: the captions that change, the notice switched off for next time, Escape ends.
bb_start "$gui/service.exe" /config /LANG:GER
bb_drive wait-window "${dlg[@]}" >/dev/null
notice "Mit diesem Tool kann $guiname als Service am System"
bb_drive text --title "Arvex Service Controller" --id 1002 --expect "Dieses Fenster nicht mehr anzeigen" >/dev/null
for c in "1100 Installieren" "1101 Deinstallieren" "1102 Starten" "1103 Stoppen" "2 Fertig" "9 Help"; do
    caption "${c%% *}" "${c#* }"
done
bb_drive text "${dlg[@]}" --ctl-class Button --ctl-text Status >/dev/null
caption 1106 "Einstellungen (service.cfg)"
settings "Beenden durch:|Beenden-Nachricht an das Fenster" "Argumente:|/service" "Starttyp:|Manuell" \
    "Anmelden als:|Lokales System" "Ausgabeprotokoll:|demo-output.log (bis 10240 KB)" \
    "Umgebung:|SVCDEMO_X=1, SVCDEMO_Y=2"
status "Service nicht installiert"
help_names servicedemogerman.hlp
bb_screenshot service-german-notice
bb_drive click --title "Arvex Service Controller" --id 1002 >/dev/null
bb_drive close --title "Arvex Service Controller" --id 1001 >/dev/null
click 1100
result "Service wurde erfolgreich installiert"
bb_screenshot service-german-installed
status "Service installiert, gestoppt"
rm -f "$gui/servicedemo.linger"
click 1102
result "Service wurde erfolgreich gestartet"
status "Service installiert, gestartet"
buttons 0 0 0 1
bb_screenshot service-german-running
click 1103
result "Service wurde erfolgreich gestoppt"
status "Service installiert, gestoppt"
click 1101
result "Service wurde erfolgreich deinstalliert"
status "Service nicht installiert"
bb_drive key "${dlg[@]}" --vk ESCAPE >/dev/null
bb_expect_exit 0
dontshow=$(bb_reg_value "HKCU\\Software\\Arvex\\$guiname" DontShowAgainSrvCtrl || true)
# A 32-bit 1, whichever type the notice writes it with.
case "$dontshow" in
"REG_DWORD 0x1" | "REG_BINARY 01000000") ;;
*) bb_fail "do-not-show-again value: $dontshow" ;;
esac
pass

# Switched off, the notice stays away; the close box ends the dialog.
bb_start "$gui/service.exe" /GUI
bb_drive wait-window "${dlg[@]}" >/dev/null
status "Service not installed"
bb_try wait-window --title "Arvex Service Controller" --id 1001 --timeout 1000 >/dev/null 2>&1 &&
    bb_fail "the notice came back"
bb_drive close "${dlg[@]}" >/dev/null
bb_expect_exit 0
pass

echo "$passed passed, 0 failed"
