#!/usr/bin/env bash
# Builds every libFuzzer harness with clang (in build-fuzz/) and runs each on
# its seeds from the repository: the examples, the test data and the module's
# pictures. A harness that no longer builds, or that fails on a seed or on
# what the fuzzer makes of the seeds, fails this script.
#
#   FUZZ_BUILD_DIR  the fuzz build (default build-fuzz)
#   FUZZ_RUNS       inputs each harness runs beyond its seeds (default 20000)
#   FUZZ_TIME       seconds each harness runs instead of FUZZ_RUNS inputs
#   FUZZ_WORK       where each harness keeps what it found (default: a
#                   temporary folder that goes afterwards)
# Arguments are more seed folders for the form harnesses (their binary
# blocks seed the picture harness too), for example ../shared/corpus/forms.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
URLLABEL_PACKAGES+=("${URLLABEL_FUZZ_PACKAGES[@]}")
urllabel_ensure_packages

BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
HARNESSES=(textform_fuzzer form_components_fuzzer bitmap_fuzzer)
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DURLLABEL_BUILD_FUZZ=ON -DURLLABEL_BUILD_TESTS=OFF -DURLLABEL_BUILD_BENCH=OFF \
  -DURLLABEL_BUILD_APPS=OFF -DURLLABEL_INSTALL=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "${HARNESSES[@]}"

work=${FUZZ_WORK:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
forms=(examples tests/data/forms "$@")
mkdir -p "$work/bitmap-seeds"
python3 fuzz/bitmap_seeds.py "$work/bitmap-seeds" $(find "${forms[@]}" -type f -name '*.?fm') >/dev/null
cp urllabel/resources/*.bmp "$work/bitmap-seeds/"

if [ -n "${FUZZ_TIME:-}" ]; then
  budget=(-max_total_time="$FUZZ_TIME")
else
  budget=(-runs="${FUZZ_RUNS:-20000}")
fi
# Leaks count as findings; every report stops the harness with an error.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for h in "${HARNESSES[@]}"; do
  mkdir -p "$work/$h"
  seeds=("${forms[@]}")
  extra=(-dict=fuzz/textform.dict)
  if [ "$h" = bitmap_fuzzer ]; then
    seeds=("$work/bitmap-seeds")
    extra=()
  fi
  echo "Fuzzing $h (${budget[*]})" >&2
  # Findings are written into the work folder, not into the checkout.
  "$BUILD/fuzz/$h" "${extra[@]}" "${budget[@]}" \
    -artifact_prefix="$work/$h-" -print_final_stats=1 "$work/$h" "${seeds[@]}" \
    >"$work/$h.log" 2>&1 || {
    echo "$h failed; the end of its log:" >&2
    tail -n 40 "$work/$h.log" >&2
    exit 1
  }
  grep -E '^(#[0-9]+.*DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)' \
    "$work/$h.log" >&2 || true
done
echo "Every fuzz harness ran its seeds and ${budget[*]} without a finding." >&2
