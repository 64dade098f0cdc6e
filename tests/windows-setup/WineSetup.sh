#!/usr/bin/env bash
# The Windows setup program under Wine, in a fresh prefix of its own, in three steps that ctest
# runs in order (tests/windows-setup/CMakeLists.txt); between the second and the third, other
# tests play the installed plug-in and program.
#   WineSetup.sh install   WORK SETUP FILES PRODUCT COMPANY VERSION
#       makes WORK/prefix anew and installs silently, leaving the standalone program out: exactly
#       the VST3 bundle, the uninstaller and the licence with the VST3 SDK's notice appear
#   WineSetup.sh reinstall WORK SETUP FILES PRODUCT COMPANY VERSION
#       spoils the installed module and installs everything over it: the module is replaced, the
#       program and its Start-menu shortcut are added, the uninstall key holds what "Installed
#       apps" shows
#   WineSetup.sh uninstall WORK SETUP FILES PRODUCT COMPANY VERSION
#       puts a stranger's plug-in into the VST3 folder and runs the registered quiet uninstall:
#       everything the installs added is gone, the stranger's plug-in and the folder holding it stay
# FILES is the folder of staged files the setup program packs (<product>.vst3/, <product>.exe,
# LICENSE, VST3_SDK_LICENSE.txt).
# Every file and folder under Program Files and ProgramData is listed before the first install;
# after each step the listing must be exactly that plus what the step leaves.
set -euo pipefail
step="$1" work="$2" setup="$3" files="$4" product="$5" company="$6" version="$7"

# No Mono or Gecko prompts, and no desktop menu entries in this machine's home for the shortcut.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
drive="$WINEPREFIX/drive_c"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
vst3="Program Files/Common Files/VST3"
bundle="$vst3/$product.vst3"
instdir="Program Files/$company/$product"
windowsInstdir="C:\\Program Files\\$company\\$product"
shortcut="ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
stranger="$vst3/Stranger Synth.vst3"

fail() { echo "FAILED: $*"; exit 1; }

listing() { (cd "$drive" && find "Program Files" "Program Files (x86)" ProgramData | LC_ALL=C sort); }

# Runs a Windows program in the prefix and waits until every process of the prefix has ended
# (the uninstaller copies itself to a temporary folder and goes on from there).
run() {
    local started=$SECONDS result=0
    timeout 120 wine "$@" || result=$?
    [ "$result" -eq 0 ] || fail "wine $*: exit $result"
    timeout 120 wineserver -w || fail "the prefix's processes did not end"
    echo "ran $(basename "${1//\\//}") ${*:2}: $((SECONDS - started)) s"
}

# The listing before the first install plus the paths given on standard input (each folder once).
expected() { { cat "$work/before.txt"; cat; } | LC_ALL=C sort -u; }

check_listing() { # what the step should have left, on standard input
    local want
    want="$(expected)"
    if ! diff <(echo "$want") <(listing) >"$work/listing.diff"; then
        echo "Installed files differ from what was expected (< missing, > not expected):"
        cat "$work/listing.diff"
        fail "$1"
    fi
    echo "ok: $1"
}

installed_paths() { # $1: 1 with the standalone program
    echo "$vst3"
    (cd "$files" && find "$product.vst3") | sed "s|^|$vst3/|"
    printf '%s\n' "Program Files/$company" "$instdir" "$instdir/Uninstall.exe" "$instdir/LICENSE" "$instdir/VST3_SDK_LICENSE.txt"
    if [ "$1" = 1 ]; then
        printf '%s\n' "$instdir/$product.exe" "$shortcut"
    fi
}

same_as_staged() {
    (cd "$files" && find "$product.vst3" -type f) | while read -r file; do
        cmp -s "$files/$file" "$drive/$vst3/$file" || fail "$vst3/$file differs from the staged file"
    done
    for file in LICENSE VST3_SDK_LICENSE.txt; do
        cmp -s "$files/$file" "$drive/$instdir/$file" || fail "$instdir/$file differs from the staged file"
    done
    if [ "$1" = 1 ]; then
        cmp -s "$files/$product.exe" "$drive/$instdir/$product.exe" || fail "$instdir/$product.exe differs from the staged file"
    fi
    echo "ok: the installed files are the staged ones"
}

registry() { wine reg query "$1" /reg:64 | tr -d '\r'; }

case "$step" in
install)
    rm -rf "$WINEPREFIX" "$work"/installed-*.wav # and the render of the last run
    mkdir -p "$WINEPREFIX"
    started=$SECONDS
    wineboot -i >/dev/null 2>&1
    wineserver -w
    echo "fresh prefix: $((SECONDS - started)) s"
    listing >"$work/before.txt"
    grep -qx "Program Files/Common Files" "$work/before.txt" || fail "no Program Files in the fresh prefix"
    run "$setup" /S /NOSTANDALONE
    installed_paths 0 | check_listing "the VST3 bundle, the uninstaller and the licence, nothing else, without the standalone program"
    same_as_staged 0
    ;;

