#!/bin/bash
# The uninstaller as a user meets it: an installation laid out with its registration in
# the real registry, the command the system's list of programs runs (read from
# "UninstallString"), the relaunch from a private folder in temp, the three pages driven
# by guidriver, then the files, links, keys, hook calls and feedback mails checked.
# Arguments: the folder of the built programs, the recording hook library.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bb_init "$1"
HOOKDLL=${2:?the recording hook library}
HERE=$(cd "$(dirname "$0")" && pwd)

DRIVE_C="$WINEPREFIX/drive_c"
UNKEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
SHELLFOLDERS='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
RUNKEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

wreg() { wine reg "$@" </dev/null >/dev/null 2>&1; }
# regval KEY NAME: the value's data, empty when missing.
regval() {
    wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 \{1,\}REG_[A-Z_]* \{0,\}//p"
}
haskey() { wine reg query "$1" </dev/null >/dev/null 2>&1; }
unixpath() { wine winepath -u "$1" </dev/null 2>/dev/null | tr -d '\r'; }

PROGRAMS=$(regval "$SHELLFOLDERS" Programs)
DESKTOP=$(regval "$SHELLFOLDERS" Desktop)
PROFILE_W=$(wine cmd /c 'echo %USERPROFILE%' </dev/null 2>/dev/null | tr -d '\r')
TEMP_W=$(wine cmd /c 'echo %TEMP%' </dev/null 2>/dev/null | tr -d '\r')
[ -n "$PROGRAMS" ] && [ -n "$DESKTOP" ] && [ -n "$PROFILE_W" ] && [ -n "$TEMP_W" ] ||
    bb_fail "no shell folders in this prefix"
PROGRAMS_U=$(unixpath "$PROGRAMS")
DESKTOP_U=$(unixpath "$DESKTOP")
PROFILE_U=$(unixpath "$PROFILE_W")
TEMP_U=$(unixpath "$TEMP_W")
mkdir -p "$DESKTOP_U" "$PROGRAMS_U" "$TEMP_U"

# A real SMTP server for the feedback mails.
MAILDIR="$BB_TMP/mail"
mkdir -p "$MAILDIR"
/usr/bin/python3 "$HERE/smtpsink.py" "$MAILDIR" 600 </dev/null >"$BB_ARTEFACTS/smtpsink.log" 2>&1 &
SINK_PID=$!
stop_sink() {
    kill "$SINK_PID" 2>/dev/null || true
    wait "$SINK_PID" 2>/dev/null || true
}
bb_on_exit stop_sink
for i in $(seq 100); do [ -s "$MAILDIR/port" ] && break; sleep 0.1; done
[ -s "$MAILDIR/port" ] || bb_fail "the SMTP server gave no port"
PORT=$(tr -d '\n' <"$MAILDIR/port")
# answer BUTTON TEXT [OPTIONS...]: presses BUTTON in the message box, whose text holds TEXT.
answer() {
    local button=$1 has=$2 text
    shift 2
    text=$(bb_drive msgbox --answer "$button" "$@")
    bb_assert_contains "$text" "$has" "message box"
}
mailcount() { find "$MAILDIR" -name 'mail-*.eml' | wc -l; }

