#!/usr/bin/env bash
# floors.sh -- the game's include rules, checked over its sources (game/):
#   - the rooms form a ladder, each including only rooms below it: shell on top, then the flow
#     (play), then drawing (effects over render) and sound (audio), then the model (rules), with
#     core and platform on the ground; no two rooms include each other;
#   - the model includes nothing but core: no drawing, sound, platform or flow;
#   - only the platform includes SDL; the rules include no OpenGL, SDL or OpenAL header;
#   - no header includes itself through other headers.
# Prints every breach and exits 1 when there is one.
set -u
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top/game" || exit 2
status=0
breach() { printf 'floors: %s\n' "$*"; status=1; }

# Which rooms a room may include, besides itself.
declare -A allowed=(
    [core]=""
    [platform]="core"
    [rules]="core"
    [audio]="core platform"
    [render]="core platform rules"
    [effects]="core platform rules render"
    [play]="core platform rules audio render effects"
    [shell]="core platform rules audio render effects play"
)
# The ladder itself has no rung that two rooms share both ways.
for a in "${!allowed[@]}"; do
    for b in ${allowed[$a]}; do
        case " ${allowed[$b]:-} " in *" $a "*) breach "the floors let $a and $b include each other" ;; esac
    done
done
for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort); do
    room=${file%%/*}
    [ -n "${allowed[$room]+set}" ] || { breach "$file: a room the floors do not know"; continue; }
    while IFS= read -r inc; do
        other=${inc%%/*}
        [ "$other" = "$room" ] && continue
        case " ${allowed[$room]} " in
            *" $other "*) ;;
            *) breach "$file includes \"$inc\": $room may not include $other" ;;
        esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\/[^"]*\)".*/\1/p' "$file")
    if [ "$room" != platform ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$file"; then
        breach "$file includes SDL: only the platform does"
    fi
    if [ "$room" = rules ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(GL|SDL|AL)/' "$file"; then
        breach "$file: the rules include no OpenGL, SDL or OpenAL header"
    fi
done

# Header cycles: a depth-first walk of the headers' own includes.
declare -A state=()  # 1: on the current path, 2: done
walk() {
    local h=$1 inc
    state[$h]=1
    while IFS= read -r inc; do
        [ -f "$inc" ] || continue
        if [ "${state[$inc]:-0}" = 1 ]; then
            breach "$inc and $h include each other (a circle of headers)"
        elif [ "${state[$inc]:-0}" = 0 ]; then
            walk "$inc"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\/[^"]*\.h\)".*/\1/p' "$h")
    state[$h]=2
}
for h in $(find . -name '*.h' | sed 's|^\./||' | sort); do
    [ "${state[$h]:-0}" = 0 ] && walk "$h"
done
[ $status = 0 ] && echo "floors: every include points down"
exit $status
