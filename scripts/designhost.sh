#!/usr/bin/env bash
# Builds the design host with the link module and runs it; arguments are passed
# to it (a form file, or --new; by default examples/links.dfm).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
urllabel_ensure_packages
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DURLLABEL_WITH_QT=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target designhost urllabel urllabel_design >/dev/null
exec "$BUILD_DIR/apps/designhost" "$@"
