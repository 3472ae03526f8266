#!/usr/bin/env bash
# Builds everything and runs every test; then builds the test suites a second
# time with AddressSanitizer and UndefinedBehaviorSanitizer (in build-san/)
# and runs them there, stopping at the first report.
#
#   BUILD_DIR      the plain build (default build)
#   SAN_BUILD_DIR  the sanitizer build (default build-san)
#   URLLABEL_SANITIZE=0  skips the sanitizer build
# Arguments are passed to both ctest runs (for example -R Registry).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
urllabel_ensure_packages
BUILD_DIR=${BUILD_DIR:-build}
SAN_BUILD_DIR=${SAN_BUILD_DIR:-build-san}
JOBS=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DURLLABEL_WITH_QT=ON
cmake --build "$BUILD_DIR" -j"$JOBS"
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$JOBS" "$@")

[ "${URLLABEL_SANITIZE:-1}" = 0 ] && exit 0

# Every report ends the program with an error; the options are exported for
# the build too, because test discovery runs the test programs.
source scripts/sanitizers.sh
cmake -S . -B "$SAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=Sanitize -DURLLABEL_WITH_QT=ON \
  -DURLLABEL_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_SANITIZE=$URLLABEL_SAN_FLAGS" \
  "-DCMAKE_EXE_LINKER_FLAGS_SANITIZE=$URLLABEL_SAN_LINK_FLAGS" \
  "-DCMAKE_SHARED_LINKER_FLAGS_SANITIZE=$URLLABEL_SAN_LINK_FLAGS" \
  "-DCMAKE_MODULE_LINKER_FLAGS_SANITIZE=$URLLABEL_SAN_LINK_FLAGS"
cmake --build "$SAN_BUILD_DIR" -j"$JOBS"
(cd "$SAN_BUILD_DIR" && ctest --output-on-failure -j"$JOBS" "$@")
