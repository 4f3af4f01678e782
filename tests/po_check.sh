#!/bin/sh
# po_check.sh <source folder> <version> -- the catalogues are complete and current: each compiles
# cleanly (msgfmt --check: formats, headers), holds no fuzzy, untranslated or obsolete entry,
# translates every message of a template freshly extracted from the sources and no message the
# sources no longer have; po/quillmoor.pot has the fresh template's messages too. Prints every
# fault and exits 1 when there is one.
set -u
top=$1
version=$2
status=0
fault() { printf 'catalogues: %s\n' "$*"; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! sh "$top/po/extract.sh" "$top" "$work/fresh.pot" "$version" >"$work/extract.log" 2>&1; then
    cat "$work/extract.log"
    fault "the texts cannot be extracted from the sources"
    exit 1
fi
# The same messages both ways (the template has no translations, so untranslated counts).
same_messages() {
    msgcmp --use-untranslated "$1" "$2" >"$work/cmp.log" 2>&1 &&
        msgcmp --use-untranslated "$2" "$1" >>"$work/cmp.log" 2>&1
}
if ! same_messages "$top/po/quillmoor.pot" "$work/fresh.pot"; then
    sed 's/^/  /' "$work/cmp.log"
    fault "po/quillmoor.pot is not the sources' template: build the target quillmoor-pot"
fi

languages=$(grep -v '^#' "$top/po/LINGUAS")
[ -n "$languages" ] || fault "po/LINGUAS names no language"
for language in $languages; do
    po=$top/po/$language.po
    [ -f "$po" ] || { fault "$language: no catalogue $po"; continue; }
    if ! msgfmt --check --statistics -o /dev/null "$po" >"$work/fmt.log" 2>&1; then
        sed 's/^/  /' "$work/fmt.log"
        fault "$language: does not compile cleanly"
    fi
    if grep -Eq 'fuzzy|untranslated' "$work/fmt.log"; then
        sed 's/^/  /' "$work/fmt.log"
        fault "$language: has fuzzy or untranslated messages"
    fi
    # Every message of the sources present and translated (an untranslated or fuzzy one counts
    # as missing), and none that the sources no longer have.
    if ! msgcmp "$po" "$work/fresh.pot" >"$work/cmp.log" 2>&1; then
        sed 's/^/  /' "$work/cmp.log"
        fault "$language: misses messages of the sources"
    fi
    if ! msgcmp --use-untranslated --use-fuzzy "$work/fresh.pot" "$po" >"$work/cmp.log" 2>&1; then
        sed 's/^/  /' "$work/cmp.log"
        fault "$language: has messages the sources no longer have"
    fi
    if grep -q '^#~' "$po"; then
        fault "$language: keeps obsolete entries (#~)"
    fi
done
exit $status
