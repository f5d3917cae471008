#!/usr/bin/env bash
# Lays out Quelt's own C++ sources (src, tests, bench, fuzz) by .clang-format.
#
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists each file whose layout
#                               differs and exits 1 when there is any
#
# Exits 77 when clang-format is missing (apt-get install clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format not found (apt-get install clang-format)" >&2
  exit 77
fi
sources() {
  git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'
}
if [ "${1:-}" != "--check" ]; then
  sources | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
  exit 0
fi
# One line per differing file, not one per difference.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! sources | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file --dry-run 2>"$report"; then
  grep -v 'code should be clang-formatted' "$report" | grep -v '^ ' >&2 || true
  echo "format: clang-format failed" >&2
  exit 2
fi
differing=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' "$report" | sort -u)
if [ -n "$differing" ]; then
  echo "$differing"
  echo "format: $(echo "$differing" | wc -l) files differ from .clang-format (scripts/format.sh lays them out)" >&2
  exit 1
fi
echo "format: every source is laid out by .clang-format"
