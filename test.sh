#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite on SQLite
# and on a throwaway PostgreSQL server that this script starts and stops.
#
#   ./test.sh [ctest arguments]              build/, e.g. ./test.sh -R Dataset
#   ./test.sh --sanitize [ctest arguments]   build-asan/: everything under
#       AddressSanitizer and UndefinedBehaviorSanitizer; a report fails its
#       test. QUELT_SANITIZE=1 does the same.
#   QUELT_TEST_TARGETS="test_common_rules ..." ./test.sh   builds and runs only
#       those test executables (with their libraries).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

if [ "${1:-}" = "--sanitize" ]; then
  shift
  export QUELT_SANITIZE=1
fi

# A new compiler warning fails the build.
export QUELT_WARNINGS_AS_ERRORS=${QUELT_WARNINGS_AS_ERRORS:-ON}
source scripts/build.sh
labels=()
if [ -n "${QUELT_TEST_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  quelt_build $QUELT_TEST_TARGETS
  labels=(-L "^($(echo $QUELT_TEST_TARGETS | tr ' ' '|'))\$")
else
  quelt_build
fi

if [ "${QUELT_SANITIZE:-0}" = 1 ]; then
  # Qt and the system libraries are not instrumented: only their own leaks
  # are suppressed (scripts/lsan-suppressions.txt), never ours.
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
  export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  # No constructor of a document editor calls a virtual function.
  scripts/check-constructors.sh
fi

# shellcheck source=scripts/pgserver.sh
source scripts/pgserver.sh
pg_start
trap pg_stop EXIT

export QUELT_TEST_PG="host=127.0.0.1;port=$PG_PORT;user=quelt;password=quelt;database=quelt"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure --timeout 600 "${labels[@]}" "$@"
