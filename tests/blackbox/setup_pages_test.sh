#!/bin/bash
# The installer's first pages as a user meets them, in all four languages: header texts,
# the welcome page without an earlier installation, the licence page and its gate, the
# destination page; then Cancel answered No ends setup.
# Usage: setup_pages_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
bb_init "$1"
bb_quiet_locale

run="$BB_TMP/run"
setup_prepare "$run"
setup_cfg "$run" IniKey "ArvexPagesTest"
setup_uninstall_key ArvexPagesTest

declare -A WELCOME=(
    [english]="Welcome to Sample Editor 2.5"
    [german]="Willkommen bei Sample Editor 2.5"
    [french]="Bienvenue dans l'installation de Sample Editor 2.5"
    [hungarian]="Üdvözli a telepítő: Sample Editor 2.5"
)
declare -A SUBTITLE=(
    [english]="Setup installs Sample Editor 2.5 on your computer."
    [german]="Dieses Programm installiert Sample Editor 2.5 auf Ihrem Computer."
    [french]="Ce programme installe Sample Editor 2.5 sur votre ordinateur."
    [hungarian]="A telepítö a Sample Editor 2.5 programot telepíti a számítógépre."
)
declare -A LICENCE=(
    [english]="SAMPLE EDITOR LICENCE (ENGLISH FILE)"
    [german]="SAMPLE EDITOR LIZENZ (DEUTSCHE DATEI)"
    [french]="LICENCE DE SAMPLE EDITOR (FICHIER FRANÇAIS)"
    [hungarian]="SAMPLE EDITOR LICENCE (ENGLISH FILE)"
)
declare -A DESTTITLE=([english]="Destination folder" [german]="Zielordner" [french]="Dossier de destination" [hungarian]="Célmappa")

for lang in english german french hungarian; do
    setup_run "$run" $lang
    setup_page 2001
    bb_assert_eq "${WELCOME[$lang]}" "$(setup_text 10782)" "$lang welcome title"
    bb_assert_eq "${SUBTITLE[$lang]}" "$(setup_text 10783)" "$lang welcome subtitle"
    # No earlier installation: only a new installation can be chosen.
    bb_assert_contains "$(setup_state 221)" "enabled=1 visible=1 checked=1" "$lang radio 221"
    bb_assert_contains "$(setup_state 222)" "enabled=0" "$lang radio 222"
    bb_assert_contains "$(setup_state 223)" "enabled=0" "$lang radio 223"
    bb_assert_contains "$(setup_state 10780 Button)" "visible=0" "$lang Back on the first page"
    bb_screenshot "welcome-$lang"

    setup_click 10781
    setup_page 2003
    bb_assert_contains "$(setup_text 201)" "${LICENCE[$lang]}" "$lang licence text"
    bb_assert_contains "$(setup_text 201)" "Sample Editor 2.5" "$lang licence names the product"
    bb_assert_contains "$(setup_state 10781 Button)" "enabled=0" "$lang Next before the box"
    bb_screenshot "licence-$lang"
    setup_click 241
    bb_assert_contains "$(setup_state 10781 Button)" "enabled=1" "$lang Next after the box"
    setup_click 241
    bb_assert_contains "$(setup_state 10781 Button)" "enabled=0" "$lang Next after unchecking"
    setup_click 241

    setup_click 10781
    setup_page 2002
    bb_assert_eq "${DESTTITLE[$lang]}" "$(setup_text 10782)" "$lang destination title"
    bb_assert_contains "$(setup_text 201)" "\\Arvex\\Sample Editor" "$lang destination"
    bb_assert_contains "$(setup_state 201)" "enabled=1" "$lang destination editable"
    bb_screenshot "destination-$lang"

    # Cancel, then No to "continue?": setup ends with nothing done. The question bears
    # the frame's caption, with the product's name.
    setup_click 2
    bb_drive msgbox --pid "$BB_WINPID" --title "$SETUP_CAPTION" --answer no >/dev/null
    bb_expect_exit 0
done
bb_assert_no_processes
