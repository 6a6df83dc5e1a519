#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/quillbox.sh run    install, build and start the program
#   scripts/quillbox.sh test   install, build and run the whole test suite
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/install-deps.sh
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
# The test build turns every compiler warning into an error. The program
# alone leaves the choice as it is (off in a new build folder), so running
# the program after the tests does not build everything again.
werror=""
if [ "$mode" = test ]; then werror="-DQUILLBOX_WERROR=ON"; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} $launcher \
  $werror ${CMAKE_EXTRA:-} >/dev/null

case "$mode" in
  run)
    # Only the program itself: tests and benchmarks are not needed to use it.
    cmake --build "$build" -j "$jobs" --target quillbox
    exec "$build/src/quillbox"
    ;;
  test)
    # Every source file is laid out by the project's .clang-format.
    if git rev-parse --git-dir >/dev/null 2>&1; then
      git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
    fi
    # Includes run one way between the source folders.
    bash scripts/check-layers.sh
    # The core and the fuzz targets also build with clang.
    bash scripts/clang-build.sh
    cmake --build "$build" -j "$jobs"
    cd "$build"
    export QT_QPA_PLATFORM=offscreen
    # The lookup service tests need a session bus of their own.
    exec dbus-run-session -- ctest --output-on-failure -j "$jobs" --timeout 300
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
