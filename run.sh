#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the
# game. The game's data set (Data/) is made in code by tools/make_game_data:
# it runs when Data/ has no stamp or the stamp is older than the tool.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages scripts/packages.txt run

build=build/release
# A player's build: no tests, no benchmarks, so none of their libraries.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRIREZI_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target rirezi tool_make_game_data

tool="$build/tools/make_game_data"
stamp=Data/.generated
if [ ! -f "$stamp" ] || [ "$tool" -nt "$stamp" ]; then
    echo "Making the game's data set in Data/"
    "$tool" .
fi
exec "$build/app/rirezi"