# layout KEY APPNAME DIR(windows) [hook]: the product's files, links and registration.
# Sets INST (Unix folder of the installation).
layout() {
    local key=$1 app=$2 dir=$3 hook=${4:-hook}
    INST=$(unixpath "$dir")
    mkdir -p "$INST/bin" "$INST/data"
    cp "$BB_BIN/setup.exe" "$INST/Setup.exe"
    cp "$BB_BIN/setupenglish.dll" "$BB_BIN/setupgerman.dll" "$INST/"
    [ "$hook" = hook ] && cp "$HOOKDLL" "$INST/SETUPHOOK.dll"
    echo program >"$INST/prog.exe"
    echo "read me" >"$INST/bin/readme.txt"
    echo data >"$INST/data/a.dat"
    echo "my own" >"$INST/mine.txt"
    mkdir -p "$PROGRAMS_U/$app"
    echo link >"$PROGRAMS_U/$app/$app.lnk"
    echo url >"$PROGRAMS_U/$app/Web.url"
    echo link >"$DESKTOP_U/$app.lnk"
    local k="$UNKEY\\$key"
    wreg add "$k" /v DisplayName /d "$app" /f
    wreg add "$k" /v AppName /d "$app" /f
    wreg add "$k" /v UninstallPath /d "$dir" /f
    wreg add "$k" /v UninstallString /d "\"$dir\\Setup.exe\" -remove \"$key\"" /f
    wreg add "$k" /v UninstallFiles /d "|Setup.exe|setupenglish.dll||setupgerman.dll|SETUPHOOK.dll|prog.exe||bin\\readme.txt|data\\a.dat|..\\outside.txt|C:\\outside2.txt|" /f
    wreg add "$k" /v UninstallProtect /d "other.dat|README.TXT" /f
    wreg add "$k" /v UninstallStartmenu /d "$PROGRAMS\\$app" /f
    wreg add "$k" /v UninstallStartmenuFiles /d "$app|Web" /f
    wreg add "$k" /v UninstallDesktopFiles /d "$app" /f
    wreg add "$RUNKEY" /v "$key" /d "\"$dir\\prog.exe\"" /f
    echo outside >"$(dirname "$INST")/outside.txt"
    echo outside >"$DRIVE_C/outside2.txt"
}

# Starts the uninstall command exactly as registered. Sets FIRST_WINPID.
start_registered() {
    local key=$1 cmd exe args
    cmd=$(regval "$UNKEY\\$key" UninstallString)
    [ -n "$cmd" ] || bb_fail "no UninstallString for $key"
    exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$cmd")
    args=$(sed -n 's/^"[^"]*" -remove "\([^"]*\)"$/\1/p' <<<"$cmd")
    [ -n "$exe" ] && [ -n "$args" ] || bb_fail "unexpected UninstallString: $cmd"
    touch "$BB_TMP/stamp"
    bb_start "$(unixpath "$exe")" -remove "$args"
    FIRST_WINPID=$BB_WINPID
}

