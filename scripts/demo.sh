#!/usr/bin/env bash
# Builds the extension, starts a throwaway PostgreSQL 18 server with it
# installed, runs the examples and removes the server again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
cmake --build "$build" --target demo
