#!/usr/bin/env bash
# Builds the design host with the link module and runs it in the caller's
# folder; arguments are passed to it (a form file, or --new; by default
# examples/links.dfm).
set -euo pipefail
source "$(dirname "$0")/deps.sh"
urllabel_ensure_packages
BUILD_DIR=${BUILD_DIR:-$URLLABEL_ROOT/build}
urllabel_build "$BUILD_DIR" designhost urllabel urllabel_design
exec "$BUILD_DIR/apps/designhost" "$@"
