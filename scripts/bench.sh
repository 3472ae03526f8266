#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs every one of them, each
# writing its results as JSON; says which ended with a status other than 0
# and then ends with status 1.
#
#   BUILD_DIR  the Release build (default build-rel)
#   OUT_DIR    where the JSON files go, in the caller's folder (default bench-results)
# Arguments go to every benchmark, for example --benchmark_filter=Ratio or
# --benchmark_repetitions=5. A full run takes several minutes.
set -euo pipefail
source "$(dirname "$0")/deps.sh"
urllabel_ensure_packages
BUILD_DIR=${BUILD_DIR:-$URLLABEL_ROOT/build-rel}
OUT_DIR=${OUT_DIR:-bench-results}
BENCHMARKS=(registry_bench paint_bench repaint_bench click_bench history_bench limits_bench)
URLLABEL_BUILD_TYPE=Release urllabel_build "$BUILD_DIR" "${BENCHMARKS[@]}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$OUT_DIR"

failed=()
for b in "${BENCHMARKS[@]}"; do
  echo "== $b" >&2
  status=0
  "$BUILD_DIR/bench/$b" --benchmark_counters_tabular=true \
    --benchmark_out="$OUT_DIR/$b.json" --benchmark_out_format=json "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "$b: results in $OUT_DIR/$b.json" >&2
  else
    echo "$b ended with status $status" >&2
    failed+=("$b")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
echo "Every benchmark ended with status 0; results in $OUT_DIR/" >&2
