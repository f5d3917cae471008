# Sourced by run.sh and test.sh: installs what is missing and builds.
# quelt_build [target...] builds the given targets (all when none) in $BUILD.
# With QUELT_SANITIZE=1 it builds under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan (no benchmarks).
# QUELT_WARNINGS_AS_ERRORS=ON|OFF sets the build's option of that name (test.sh
# turns it on); unset, the build keeps what it has (off in a new one).
quelt_build() {
  bash "$ROOT/scripts/setup.sh"
  # Let clones in other folders (CI) reuse this machine's compiler cache.
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  local options=(-DQUELT_SANITIZE=OFF)
  if [ "${QUELT_SANITIZE:-0}" = 1 ]; then
    BUILD=${QUELT_BUILD_DIR:-$ROOT/build-asan}
    options=(-DQUELT_SANITIZE=ON -DQUELT_BUILD_BENCH=OFF)
  else
    BUILD=${QUELT_BUILD_DIR:-$ROOT/build}
  fi
  if [ -n "${QUELT_WARNINGS_AS_ERRORS:-}" ]; then
    options+=("-DQUELT_WARNINGS_AS_ERRORS=$QUELT_WARNINGS_AS_ERRORS")
  fi
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    "${options[@]}" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD" --target "$@"
  else
    cmake --build "$BUILD"
  fi
}
