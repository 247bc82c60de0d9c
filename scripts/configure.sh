#!/usr/bin/env bash
# configure.sh BUILD_DIR BUILD_TYPE [extra cmake args...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; type="$2"; shift 2
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# A folder configured before keeps its cache; it is configured again only when the options
# asked for differ from the last ones, so a changed setting of ./test reaches an existing folder.
stamp="$dir/.vk-configure-args"
args="$(printf '%s\n' "$type" "$@")"
# Another compiler needs a fresh cache: CMake would drop the old one itself, and with it every
# option given here, so the folder is configured from the start instead.
compilers() { grep -E '^-DCMAKE_(C|CXX)_COMPILER=' || true; }
if [ -f "$dir/build.ninja" ] && [ "$(compilers 2>/dev/null <"$stamp")" != "$(printf '%s\n' "$args" | compilers)" ]; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja"
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@"
  printf '%s\n' "$args" >"$stamp"
elif [ "$(cat "$stamp" 2>/dev/null)" != "$args" ]; then
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@"
  printf '%s\n' "$args" >"$stamp"
fi
