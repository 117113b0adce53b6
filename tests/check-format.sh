#!/usr/bin/env bash
# Fails when a C++ source file differs from what clang-format makes of it with the repository's
# .clang-format. Checks the files git tracks; outside a git checkout, those of the source folders.
# Usage: check-format.sh <source dir>
set -euo pipefail
cd "$1"
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' f; do
        [ -f "$f" ] && files+=("$f") # deleted but not yet committed
    done < <(git ls-files -z -- '*.cpp' '*.h')
else
    while IFS= read -r -d '' f; do
        files+=("$f")
    done < <(find app bench player playlist tests \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
((${#files[@]})) || { echo "no C++ sources found in $PWD" >&2; exit 1; }
clang-format --style=file --dry-run -Werror "${files[@]}"