# The copy the first instance started from its own folder below temp.
expect_relaunch() {
    local caption=$1
    answer yes "$2" --pid "$FIRST_WINPID"
    bb_expect_exit 0 60
    bb_drive wait-window --title "$caption" --timeout 30000 >/dev/null
    local copies
    copies=$(find "$TEMP_U" -maxdepth 1 -name 'ArvexUninstall-*' -newer "$BB_TMP/stamp" -type d)
    [ "$(wc -l <<<"$copies")" = 1 ] && [ -n "$copies" ] || bb_fail "expected one private copy folder, got: $copies"
    COPYDIR=$copies
    [ ${#COPYDIR} -ge $((${#TEMP_U} + 1 + 15 + 24)) ] || bb_fail "copy folder name too short: $COPYDIR"
    [ -f "$COPYDIR/Setup.exe" ] || bb_fail "no Setup.exe in $COPYDIR"
    [ -f "$COPYDIR/setupenglish.dll" ] || bb_fail "no language library in $COPYDIR"
    [ ! -e "$TEMP_U/Setup.exe" ] && [ ! -e "$TEMP_U/setup.exe" ] || bb_fail "a copy landed in the shared temp folder"
    COPY_WINPID=$(bb_try list-windows | grep -F "$caption" | sed -n 's/.* pid=\([0-9]*\) .*/\1/p' | head -1)
    [ -n "$COPY_WINPID" ] || bb_fail "no window of the relaunched copy"
}

# mail_with_dialog TITLE BODY: the send dialog sends and is closed.
send_in_dialog() {
    local title=$1 body=${2:-}
    bb_drive wait-window --title "$title" >/dev/null
    [ -n "$body" ] && bb_drive settext --title "$title" --id 1004 --text "$body"
    bb_screenshot "$SCEN-maildialog"
    local before
    before=$(mailcount)
    bb_drive click --title "$title" --id 1009 >/dev/null
    answer ok "Internet connection"
    answer ok "Your mail has been sent"
    for i in $(seq 100); do [ "$(mailcount)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(mailcount)" -gt "$before" ] || bb_fail "no mail arrived"
    bb_drive click --title "$title" --id 2 >/dev/null
    bb_drive wait-gone --title "$title" >/dev/null
}

last_mail() { ls -t "$MAILDIR"/mail-*.eml | head -n 1 || true; }

wait_copy_gone() {
    bb_wait_process_gone "$COPY_WINPID" || bb_fail "the relaunched copy did not end"
}

check_common_removal() {
    local key=$1 app=$2
    for f in prog.exe data/a.dat Setup.exe setupenglish.dll setupgerman.dll; do
        [ ! -e "$INST/$f" ] || bb_fail "$f was not removed"
    done
    [ ! -e "$PROGRAMS_U/$app" ] || bb_fail "Start-menu folder left: $(ls "$PROGRAMS_U/$app")"
    [ ! -e "$DESKTOP_U/$app.lnk" ] || bb_fail "desktop link left"
    [ -f "$(dirname "$INST")/outside.txt" ] || bb_fail "a file outside the installation (..) was deleted"
    [ -f "$DRIVE_C/outside2.txt" ] || bb_fail "a file outside the installation (C:) was deleted"
    haskey "$UNKEY\\$key" && bb_fail "the uninstall key is left"
    [ -z "$(regval "$RUNKEY" "$key")" ] || bb_fail "the autostart value is left"
    true
}

# The relaunched copy's folder is gone, or its remains are scheduled for the next restart.
check_copy_folder() {
    if [ -e "$COPYDIR" ]; then
        local pending win
        win=$(basename "$COPYDIR")
        pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations </dev/null 2>/dev/null | tr -d '\r')
        bb_assert_contains "$pending" "$win" "pending removal of the copy folder"
    fi
}

touch "$BB_TMP/stamp"

# 1. Keep own files; feedback sent from the first page; every hook call recorded.
SCEN=keep
export SETUPHOOK_LOG="$(bb_winpath "$BB_TMP/hook-keep.log")"
layout UnKiv "Un Kiv" 'C:\Program Files\UnKiv1'
wreg add "$UNKEY\\UnKiv" /v Version /d 4.10 /f
wreg add "$UNKEY\\UnKiv" /v UninstallEmail /d "feedback@example.org;127.0.0.1:$PORT" /f
wreg add 'HKCU\Software\Arvex\UnKiv' /v Colour /d blue /f
start_registered UnKiv
expect_relaunch "Un Kiv Uninstall" "remove Un Kiv"
bb_drive state --title "Un Kiv Uninstall" --id 110 --expect "enabled=0" >/dev/null
bb_drive text --title "Un Kiv Uninstall" --id 10782 --expect "Your opinion" >/dev/null
# A multi-line edit reports no change for WM_SETTEXT: one typed key does, as a user's would.
bb_drive settext --title "Un Kiv Uninstall" --id 202 --text "Too slow for me" \
    key --id 202 --vk END state --id 110 --expect "enabled=0" \
    key --id 202 --vk A state --id 110 --expect "enabled=1" >/dev/null
bb_screenshot keep-feedback
bb_drive click --title "Un Kiv Uninstall" --id 110 >/dev/null
send_in_dialog "Feedback on Un Kiv"
mail=$(last_mail)
bb_assert_contains "$(tr -d '\r' <"$mail")" "Subject: Un Kiv V4.10 uninstall" "feedback subject"
bb_assert_contains "$(tr -d '\r' <"$mail")" "Too slow for me" "feedback body"
bb_assert_contains "$(cat "${mail%.eml}.env")" "to=feedback@example.org" "feedback recipient"
bb_drive click --title "Un Kiv Uninstall" --id 10781 >/dev/null
bb_drive text --title "Un Kiv Uninstall" --id 10782 --expect "What to remove" \
    state --id 221 --expect "checked=1" >/dev/null
bb_screenshot keep-options
bb_drive click --title "Un Kiv Uninstall" --id 10781 >/dev/null
bb_drive state --title "Un Kiv Uninstall" --id 2 --expect "enabled=1" --timeout 30000 \
    text --id 10782 --expect "Un Kiv has been removed" \
    state --id 202 --expect "visible=0" >/dev/null
bb_screenshot keep-done
bb_drive click --title "Un Kiv Uninstall" --id 2 >/dev/null
wait_copy_gone
check_common_removal UnKiv "Un Kiv"
[ -f "$INST/bin/readme.txt" ] || bb_fail "the protected file in a subfolder was removed"
[ -f "$INST/mine.txt" ] || bb_fail "the user's own file was removed"
[ "$(regval 'HKCU\Software\Arvex\UnKiv' Colour)" = blue ] || bb_fail "settings removed without remove-all"
[ ! -e "$INST/SETUPHOOK.dll" ] || bb_fail "the hook library was not removed"
check_copy_folder
inst_w='C:\Program Files\UnKiv1'
expected="new 2 0 1 0 0 UnKiv
new 4 11 1 1 1 0
new 5 11 1 1 1 10781
new 4 12 1 1 1 0
new 5 12 1 1 1 10781
new 4 7 1 1 1 0
new 8 0 1 1 0 0
old 2 $inst_w
old 3 NULL
new 9 0 1 1 0 0
new 5 7 1 1 1 0
new 3 0 0 0 0 0"
bb_assert_eq "$expected" "$(tr -d '\r' <"$BB_TMP/hook-keep.log")" "hook calls"
wreg delete 'HKCU\Software\Arvex\UnKiv' /f

# 2. Remove everything of the partner product; feedback offered by the remove-all questions.
SCEN=all
export SETUPHOOK_LOG="$(bb_winpath "$BB_TMP/hook-all.log")"
layout HollowgateMail "Hollowgate Mail" 'C:\Program Files\Hollowgate Mail'
wreg add "$UNKEY\\HollowgateMail" /v UninstallEmail /d "partner@example.org;127.0.0.1:$PORT" /f
DATA_W="$PROFILE_W\\Hollowgate Data"
DATA_U=$(unixpath "$DATA_W")
mkdir -p "$DATA_U/sub"
echo x >"$DATA_U/sub/state.db"
wreg add 'HKCU\Software\Dravo\HollowgateMail' /v ApplicationDataDir /d "$DATA_W" /f
wreg add 'HKCU\Software\Dravo\HollowgateMail\Window' /v Left /d 10 /f
wreg add 'HKLM\Software\Dravo\HollowgateMail' /v Licence /d yes /f
wreg add 'HKCU\Software\Arvex\HollowgateMail' /v Other /d keep /f
start_registered HollowgateMail
expect_relaunch "Hollowgate Mail Uninstall" "remove Hollowgate Mail"
bb_drive click --title "Hollowgate Mail Uninstall" --id 10781 \
    text --title "Hollowgate Mail Uninstall" --id 10782 --expect "What to remove" \
    click --id 222 >/dev/null
bb_screenshot all-options
bb_drive click --title "Hollowgate Mail Uninstall" --id 10781 >/dev/null
answer yes "will be deleted"
answer yes "why you remove Hollowgate Mail"
answer yes "for sending the mail"
send_in_dialog "Feedback on Hollowgate Mail" "Removing all of it"
bb_assert_contains "$(tr -d '\r' <"$(last_mail)")" "Subject: Hollowgate Mail V0.00 uninstall" "partner subject"
bb_drive state --title "Hollowgate Mail Uninstall" --id 2 --expect "enabled=1" --timeout 30000 \
    state --id 202 --expect "visible=1" state --id 201 --expect "visible=0" \
    text --id 202 --expect-has "removed completely" >/dev/null
bb_screenshot all-done
bb_drive click --title "Hollowgate Mail Uninstall" --id 2 >/dev/null
wait_copy_gone
check_common_removal HollowgateMail "Hollowgate Mail"
[ ! -e "$INST" ] || bb_fail "remove-all left the installation folder: $(ls -R "$INST")"
[ ! -e "$DATA_U" ] || bb_fail "remove-all left the application data folder"
haskey 'HKCU\Software\Dravo\HollowgateMail' && bb_fail "the partner's user settings are left"
haskey 'HKLM\Software\Dravo\HollowgateMail' && bb_fail "the partner's machine settings are left"
[ "$(regval 'HKCU\Software\Arvex\HollowgateMail' Other)" = keep ] || bb_fail "the maker's key of that name was touched"
tr -d '\r' <"$BB_TMP/hook-all.log" | grep -q '^new 8 0 1 1 0 1$' || bb_fail "stage 8 without the remove-all choice"
wreg delete 'HKCU\Software\Arvex\HollowgateMail' /f

# 3. Remove-all where the registry names guarded folders: no tree goes. The relaunched
# form is started directly (as the first instance would), with a mail setting that
# fails the test: the feedback button then does nothing at all.
SCEN=guarded
unset SETUPHOOK_LOG
layout Guarded "Guarded" 'C:\Program Files\Guarded' nohook
echo keep >"$PROFILE_U/guard-marker.txt"
wreg add "$UNKEY\\Guarded" /v UninstallPath /d 'C:\Program Files' /f
wreg add "$UNKEY\\Guarded" /v UninstallFiles /d 'Guarded\prog.exe' /f
wreg add "$UNKEY\\Guarded" /v UninstallEmail /d "nobody-at-example.org;127.0.0.1:$PORT" /f
wreg add 'HKCU\Software\Arvex\Guarded' /v ApplicationDataDir /d "$PROFILE_W" /f
before=$(mailcount)
bb_start "$INST/Setup.exe" -remove Guarded -final
bb_drive wait-window --title "Guarded Uninstall" \
    settext --id 202 --text "nothing should be sent" key --id 202 --vk A click --id 110 >/dev/null
sleep 1
[ -z "$(bb_try list-windows | grep -v 'Guarded Uninstall' | grep -i '#32770' || true)" ] ||
    bb_fail "a window opened for a mail setting without an address: $(bb_try list-windows)"
bb_drive click --title "Guarded Uninstall" --id 10781 click --id 222 click --id 10781 >/dev/null
answer yes "will be deleted"
answer no "why you remove Guarded"
bb_drive state --title "Guarded Uninstall" --id 2 --expect "enabled=1" --timeout 30000 \
    text --id 202 --expect-has "not deleted as a whole" >/dev/null
bb_screenshot guarded-done
bb_drive click --title "Guarded Uninstall" --id 2 >/dev/null
bb_expect_exit 0 60
[ "$(mailcount)" = "$before" ] || bb_fail "a mail went out without an address"
[ ! -e "$INST/prog.exe" ] || bb_fail "the listed file was not removed"
[ -f "$INST/mine.txt" ] || bb_fail "the program files folder was deleted as a tree"
[ -f "$PROFILE_U/guard-marker.txt" ] || bb_fail "the user's profile was deleted as a tree"
[ -d "$DRIVE_C/windows/system32" ] || bb_fail "the system folder is gone"
haskey 'HKCU\Software\Arvex\Guarded' && bb_fail "the settings key is left"
rm -rf "$INST" "$PROFILE_U/guard-marker.txt"

# 4. One library only: no relaunch, the information box, removal in place. The mail
# setting has no host: nothing is sent and nothing shown.
SCEN=local
layout Local "Local" 'C:\Program Files\Local' nohook
rm "$INST/setupgerman.dll"
wreg add "$UNKEY\\Local" /v UninstallEmail /d "feedback@example.org" /f
start_registered Local
answer yes "remove Local"
bb_drive msgbox --answer ok --expect-text "Cannot copy to temp.  Local uninstall." >/dev/null
bb_drive wait-window --title "Local Uninstall" \
    settext --id 202 --text "no host" key --id 202 --vk A click --id 110 >/dev/null
sleep 1
[ -z "$(bb_try list-windows | grep -v 'Local Uninstall' | grep -i '#32770' || true)" ] ||
    bb_fail "a window opened for a mail setting without a host"
bb_drive click --title "Local Uninstall" --id 10781 click --id 10781 >/dev/null
bb_drive state --title "Local Uninstall" --id 2 --expect "enabled=1" --timeout 30000 >/dev/null
bb_drive click --title "Local Uninstall" --id 2 >/dev/null
bb_expect_exit 0 60
[ ! -e "$INST/prog.exe" ] || bb_fail "local removal left prog.exe"
haskey "$UNKEY\\Local" && bb_fail "the uninstall key is left"
[ "$(mailcount)" = "$before" ] || bb_fail "a mail went out without a host"

# 4b. Feedback already sent from the first page: remove-all asks only its own question.
# The Start-menu folder is gone already; the desktop link still goes.
SCEN=sentfirst
layout SentFirst "Sent First" 'C:\Program Files\SentFirst' nohook
wreg add "$UNKEY\\SentFirst" /v UninstallEmail /d "first@example.org;127.0.0.1:$PORT" /f
rm -rf "$PROGRAMS_U/Sent First"
bb_start "$INST/Setup.exe" -remove SentFirst -final
bb_drive wait-window --title "Sent First Uninstall" \
    settext --id 202 --text "Sent before" key --id 202 --vk A click --id 110 >/dev/null
send_in_dialog "Feedback on Sent First"
sent=$(mailcount)
bb_drive click --title "Sent First Uninstall" --id 10781 click --id 222 click --id 10781 >/dev/null
answer yes "will be deleted"
bb_drive state --title "Sent First Uninstall" --id 2 --expect "enabled=1" --timeout 30000 >/dev/null
[ -z "$(bb_try list-windows | grep -v 'Sent First Uninstall' | grep -i '#32770' || true)" ] ||
    bb_fail "another question after the feedback was sent"
bb_drive click --title "Sent First Uninstall" --id 2 >/dev/null
bb_expect_exit 0 60
[ "$(mailcount)" = "$sent" ] || bb_fail "a second mail went out"
[ ! -e "$DESKTOP_U/Sent First.lnk" ] || bb_fail "the desktop link stayed when the Start-menu folder was missing"
# Started from the installation itself: only the running program and its libraries stay.
left=$(cd "$INST" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')
for f in $left; do
    case "$f" in ./Setup.exe | ./setup*.dll) ;; *) bb_fail "remove-all left $f" ;; esac
