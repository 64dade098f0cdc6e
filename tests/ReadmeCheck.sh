#!/usr/bin/env bash
# Checks what a README names against the repository, so a README that drifts fails:
#   - paths and file names in backticks, and the scripts its commands run, exist
#   - menu and button texts it quotes (in a paragraph about a menu, button or item) appear in the
#     code: ours, or JUCE's standalone window for that program's "Options" menu
#   - RUV_ CMake options exist in cmake/Options.cmake; RUV_AZOZU_ names (environment
#     variables) in src/
#   - its table of the test parts ("| part | tree | what it proves |") names the parts
#     scripts/test.sh runs, each with its tree, in the script's order
#   tests/ReadmeCheck.sh <README> <repository root> <JUCE modules folder>
set -uo pipefail
readme="$1" root="$2" juce="$3"
failures=0
fail() { echo "README drift: $*"; failures=$((failures + 1)); }

# Backticked words and the first word of each indented command line.
mapfile -t quoted < <(grep -o '`[^`]*`' "$readme" | tr -d '`' | sort -u)
mapfile -t commands < <(grep -E '^    +(\./)?(scripts|build|tests|tools)/' "$readme" | awk '{ print $1 }' | sort -u)

for token in "${quoted[@]}" "${commands[@]}"; do
    word="${token%% *}"
    word="${word#./}"
    case "$word" in
        *'<'*|*'…'*|*'$'*|*'%'*|http*|build*|~*|-*) continue ;; # placeholders, build outputs, home folders
    esac
    if [[ "$word" =~ ^(src|tests|cmake|packaging|scripts|web|tools|docs|reference|\.ci)(/|$) ]]; then
        # A glob such as src/engine/OrganEngine.* must match something.
        compgen -G "$root/$word" > /dev/null || fail "no file or folder \`$word\`"
    elif [[ "$word" =~ ^[A-Za-z0-9_.-]+\.(h|cpp|inl|cmake|sh|nsi|ico|map|json|txt|png|desktop)$ ]]; then
        [[ -n "$(find "$root" -path "$root/build*" -prune -o -path "$root/.git" -prune -o -name "$word" -print -quit)" ]] \
            || fail "no file named \`$word\`"
    fi
done

# "Quoted texts" in paragraphs that speak of a menu, a button or an item (a paragraph's lines
# joined, as a quote may wrap).
while IFS= read -r text; do
    text="${text%\"}"; text="${text#\"}"
    [[ -z "$text" || "$text" == *'\'* ]] && continue # empty, or a Windows path
    # The code may add the ellipsis or a mapping's "(CC 12, channel 1)" to the text it names.
    found=0
    for form in "$text" "${text%…}" "${text% (*)}"; do
        grep -rqF -- "$form" "$root/src" "$root/web/site" "$juce/juce_audio_plugin_client/Standalone" 2> /dev/null && found=1 && break
    done
    ((found)) || fail "menu text \"$text\" appears nowhere in the code"
done < <(awk -v RS= '{ gsub (/\n */, " "); print }' "$readme" | grep -iE 'menu|button|item' | grep -oE '"[A-Z][^"]*"' | sort -u)

for name in $(grep -oE 'RUV_[A-Z0-9_]+' "$readme" | sort -u); do
    if [[ "$name" == RUV_AZOZU_* ]]; then
        grep -rqw -- "$name" "$root/src" || fail "environment variable $name is read nowhere in src/"
    else
        grep -qE "^(option|set) \($name\b" "$root/cmake/Options.cmake" || fail "no CMake option $name in cmake/Options.cmake"
    fi
done

# A row "| `name` | `tree` | ... |" per part; the rows end at the first line that is no row.
parts="$("$root/scripts/test.sh" --list | awk '{ print $1, $2 }')"
rows="$(awk -F '|' '/^\| part \| tree \| what it proves \|$/ { table = 1; next }
                   table && !/^\|/ { exit }
                   table && !/^\|-/ { gsub (/[` ]/, "", $2); gsub (/[` ]/, "", $3); print $2, $3 }' "$readme")"
if [ -z "$parts" ] || [ "$rows" != "$parts" ]; then
    fail "the table of test parts is not what scripts/test.sh --list prints (name and tree; < README, > script):"
    diff <(echo "$rows") <(echo "$parts") | sed -n 's/^[<>]/    &/p'
fi

if ((failures > 0)); then
    echo "$failures README drift(s) in $readme"
    exit 1
fi
echo "$readme: every name checked is there"
