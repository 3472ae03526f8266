#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing: with
# apt-get when run as root, otherwise prints the exact command and stops.
# Sourced by the other scripts.
set -euo pipefail

URLLABEL_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  qt6-base-dev libglib2.0-dev fonts-dejavu-core
)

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
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "These Debian packages are missing. Install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing"
    exit 1
  fi
}
