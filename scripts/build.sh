#!/usr/bin/env bash
# Configures and builds the program and its tests into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Ninja only reruns moc/uic when a known input changed; a header or form added
# since the last build is missed. Letting autogen look again is cheap.
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build -- -j"$(nproc)"
