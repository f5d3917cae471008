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
# How long the build and the tests took, printed at the end even when a test
# fails, so that a change that slows either shows itself.
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
started=$SECONDS
build_seconds=
checks_seconds=
tests_started=
report_times() {
  local status=$?
  pg_stop
  rm -rf "$TMPDIR"
  if [ -n "$tests_started" ]; then
    echo "test.sh: build $(minutes "$build_seconds"), constructor check $(minutes "$checks_seconds")," \
      "tests $(minutes $((SECONDS - tests_started)))," \
      "all $(minutes $((SECONDS - started))) on $(nproc) cores"
  fi
  return $status
}
labels=()
if [ -n "${QUELT_TEST_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  quelt_build $QUELT_TEST_TARGETS
  labels=(-L "^($(echo $QUELT_TEST_TARGETS | tr ' ' '|'))\$")
else
  quelt_build
fi
build_seconds=$((SECONDS - started))

if [ "${QUELT_SANITIZE:-0}" = 1 ]; then
  # Qt and the system libraries are not instrumented: only their own leaks
  # are suppressed (scripts/lsan-suppressions.txt), never ours.
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
  export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  # No constructor of a document editor calls a virtual function: the files
  # changed since the last full check, and what includes them.
  scripts/check-constructors.sh --changed
fi
checks_seconds=$((SECONDS - started - build_seconds))

# The tests' files (SQLite databases, scratch folders) and the server's data
# on a memory file system where there is one: each commit of a file database
# waits for the disk, which on a busy machine cost ten times the test itself.
if [ -z "${QUELT_TEST_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export QUELT_TEST_TMPDIR=/dev/shm
fi
TMPDIR=$(mktemp -d "${QUELT_TEST_TMPDIR:-${TMPDIR:-/tmp}}/quelt-tests.XXXXXX")
export TMPDIR
# shellcheck source=scripts/pgserver.sh
source scripts/pgserver.sh
trap report_times EXIT
pg_start

export QUELT_TEST_PG="host=127.0.0.1;port=$PG_PORT;user=quelt;password=quelt;database=quelt"
export QT_QPA_PLATFORM=offscreen
tests_started=$SECONDS
ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure --timeout 600 "${labels[@]}" "$@"
