#!/usr/bin/env bash
# Builds the demo host and runs it; arguments are passed to it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
urllabel_ensure_packages
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DURLLABEL_WITH_QT=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target urldemo >/dev/null
exec "$BUILD_DIR/apps/urldemo" "$@"
