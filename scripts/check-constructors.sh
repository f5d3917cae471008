#!/usr/bin/env bash
# No constructor may call a virtual function, directly or through the
# members it calls: a call made while the object is built runs the class's
# own version, never an override. Windows set themselves up in two phases.
#
#   scripts/check-constructors.sh              src/documents, src/orders and src/manufacturing
#   scripts/check-constructors.sh PATH...      these folders or files
#   scripts/check-constructors.sh --self-test  the check still finds the calls
#                                              marked in tests/static/virtualcall_fixture.cpp
#   scripts/check-constructors.sh --changed    what test.sh runs: the three folders'
#       groups of files holding a source that changed since .ci/tidy-base or
#       includes what changed (as scripts/tidy.sh --changed; build first)
#
# Prints one line per call (file:line: constructor, virtual function, the
# members it goes through) and exits 1 when there is any; 2 when a file could
# not be read; 77 when clang-tidy is missing (apt-get install clang-tidy).
# Reads build/compile_commands.json (QUELT_BUILD_DIR elsewhere); configures
# the build when it is missing. The two folders take 20-60 s on 8 cores
# (most of it the trade-document editor's files, read as one).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${QUELT_BUILD_DIR:-$ROOT/build}

if ! command -v clang-tidy >/dev/null; then
  echo "check-constructors: clang-tidy not found (apt-get install clang-tidy)" >&2
  exit 77
fi
check() {
  python3 scripts/check_constructors.py --build "$BUILD" --root "$ROOT" "$@"
}

if [ "${1:-}" = "--self-test" ]; then
  fixture=tests/static/virtualcall_fixture.cpp
  status=0
  found=$(check "$fixture") || status=$?
  echo "$found"
  [ "$status" -eq 1 ] || { echo "self-test: expected findings (exit 1), got exit $status" >&2; exit 1; }
  want=$(grep -n '// found$' "$fixture" | cut -d: -f1 | sort -n | tr '\n' ' ')
  got=$(echo "$found" | cut -d: -f2 | sort -n | uniq | tr '\n' ' ')
  if [ "$want" != "$got" ]; then
    echo "self-test: calls found on lines [$got], marked on lines [$want]" >&2
    exit 1
  fi
  echo "self-test: every marked call found, nothing else"
  exit 0
fi

if [ ! -f "$BUILD/compile_commands.json" ]; then
  bash scripts/setup.sh
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
folders=(src/documents src/orders src/manufacturing)
if [ "${1:-}" = "--changed" ]; then
  status=0
  base=$(cat .ci/tidy-base)
  changed=$(python3 scripts/tidy_changed.py --root "$ROOT" --build "$BUILD" --base "$base") || status=$?
  if [ "$status" -eq 3 ]; then
    check "${folders[@]}"
  elif [ "$status" -ne 0 ]; then
    exit 2
  else
    list=$(mktemp)
    trap 'rm -f "$list"' EXIT
    echo "$changed" >"$list"
    check --only "$list" "${folders[@]}"
  fi
  exit
fi
if [ $# -eq 0 ]; then
  set -- "${folders[@]}"
fi
check "$@"
