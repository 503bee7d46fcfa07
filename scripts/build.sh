#!/usr/bin/env bash
# Configures and builds into ./build: every target (program, tests and
# benchmarks), or only the targets named as arguments ("pelkari").
# PELKARI_BUILD names another build folder; PELKARI_SANITIZE=1 builds with
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
builddir="${PELKARI_BUILD:-build}"

# ccache may reuse results across clones and worktrees (paths relative to
# the checkout) and for the tests' precompiled header.
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

config=(-DCMAKE_BUILD_TYPE=Release)
if [ "${PELKARI_SANITIZE:-0}" = 1 ]; then
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  config+=("-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags"
           "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
           "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined")
fi
cmake -S . -B "$builddir" -G Ninja "${config[@]}" >/dev/null
# Nothing generated is touched here: a file added to a folder re-runs CMake
# through its CONFIGURE_DEPENDS globs, which hands the new header or form to
# moc and uic; forcing them again would rewrite their output and recompile
# and relink everything that uses it, at every start.
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$builddir" "${targets[@]}" -- -j"${PELKARI_JOBS:-$(nproc)}"
