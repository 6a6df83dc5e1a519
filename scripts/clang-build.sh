#!/usr/bin/env bash
# Builds the core and the libFuzzer targets of tests/fuzz with clang, in a
# folder of their own (CLANG_BUILD_DIR, build-clang by default): the core is
# instrumented for coverage and the sanitizers, and clang's warnings are
# errors. The test run builds it so the code keeps compiling with clang;
# bench/fuzz.sh builds it to run the targets.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CLANG_BUILD_DIR:-build-clang}
jobs=$(nproc 2>/dev/null || echo 2)
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
  -DQUILLBOX_WERROR=ON -DQUILLBOX_FUZZ=ON -DQUILLBOX_BUILD_TESTS=OFF \
  -DQUILLBOX_BUILD_BENCH=OFF $launcher >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets
