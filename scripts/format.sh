#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says (exit 1 and
# the places when not); with --fix, formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing clang-format for the formatting check" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-format
  else
    echo "clang-format is missing; install it as root: apt-get install clang-format" >&2
    exit 1
  fi
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "Formatting: ${#files[@]} files as .clang-format says"
fi