reinstall)
    module="$drive/$vst3/$product.vst3/Contents/x86_64-win/$product.vst3"
    [ -f "$module" ] || fail "no module at $module"
    echo "spoiled by a test" >"$module"
    run "$setup" /S
    installed_paths 1 | check_listing "every file of the full install, nothing else"
    same_as_staged 1

    # The shortcut starts the installed program.
    tr -d '\000' <"$drive/$shortcut" | grep -qF "$windowsInstdir\\$product.exe" \
        || fail "the Start-menu shortcut does not name $windowsInstdir\\$product.exe"
    echo "ok: the Start-menu shortcut starts $windowsInstdir\\$product.exe"

    # What "Installed apps" shows, read through Windows' registry API in the 64-bit view.
    values="$(registry "$key\\$product")"
    echo "$values"
    value() { sed -n "s/^    $1    REG_[A-Z_]*    //p" <<<"$values"; }
    kib=$(( ($(find "$drive/$bundle" "$drive/$instdir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') + 1023) / 1024 ))
    estimated=$(( $(value EstimatedSize) ))
    while IFS='|' read -r name want; do
        [ "$(value "$name")" = "$want" ] || fail "$name is \"$(value "$name")\", not \"$want\""
    done <<EXPECTED
DisplayName|$product
Publisher|$company
DisplayVersion|$version
InstallLocation|$windowsInstdir
UninstallString|"$windowsInstdir\\Uninstall.exe"
QuietUninstallString|"$windowsInstdir\\Uninstall.exe" /S
EXPECTED
    # NSIS counts each folder's size in whole KiB.
    [ "$estimated" -ge $((kib - 2)) ] && [ "$estimated" -le $((kib + 2)) ] \
        || fail "EstimatedSize is $estimated KiB, the installed files take $kib KiB"
    echo "ok: the uninstall key's values (EstimatedSize $estimated KiB)"
    ;;

uninstall)
    mkdir -p "$drive/$stranger/Contents/x86_64-win"
    echo "another maker's plug-in" >"$drive/$stranger/Contents/x86_64-win/Stranger Synth.vst3"
    quiet="$(registry "$key\\$product" | sed -n 's/^    QuietUninstallString    REG_SZ    //p')"
    [ -n "$quiet" ] || fail "no QuietUninstallString"
    # "C:\...\Uninstall.exe" /S: the quoted program, then its arguments.
    program="${quiet#\"}"
    program="${program%%\"*}"
    read -r -a arguments <<<"${quiet##*\"}"
    run "$program" "${arguments[@]}"

    printf '%s\n' "$vst3" "$stranger" "$stranger/Contents" "$stranger/Contents/x86_64-win" \
        "$stranger/Contents/x86_64-win/Stranger Synth.vst3" \
        | check_listing "none of the installed files, folders or shortcuts; the stranger's plug-in stays"

    # The same query that read the key before the uninstall must now find none.
    result=0
    answer="$(wine reg query "$key\\$product" /reg:64 2>&1 | tr -d '\r')" || result=$?
    [ "$result" -ne 0 ] && grep -q "nable to find" <<<"$answer" || fail "the uninstall key is still there: $answer"
    echo "ok: the uninstall key is gone"
    wineserver -k || true
    rm -rf "$WINEPREFIX" # about 700 MB, made anew by the next run
    ;;

*)
    echo "usage: $0 install|reinstall|uninstall WORK SETUP FILES PRODUCT COMPANY VERSION" >&2
    exit 2
    ;;
esac
