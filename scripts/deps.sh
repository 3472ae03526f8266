#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing: with
# apt-get when run as root, otherwise it says which command to run and stops.
# Also builds targets quietly, saying what it does. Sourced by the other scripts.
set -euo pipefail

URLLABEL_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  qt6-base-dev libglib2.0-dev fonts-dejavu-core
)
# Only the fuzz harnesses need clang and its libFuzzer (scripts/fuzz.sh).
URLLABEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev python3)

URLLABEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

urllabel_missing_packages() {
  local missing=()
  for p in "${URLLABEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

urllabel_ensure_packages() {
  local missing
  missing=$(urllabel_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing the Debian packages the build needs: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    local run="apt-get update && apt-get install -y --no-install-recommends $missing"
    {
      echo "These Debian packages are missing: $missing"
      if command -v sudo >/dev/null 2>&1; then
        echo "Install them with:"
        echo "  sudo sh -c '$run'"
      else
        echo "Install them as root with:"
        echo "  su -c '$run'"
      fi
    } >&2
    exit 1
  fi
}

# urllabel_build BUILD_DIR TARGET... : configures (Qt backend on) and builds
# the targets, telling the user what happens; the log's tail on failure.
# URLLABEL_BUILD_TYPE chooses the build type (default RelWithDebInfo).
urllabel_build() {
  local dir=$1
  shift
  local log="$dir/build.log"
  mkdir -p "$dir"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "First build into $dir: this takes a few minutes on two cores." >&2
  fi
  echo "Building $* (log: $log)..." >&2
  if ! { cmake -S "$URLLABEL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${URLLABEL_BUILD_TYPE:-RelWithDebInfo}" -DURLLABEL_WITH_QT=ON &&
         cmake --build "$dir" -j"$(nproc)" --target "$@"; } >"$log" 2>&1; then
    echo "The build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}
