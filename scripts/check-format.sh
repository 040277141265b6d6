#!/usr/bin/env bash
# Checks that every C++ source git tracks is as clang-format (the root .clang-format) writes it; lists those
# that are not and exits 1. With --fix it rewrites them instead (`make format`). The C headers that are the
# readers' inputs (test data, fuzz seeds, the shipped firmware descriptions) are data, not code, and are left
# as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
files() { git ls-files '*.cpp' '*.h' | grep -Ev '^(fuzz/corpus/|resources/|tests/[^/]+/data/)'; }
if [ "${1:-}" = "--fix" ]; then
    files | xargs -P "$(nproc)" -n 40 clang-format -i
    exit 0
fi
# A batch is checked in one run; only a batch that fails is gone through file by file to name its files.
bad=$(files | xargs -P "$(nproc)" -n 40 sh -c \
    'clang-format --dry-run -Werror "$@" >/dev/null 2>&1 ||
     for f; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if [ -n "$bad" ]; then
    echo "check-format: these files are not as clang-format writes them (make format rewrites them):"
    echo "$bad"
    exit 1
fi
echo "check-format: $(files | wc -l) files formatted"
