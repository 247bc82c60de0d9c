#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...]: builds the fuzz targets with clang and libFuzzer in
# build/fuzz and runs each for SECONDS (all targets when none is named), a few at a
# time. New inputs go to build/fuzz/corpus; the seeds in fuzz/corpus stay as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"; shift || true
dir="${VK_FUZZ_BUILD_DIR:-$root/build/fuzz}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
CC=clang CXX=clang++ "$root/scripts/configure.sh" "$dir" Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVK_BUILD_FUZZ=ON -DVK_BUILD_TESTS=OFF -DVK_BUILD_BENCH=OFF
cmake --build "$dir" --target vk_fuzz -j "${VK_FUZZ_BUILD_JOBS:-3}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
parallel="${VK_FUZZ_JOBS:-4}"
logs="$dir/logs"
mkdir -p "$logs"
pids=()
names=()
failed=0
wait_one() {
  local pid="${pids[0]}" name="${names[0]}"
  pids=("${pids[@]:1}"); names=("${names[@]:1}")
  if wait "$pid"; then
    echo "fuzz: $name: $(grep -E '^Done [0-9]+ runs' "$logs/$name.log" || echo done)"
  else
    echo "fuzz: $name FAILED, see $logs/$name.log"; tail -n 40 "$logs/$name.log"; failed=1
  fi
}
for name in "${targets[@]}"; do
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  ( cd "$logs" && exec "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$name" ) >"$logs/$name.log" 2>&1 &
  pids+=("$!"); names+=("$name")
  if [ ${#pids[@]} -ge "$parallel" ]; then wait_one; fi
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done
exit "$failed"
