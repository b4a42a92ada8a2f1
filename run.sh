#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages scripts/packages.txt

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target rirezi
exec "$build/app/rirezi"
