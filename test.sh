#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite on SQLite
# and on a throwaway PostgreSQL server that this script starts and stops.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

source scripts/build.sh
# A compiler warning in Quelt's own code fails the build.
QUELT_WARNINGS_AS_ERRORS=ON quelt_build

# No constructor of a document editor calls a virtual function.
scripts/check-constructors.sh

# shellcheck source=scripts/pgserver.sh
source scripts/pgserver.sh
pg_start
trap pg_stop EXIT

export QUELT_TEST_PG="host=127.0.0.1;port=$PG_PORT;user=quelt;password=quelt;database=quelt"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure --timeout 600 "$@"
