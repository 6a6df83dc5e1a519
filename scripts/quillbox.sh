#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   scripts/quillbox.sh run    install, build and start the program
#   scripts/quillbox.sh test   install, build and run the whole test suite
#   scripts/quillbox.sh server [stop]   start (or stop) a local PostgreSQL
#                              server holding a database for the program
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=${1:-run}

if [ "$mode" = server ]; then
  bash scripts/install-deps.sh
  # Under root the server's account could not enter root's home folder.
  if [ "$(id -u)" -eq 0 ]; then
    dir=${QUILLBOX_SERVER_DIR:-/var/lib/quillbox/server}
  else
    dir=${QUILLBOX_SERVER_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quillbox/server}
  fi
  case "${2:-start}" in
    start) exec bash scripts/pg-cluster.sh server-start "$dir" ;;
    stop) exec bash scripts/pg-cluster.sh server-stop "$dir" ;;
    *)
      echo "usage: $0 server [stop]" >&2
      exit 2
      ;;
  esac
fi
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
    # The lookup service tests need a session bus of their own; the
    # PostgreSQL tests a throwaway cluster, stopped when the tests end.
    exec bash "$root/scripts/pg-cluster.sh" run -- \
      dbus-run-session -- env QUILLBOX_PRIVATE_TEST_BUS=1 \
      ctest --output-on-failure -j "$jobs" --timeout 300
    ;;
  *)
    echo "usage: $0 run|test|server [stop]" >&2
    exit 2
    ;;
esac