done
rm -rf "$INST"

# 5. A key with no registration: the error box, nothing else.
bb_start "$BB_BIN/setup.exe" -remove NoSuchProduct
bb_drive msgbox --answer ok --expect-text "Files missing or this software has already been uninstalled!" >/dev/null
bb_expect_exit 0 60
haskey "$UNKEY\\NoSuchProduct" && bb_fail "looking up a missing registration created it"

# 6. The pages in every language (the relaunched form, cancelled on the options page).
for pair in english:ENGL german:GER french:FRENCH hungarian:HUNGARIAN; do
    lang=${pair%%:*}
    SCEN=$lang
    layout "Lang$lang" "Kiv" "C:\\Program Files\\Lang$lang" nohook
    cp "$BB_BIN/setupfrench.dll" "$BB_BIN/setuphungarian.dll" "$INST/"
    bb_start "$INST/Setup.exe" -remove "Lang$lang" -final -LANG "${pair#*:}"
    bb_drive wait-window --title-has "Kiv" --class '#32770' >/dev/null
    bb_screenshot "lang-$lang-feedback"
    bb_drive click --title-has "Kiv" --id 10781 >/dev/null
    bb_drive state --title-has "Kiv" --id 221 --expect "checked=1" >/dev/null
    bb_screenshot "lang-$lang-options"
    bb_drive click --title-has "Kiv" --id 10781 >/dev/null
    bb_drive state --title-has "Kiv" --id 2 --expect "enabled=1" --timeout 30000 >/dev/null
    bb_screenshot "lang-$lang-done"
    bb_drive click --title-has "Kiv" --id 2 >/dev/null
    bb_expect_exit 0 60
    rm -rf "$INST"
done

bb_assert_no_processes
echo "uninstall: all cases passed"
