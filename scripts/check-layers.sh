#!/usr/bin/env bash
# Includes run one way: a folder includes only from its own layer or below.
#   engine (with engine/sqlite) < core < data (with data/duplicates) < features (app, search,
#   import, export, print, maintenance, enhance, prefs, setup, sync) < widgets
#   (shared widgets)
#   < <feature>/widgets < ui (the main window and the program's assembly)
# Prints every include that runs upwards and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"
rank() {
  case "$1" in
    engine/*) echo 0 ;;
    core/*) echo 1 ;;
    */widgets/*) echo 5 ;;
    widgets/*) echo 4 ;;
    data/*) echo 2 ;;
    ui/*) echo 6 ;;
    main.cpp) echo 7 ;;
    *) echo 3 ;;
  esac
}
bad=0
while IFS= read -r -d '' file; do
  from=$(rank "$file")
  while IFS= read -r inc; do
    [ -f "$inc" ] || continue
    to=$(rank "$inc")
    if [ "$to" -gt "$from" ]; then
      echo "$file includes $inc"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | tr '\n' '\0')
exit $bad
