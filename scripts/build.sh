#!/usr/bin/env bash
# Configures and builds the program and its tests into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

# ccache may reuse results across clones and worktrees (paths relative to
# the checkout) and for the tests' precompiled header.
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Ninja only reruns moc/uic when a known input changed; a header or form added
# since the last build is missed. Letting autogen look again is cheap.
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build -- -j"${PELKARI_JOBS:-$(nproc)}"
