#!/bin/sh
# extract.sh <source folder> <template> <version> -- every text a player reads, from the sources
# into one gettext template: the C++ of the game and the dialog (marked _() and N_()), the
# launcher's shell script (t and tf, whose texts with %s are printf formats), the desktop entry and
# the AppStream file (by the ITS rules that come with gettext and appstream). The build's
# quillmoor-pot target writes po/quillmoor.pot with it; the catalogues' test compares that file
# with a fresh extraction.
set -eu
top=$1
out=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$top"
set -- --from-code=UTF-8 --add-comments=TRANSLATORS: --package-name=Quillmoor --package-version="$version" \
    --msgid-bugs-address=https://github.com/quillmoor/quillmoor/issues --sort-by-file --no-wrap
# shellcheck disable=SC2046 # one word a source file; their names hold no spaces
xgettext "$@" -o "$work/cxx.pot" -L C++ --keyword=_ --keyword=N_ \
    $(find game videosetup -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
xgettext "$@" -o "$work/shell.pot" -L Shell -k --keyword=t --keyword=tf --flag=tf:1:c-format dist/quillmoor.in
xgettext "$@" -o "$work/desktop.pot" dist/io.github.quillmoor.Quillmoor.desktop \
    dist/io.github.quillmoor.Quillmoor.metainfo.xml
xgettext "$@" -o "$work/joined.pot" "$work/cxx.pot" "$work/shell.pot" "$work/desktop.pot"
cp "$work/joined.pot" "$out"
