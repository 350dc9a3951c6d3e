#!/usr/bin/env bash
# The build by hand on a machine without GoogleTest: configuring succeeds,
# says in one line that the tests are skipped, and leaves the game and its
# tool to build, and no test. The same sources with GoogleTest at hand are
# configured beside it, so that the check can tell the two apart. Nothing is
# compiled. Any failed check ends the test with status 1.
#
# Usage: build_by_hand_test.sh CMAKE SOURCE_FOLDER
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 CMAKE SOURCE_FOLDER" >&2
  exit 2
fi
cmake=$1 source_folder=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvorin-build-by-hand.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

skipped="GoogleTest not found (Debian's libgtest-dev): the tests are skipped"
# Each case: the folder's name, the words that hide GoogleTest or none, how
# many times the line comes, and whether the test targets are there.
while IFS='|' read -r name words want_lines want_tests; do
  read -r -a argv <<<"$words"
  folder=$scratch/$name
  status=0
  "$cmake" -S "$source_folder" -B "$folder" -DCMAKE_BUILD_TYPE=Release "${argv[@]}" \
    >"$scratch/$name.out" 2>&1 || status=$?
  if [[ $status != 0 ]]; then
    cat "$scratch/$name.out" >&2
    fail "configuring $name: status $status"
    continue
  fi
  lines=$(grep -cxF -- "-- $skipped" "$scratch/$name.out" || true)
  [[ $lines == "$want_lines" ]] || fail "configuring $name said '$skipped' $lines times, not $want_lines"
  targets=$("$cmake" --build "$folder" --target help 2>&1)
  for target in talvorin talvorin-puzzles; do
    grep -qE "^\.\.\. $target( |$)" <<<"$targets" || fail "$name: no target $target"
  done
  tests=no
  grep -qE '^\.\.\. [a-z_]+_tests( |$)' <<<"$targets" && tests=yes
  [[ $tests == "$want_tests" ]] || fail "$name: test targets there: $tests, not $want_tests"
  [[ -e $folder/CTestTestfile.cmake ]] && tests=yes
  [[ $tests == "$want_tests" ]] || fail "$name: ctest would find tests: $tests, not $want_tests"
done <<CASES
without-gtest|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|1|no
with-gtest||0|yes
CASES

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the build by hand: all checks passed"
