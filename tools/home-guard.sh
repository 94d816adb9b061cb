# Sourced by test.sh and the main job: what a run leaves in the home folder. Programs
# under Wine must keep to their prefix; the PDF queue's output folder is the one place
# of the home folder that a run may write to.
# Usage: . tools/home-guard.sh; home_guard_start STAMP_FILE; ...; home_guard_check STAMP_FILE

HOME_GUARD_PROFILE="Desktop Documents Downloads Music Pictures Videos Templates"

# The names the check compares with: the top level, but hidden ones and the PDF folder.
home_guard_names() {
    local home
    home=$(realpath "$HOME")
    find "$home" -mindepth 1 -maxdepth 1 \( -name '.*' -o -path "$home/PDF" \) -prune -o -print 2>/dev/null | sort
}

# The stamp holds the names, and its time is the start of the run.
home_guard_start() {
    home_guard_names >"${1:?home_guard_start needs a stamp file}"
}

# Prints what changed in the home folder since the stamp: shortcuts anywhere but in
# hidden folders, new or changed entries of the top level and of the profile folders;
# status 1 then.
home_guard_check() {
    local stamp=${1:?home_guard_check needs a stamp file} home found dirs=() d
    home=$(realpath "$HOME")
    for d in $HOME_GUARD_PROFILE; do
        [ -d "$home/$d" ] && dirs+=("$home/$d")
    done
    found=$({
        find "$home" -mindepth 1 -maxdepth 4 \( -name '.*' -o -path "$home/PDF" \) -prune -o \
            \( -iname '*.lnk' -o -iname '*.url' \) -newer "$stamp" -print
        find "$home" -mindepth 1 -maxdepth 1 \( -name '.*' -o -path "$home/PDF" \) -prune -o \
            -newer "$stamp" -print
        [ ${#dirs[@]} -eq 0 ] || find "${dirs[@]}" -mindepth 1 -newer "$stamp" -print
        home_guard_names | comm -13 "$stamp" -
    } 2>/dev/null | sort -u)
    [ -z "$found" ] && return 0
    echo "the run left these in the home folder $home:" >&2
    printf '%s\n' "$found" | sed 's/^/    /' >&2
    return 1
}
