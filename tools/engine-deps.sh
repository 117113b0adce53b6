#!/usr/bin/env bash
# Lists the shared libraries a module needs, by soname, deepest first (the reverse of the
# dynamic linker's load order): the program loads them one at a time before the module itself.
# Usage: engine-deps.sh <module> <list file>
set -euo pipefail
ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// {print $1}' | tac >"$2"
