#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz, JOBS at a time (1 by default):
#   [JOBS=3] bench/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (60 by default); all targets unless some are named.
# Builds them (scripts/clang-build.sh), seeds each corpus in the build folder
# from the fixtures of ../shared/fixtures that fit the target plus small
# files written here, runs each target and prints libFuzzer's final figures
# (executions, coverage, features). A crash, hang (over 10 s) or allocation
# over 1 GB stops that target; its input is kept under
# <build>/fuzz-artifacts/<target>/ (until that target runs again) and the
# script ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all=(dbf_fuzz paradox_blob_fuzz paradox_fuzz access_fuzz text_delimited_fuzz text_fixed_fuzz
  csv_fuzz vcard_fuzz ini_fuzz)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

build=${CLANG_BUILD_DIR:-build-clang}
fixtures=${QUILLBOX_FIXTURES:-../shared/fixtures}
bash scripts/install-deps.sh
CLANG_BUILD_DIR=$build bash scripts/clang-build.sh

# Two bytes, little-endian: the length of the first file of a two-file input.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
# A two-file input: the first file's length (at most 65535 bytes of it), the
# first file, the second.
pair() {
  local first=$1 second=$2 size
  size=$(stat -c %s "$first")
  ((size > 65535)) && size=65535
  le16 "$size"
  head -c "$size" "$first"
  [ -f "$second" ] && cat "$second"
  return 0
}
# The sibling of a file with another extension, in any letter case.
sibling() {
  find "$(dirname "$1")" -maxdepth 1 -iname "$(basename "${1%.*}").$2" | head -n 1
}
fixtureFiles() { # folder, name pattern
  [ -d "$fixtures/$1" ] && find "$fixtures/$1" -maxdepth 1 -type f -iname "$2" | sort
  return 0
}

seed() {
  local target=$1 dir=$2 f n=0
  case $target in
  dbf_fuzz)
    for f in $(fixtureFiles dbase '*.dbf') $(fixtureFiles foxpro '*.dbf'); do
      memo=$(sibling "$f" dbt)
      [ -z "$memo" ] && memo=$(sibling "$f" fpt)
      pair "$f" "${memo:-/nonexistent}" >"$dir/fixture$((n++))"
    done
    printf '\x20\x00\x03\x7c\x0c\x0e\x01\x00\x00\x00\x41\x00\x0b\x00\x00\x00' >"$dir/tiny"
    ;;
  paradox_blob_fuzz)
    for f in $(fixtureFiles paradox '*.mb'); do
      { printf '\x00\x00\x10\x00\x00\x00\x05\x00\x00\x00'; cat "$f"; } >"$dir/fixture$((n++))"
    done
    ;;
  paradox_fuzz)
    for f in $(fixtureFiles paradox '*.db'); do
      pair "$f" "$(sibling "$f" mb)" >"$dir/fixture$((n++))"
    done
    ;;
  access_fuzz)
    for f in $(fixtureFiles mdb '*.mdb'); do cp "$f" "$dir/fixture$((n++))"; done
    ;;
  text_delimited_fuzz)
    for f in $(fixtureFiles csv '*.csv'); do
      { printf '\x00\x00\x0a'; cat "$f"; } >"$dir/fixture$((n++))"
    done
    printf '\x01\x01\x05Smith\tJohn\t"12 High St"\t\tLondon\r\nJones\tMary\n' >"$dir/tabs"
    printf '\x05\x00\x03"a"||"b"||c\r"d||e\r\n' >"$dir/double"
    ;;
  text_fixed_fuzz)
    for f in $(fixtureFiles csv '*.csv'); do
      { printf '\x3f\x00'; cat "$f"; } >"$dir/fixture$((n++))"
    done
    printf '\x07\x0aSmith     John      \xc3\xa9t\xc3\xa9\xe2\x82\xac\r\n\xe9t\xe9' >"$dir/mixed"
    ;;
  csv_fuzz)
    for f in $(fixtureFiles csv '*.csv'); do cp "$f" "$dir/fixture$((n++))"; done
    printf 'Surname;First Name;Notes\r\n"Smith";"John";"two\r\nlines ""quoted"""\r\n\r\n;;\r\n' \
      >"$dir/semicolons"
    ;;
  vcard_fuzz)
    for f in $(fixtureFiles vcard '*.vcf'); do cp "$f" "$dir/fixture$((n++))"; done
    printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Sm=C3=\r\n=A9th;J\r\n' \
      >"$dir/qp"
    printf 'item1.ADR;TYPE=home:;;1 Road\\, Town;;;;\r\n X-QUILLBOX-FIELD:Member No;12\r\nEND:VCARD\r\n' \
      >>"$dir/qp"
    ;;
  ini_fuzz)
    printf '[Settings]\nCountry=Australia\n; comment\n[Paths]\nNetworkPath32="/srv/office book"\n' \
      >"$dir/settings"
    printf '[ settings ]\r\ncountry = \x27 NZ \x27\r\n[Fuzz]\r\nkey=\r\nKey=old\r\n' >"$dir/cases"
    ;;
  esac
}

# Stack traces with function names and lines.
for s in llvm-symbolizer-16 llvm-symbolizer llvm-symbolizer-14; do
  if command -v "$s" >/dev/null 2>&1; then
    export ASAN_SYMBOLIZER_PATH UBSAN_SYMBOLIZER_PATH
    ASAN_SYMBOLIZER_PATH=$(readlink -f "$(command -v "$s")")
    UBSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH
    break
  fi
done

# Runs one target and prints its report in one piece when it ends; the
# status is that of the run (1 when it found a fault).
run() {
  local target=$1 corpus=$build/fuzz-corpus/$1 artifacts=$build/fuzz-artifacts/$1
  local log=$build/fuzz-$1.log pid status done_line report
  rm -rf "$artifacts" "$build/fuzz-$target.summary"
  mkdir -p "$corpus" "$artifacts"
  seed "$target" "$corpus"
  report="== $target: $seconds s, corpus $(find "$corpus" -type f | wc -l) files"$'\n'
  set +e
  "$build/tests/fuzz/$target" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -malloc_limit_mb=1024 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" >"$log" 2>&1 &
  pid=$!
  wait $pid
  status=$?
  set -e
  rm -rf "/dev/shm/quillbox-fuzz-$pid"
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  # Children of the Paradox and Access readers print figures too: the last are the fuzzer's.
  report+=$(grep -E '^stat::' "$log" | tail -n 5 | sed 's/^/   /' || true)$'\n'
  report+="   ${done_line:-no DONE line}"$'\n'
  # A sanitizer report in a reader's child process leaves an input without
  # stopping the fuzzer.
  if [ $status -eq 0 ] && [ -n "$(ls -A "$artifacts")" ]; then status=1; fi
  if [ $status -ne 0 ]; then
    report+="   FOUND A FAULT (exit $status); input kept in $artifacts, log in $log"$'\n'
    report+=$(grep -E 'ERROR: (libFuzzer|AddressSanitizer)|runtime error|SUMMARY' "$log" |
      head -n 5 | sed 's/^/   /' || true)$'\n'
  fi
  printf '%s' "$report"
  echo "$target: ${done_line:-exit $status}" >"$build/fuzz-$target.summary"
  return $status
}

jobs=${JOBS:-1}
failed=0
running=0
for target in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
echo "== summary"
for target in "${targets[@]}"; do
  cat "$build/fuzz-$target.summary" 2>/dev/null || echo "$target: no result"
done
exit $failed
