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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_EXTRA:-} >/dev/null
cmake --build "$build" -j "$jobs"

case "$mode" in
  run)
    exec "$build/quillbox"
    ;;
  test)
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
