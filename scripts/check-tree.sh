#!/usr/bin/env bash
# Checks what the compiler does not: every C and C++ file is laid out as
# .clang-format says, and the folders of the program's interface build on
# one another one way (system/, then web/, then windows/ and dialogs/, then
# app/), none including from a folder that builds on it. The include paths of
# the libraries already keep vantor_core and vantor_base below them, and
# WebKit's headers inside web/.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/check-tree.$$; then
    echo "check-tree: not formatted as .clang-format says (clang-format -i FILE):" >&2
    grep -oE '^[^ :]+\.(c|cpp|h):' /tmp/check-tree.$$ | tr -d : | sort -u >&2
    status=1
fi
rm -f /tmp/check-tree.$$

rank() {
    case "$1" in
        system) echo 0 ;;
        web) echo 1 ;;
        windows | dialogs) echo 2 ;;
        app) echo 3 ;;
        *) echo -1 ;;
    esac
}

for file in src/ui/*/*; do
    folder=$(basename "$(dirname "$file")")
    own=$(rank "$folder")
    [ "$own" -ge 0 ] || continue
    while IFS= read -r included; do
        other=${included%%/*}
        theirs=$(rank "$other")
        [ "$theirs" -ge 0 ] || continue
        if [ "$other" != "$folder" ] && [ "$theirs" -ge "$own" ]; then
            echo "check-tree: $file includes $included, from a folder that builds on $folder/" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([a-z_]*\/[^"]*\)".*/\1/p' "$file")
done

exit $status
