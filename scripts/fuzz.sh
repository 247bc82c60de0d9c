#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...]: builds the fuzz targets with clang and libFuzzer in
# build/fuzz and runs each for SECONDS (all targets when none is named), a few at a
# time (VK_FUZZ_JOBS, at most 4 by default). New inputs go to build/fuzz/corpus; the
# seeds in fuzz/corpus stay as they are. A crash, a leak, a slow input (over 10 s)
# or an input needing more than 2 GB fails the run; what failed is kept as
# build/fuzz/logs/crash-*, leak-*, timeout-* or oom-* and can be replayed with
# build/fuzz/fuzz/TARGET FILE.
# fuzz.sh --build-only builds the targets and runs none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"; shift || true
build_only=0
if [ "$seconds" = "--build-only" ]; then build_only=1; fi
dir="${VK_FUZZ_BUILD_DIR:-$root/build/fuzz}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
# clang without its runtime package cannot link libFuzzer.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: clang++ cannot link libFuzzer (package libclang-rt-dev), fuzz targets skipped"
  exit 0
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# VK_UNITY_BUILD=ON compiles vk_core in groups, as ./test does; line tables are all a
# crash report needs to name file and line.
CC=clang CXX=clang++ "$root/scripts/configure.sh" "$dir" Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVK_BUILD_FUZZ=ON -DVK_BUILD_TESTS=OFF -DVK_BUILD_BENCH=OFF \
  -DVK_UNITY_BUILD="${VK_UNITY_BUILD:-OFF}" -DVK_USE_LLD=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
build_jobs=()
if [ -n "${VK_FUZZ_BUILD_JOBS:-}" ]; then build_jobs=(-j "$VK_FUZZ_BUILD_JOBS"); fi
cmake --build "$dir" --target vk_fuzz "${build_jobs[@]}"
if [ "$build_only" = 1 ]; then exit 0; fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cores="$(nproc 2>/dev/null || echo 2)"
parallel="${VK_FUZZ_JOBS:-$(( cores < 4 ? cores : 4 ))}"
logs="$dir/logs"
mkdir -p "$logs"
pids=()
names=()
failed=0
wait_one() {
  local pid="${pids[0]}" name="${names[0]}"
  pids=("${pids[@]:1}"); names=("${names[@]:1}")
  if wait "$pid"; then
    echo "fuzz: $name: $(grep -E '^Done [0-9]+ runs' "$logs/$name.log" || echo done)," \
      "$(grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$logs/$name.log" | tr '\n' ' ')" \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$logs/$name.log" | tail -n 1)"
  else
    echo "fuzz: $name FAILED, see $logs/$name.log"; tail -n 60 "$logs/$name.log"; failed=1
  fi
}
for name in "${targets[@]}"; do
  if [ ! -x "$dir/fuzz/$name" ]; then
    echo "fuzz: no target $name"; failed=1; continue
  fi
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  # Leaks are looked for after every input; the system libraries' own are listed
  # with the test suite's.
  ( cd "$logs" && LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS="print_stacktrace=1" QT_QPA_PLATFORM=offscreen \
      exec "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$name" ) >"$logs/$name.log" 2>&1 &
  pids+=("$!"); names+=("$name")
  if [ ${#pids[@]} -ge "$parallel" ]; then wait_one; fi
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done
exit "$failed"
