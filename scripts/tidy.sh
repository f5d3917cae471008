#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of src/,
# in parallel, and fails on any finding.
#
#   scripts/tidy.sh              all of src/ (also scripts/tidy.sh --all)
#   scripts/tidy.sh REGEX...     the sources of src/ whose paths match
#   scripts/tidy.sh --changed    what CI runs: the sources changed since the
#       commit named in .ci/tidy-base, and those including a project file that
#       changed (from the build's dependency records, so build first); all of
#       src/ when the checks or the top-level build files changed, or the base
#       is unknown. The base is a commit whose full run was clean.
#   scripts/tidy.sh --record     the full run on a committed tree; when clean,
#       writes HEAD into .ci/tidy-base (commit that file, after a clean
#       scripts/check-constructors.sh over its three folders).
#
# Prints each finding once (a header's findings come from every file that
# includes it) and exits 1 when there is any; 77 when clang-tidy is missing
# (apt-get install clang-tidy). Reads $BUILD/compile_commands.json
# (build/, or QUELT_BUILD_DIR) and configures the build when it is missing;
# nothing needs to be compiled first.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${QUELT_BUILD_DIR:-$ROOT/build}

if ! command -v clang-tidy >/dev/null || ! command -v run-clang-tidy >/dev/null; then
  echo "tidy: clang-tidy not found (apt-get install clang-tidy)" >&2
  exit 77
fi
if [ ! -f "$BUILD/compile_commands.json" ]; then
  bash scripts/setup.sh
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
record=0
case "${1:-}" in
--all) set -- ;;
--record)
  if [ -n "$(git status --porcelain)" ]; then
    echo "tidy: the tree has uncommitted changes; commit them before --record" >&2
    exit 1
  fi
  record=1
  set --
  ;;
--changed)
  status=0
  changed=$(python3 scripts/tidy_changed.py --root "$ROOT" --build "$BUILD" --base "$(cat .ci/tidy-base)") || status=$?
  if [ "$status" -eq 3 ]; then
    echo "tidy: every source of src/"
    set --
  elif [ "$status" -ne 0 ]; then
    exit 2
  elif [ -z "$changed" ]; then
    echo "tidy: no source changed since $(cat .ci/tidy-base)"
    exit 0
  else
    echo "tidy: $(echo "$changed" | wc -l) sources changed since $(cat .ci/tidy-base) or include what changed"
    # Each path as a regular expression of itself.
    mapfile -t files < <(echo "$changed" | sed -e 's/[][\.*^$+?(){}|]/\\&/g' -e 's/^/^/' -e 's/$/$/')
    set -- "${files[@]}"
  fi
  ;;
esac
if [ $# -eq 0 ]; then
  set -- "^$ROOT/src/"
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$BUILD" -j "$(nproc)" "$@" >"$log" 2>&1 || status=$?
# A finding is "path:line:col: warning|error: text [check]"; each once.
findings=$(sed -E 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "tidy: $(echo "$findings" | wc -l) findings" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  sed -E 's/\x1b\[[0-9;]*m//g' "$log" >&2
  echo "tidy: clang-tidy failed" >&2
  exit 2
fi
echo "tidy: no findings"
if [ "$record" = 1 ]; then
  git rev-parse HEAD >.ci/tidy-base
  echo "tidy: .ci/tidy-base is now $(cat .ci/tidy-base)"
fi
