#!/usr/bin/env bash
# floors.sh -- the game's include rules, checked over its sources (game/):
#   - shell is the top floor: no file outside game/shell/ includes a header of it;
#   - core and platform are the ground: core includes nothing of the game but core, platform
#     nothing but platform and core, audio nothing but audio, core and platform;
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
    [audio]="core platform"
    [rules]="core platform audio render effects"
    [render]="core platform audio rules effects"
    [effects]="core platform audio rules render"
    [shell]="core platform audio rules render effects"
)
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
