#!/usr/bin/env bash
# Builds the demo host and runs it in the caller's folder; arguments are
# passed to it (urldemo --help lists them).
set -euo pipefail
source "$(dirname "$0")/deps.sh"
urllabel_ensure_packages
BUILD_DIR=${BUILD_DIR:-$URLLABEL_ROOT/build}
urllabel_build "$BUILD_DIR" urldemo urllabel
exec "$BUILD_DIR/apps/urldemo" "$@"
