#!/usr/bin/env bash
# Starts a throwaway PostgreSQL loaded with the cloud schema and the cloud gateway on 127.0.0.1,
# and prints the two settings that point the application at it. Ctrl-C stops both and removes the
# database. Usage: scripts/local-cloud.sh [BUILD_DIR] [gateway options, e.g. --port 54321 --confirm-email]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/test}"
[ $# -gt 0 ] && shift
gateway="$build/tools/cloud-gateway/vk-cloud-gateway"
if [ ! -x "$gateway" ]; then
  echo "build the gateway first: cmake --build $build --target vk-cloud-gateway" >&2
  exit 1
fi
exec "$gateway" --throwaway "$root/server/migrations" "$@"
