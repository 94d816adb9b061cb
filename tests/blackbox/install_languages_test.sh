#!/bin/bash
# Every page and box of an installation in all four languages, each under its own locale
# (Hungarian in code page 1250), with a screenshot of each: the licence tick kept after
# Cancel and "continue", the copy page saying that the copy is done, the advertising
# page's button, the finish page without header band, the closing box captioned as the
# frame is.
# Usage: install_languages_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
bb_init "$1"
exec 3>&2 2> >(grep -v 'setlocale: LC_ALL' >&3)
trap bb_cleanup EXIT

run="$BB_TMP/run"
setup_prepare "$run"
setup_cfg "$run" IniKey "ArvexLanguagesTest"
setup_cfg "$run" Advertise advert.cfg
setup_cfg "$run" NoCopyComplete 0
setup_cfg "$run" StartmenuName "Sample Editor Languages"
setup_cfg "$run" WelcomeWarning "Close Sample Editor before you go on."

#   language|copy title|advertising button|finish title|closing text
pages=(
    "english|Files copied|&Visit the website...|Setup complete|Sample Editor has been installed successfully."
    "german|Dateien kopiert|Website &besuchen...|Installation abgeschlossen|Sample Editor wurde erfolgreich installiert."
    "french|Fichiers copiés|&Visiter le site Web...|Installation terminée|Sample Editor a été installé avec succès."
    "hungarian|A fájlok átmásolása kész|A &webhely megnyitása...|A telepítés befejeződött|A Sample Editor telepítése sikeresen befejeződött."
)
for entry in "${pages[@]}"; do
    IFS='|' read -r lang copied button finished closing <<<"$entry"
    setup_uninstall_key ArvexLanguagesTest
    setup_run "$run" $lang
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title "$SETUP_CAPTION" --ctl-class Static \
        --ctl-text "Close Sample Editor before you go on." >/dev/null
    bb_screenshot "$lang-0-warning"
    bb_assert_eq "Close Sample Editor before you go on." \
        "$(bb_drive msgbox --pid "$BB_WINPID" --title "$SETUP_CAPTION" --answer ok | tr -d '\r')" "$lang: warning captioned as the frame"
    setup_page 2001
    bb_screenshot "$lang-1-welcome"
    setup_click 10781

    setup_page 2003
    setup_click 241
    bb_screenshot "$lang-2-licence"
    setup_click 2
    question=$(bb_drive msgbox --pid "$BB_WINPID" --title "$SETUP_CAPTION" --answer yes | tr -d '\r')
    [ -n "$question" ] || bb_fail "$lang: no cancel question"
    setup_page 2003
    bb_assert_contains "$(setup_state 241)" "checked=1" "$lang: licence still accepted after continuing"
    bb_assert_contains "$(setup_state 10781 Button)" "enabled=1" "$lang: Next after continuing"
    setup_click 10781

    setup_page 2002
    bb_drive settext --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 201 --text "$(bb_winpath "$BB_TMP/dest-$lang")" >/dev/null
    bb_screenshot "$lang-3-destination"
    setup_click 10781

    setup_page 2004
    bb_drive state --pid "$BB_WINPID" --title "$SETUP_CAPTION" --id 10781 --ctl-class Button --expect "enabled=1" >/dev/null
    bb_assert_eq "$copied" "$(setup_text 10782)" "$lang: copy page title once done"
    bb_screenshot "$lang-4-copy-done"
    setup_click 10781

    setup_page 2005
    setup_click 223
    bb_screenshot "$lang-5-shortcuts"
    setup_click 10781

    setup_page 2006
    bb_assert_eq "$button" "$(setup_text 101)" "$lang: advertising button"
    bb_assert_eq "https://www.arvex.example/harbour/" "$(setup_text 202)" "$lang: the address beside it"
    bb_screenshot "$lang-6-advert"
    setup_click 10781

    setup_page 2009
    bb_assert_contains "$(setup_state 10782)" "visible=0" "$lang: no header band"
    bb_assert_eq "$finished" "$(setup_text 282)" "$lang: the finish page's title"
    bb_screenshot "$lang-7-finish"
    setup_click 2
    bb_drive wait-window --pid "$BB_WINPID" --class '#32770' --title "$SETUP_CAPTION" --ctl-class Static --ctl-text "$closing" >/dev/null
    bb_screenshot "$lang-8-closing"
    bb_assert_eq "$closing" "$(bb_drive msgbox --pid "$BB_WINPID" --title "$SETUP_CAPTION" --answer ok | tr -d '\r')" \
        "$lang: closing box, captioned as the frame"
    bb_expect_exit 0
done
setup_uninstall_key ArvexLanguagesTest
bb_assert_no_processes
echo "install languages: all checks passed"
