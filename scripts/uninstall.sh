#!/usr/bin/env bash
# Takes away what make install put under a prefix: the files that the install
# listed in PREFIX/lib/vantor/installed-files, the list itself and the
# program's own folders once they are empty. Folders shared with other
# programs (bin, share/applications, the icon theme) stay.
# Usage: uninstall.sh PREFIX [DESTDIR]
set -euo pipefail

root="${2:-}${1}"
list="$root/lib/vantor/installed-files"
if [ ! -f "$list" ]; then
    echo "uninstall: nothing of Vantor is installed in $root" >&2
    exit 1
fi
while IFS= read -r file; do
    [ -n "$file" ] || continue
    case "$file" in
        /* | ../* | */../*) echo "uninstall: skipping $file, outside the prefix" >&2; continue ;;
    esac
    rm -f -- "$root/$file"
done < "$list"
rm -f -- "$list"
for folder in lib/vantor share/doc/vantor; do
    rmdir -- "$root/$folder" 2>/dev/null || true
done
