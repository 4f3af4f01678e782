#!/usr/bin/env bash
# install-deps.sh [GROUP...] -- installs the Debian packages of the given groups of
# debian-packages.txt (run, build, test; all three without arguments) that are missing, or
# says how.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(run build test)

wanted=()
group=""
while IFS= read -r line; do
    line=${line%%#*}
    line=${line//[[:space:]]/}
    [ -z "$line" ] && continue
    if [[ $line == \[*\] ]]; then
        group=${line:1:-1}
        continue
    fi
    for g in "${groups[@]}"; do
        [ "$g" = "$group" ] && wanted+=("$line")
    done
done <"$here/debian-packages.txt"
[ ${#wanted[@]} -eq 0 ] && exit 0

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
    echo "Please run as root:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
fi
