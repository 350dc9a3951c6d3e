#!/usr/bin/env bash
# ./play without building: a copy of the script in a scratch checkout whose
# tools/install-deps and cmake are stand-ins and whose build/talvorin is the
# game already built. Checks that it builds first, then hands the words given
# to it to the game unchanged in the folder it was started in, and that
# without a usable HOME the player reads the game's one line, not a shell's
# error. Any failed check ends the test with status 1.
#
# Usage: play_test.sh PLAY_SCRIPT GAME_BINARY
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 PLAY_SCRIPT GAME_BINARY" >&2
  exit 2
fi
play_script=$1
binary=$(realpath "$2")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvorin-play-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
checkout=$scratch/checkout
mkdir -p "$checkout/tools" "$checkout/build" "$scratch/stubs"
cp "$play_script" "$checkout/play"
ln -s "$binary" "$checkout/build/talvorin"
printf '#!/bin/sh\nexit 0\n' >"$checkout/tools/install-deps"
# cmake notes each call, one line of words each, and does nothing.
calls=$scratch/cmake-calls
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$calls" >"$scratch/stubs/cmake"
chmod +x "$checkout/tools/install-deps" "$scratch/stubs/cmake"
export PATH="$scratch/stubs:$PATH"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[[ -x $play_script ]] || fail "$play_script is not executable"
# Where an empty HOME used to send the files; only looked at, never removed.
root_folder=/.local/share/talvorin
root_folder_there=0
[[ -e $root_folder ]] && root_folder_there=1

# Runs ./play from an empty folder of its own, without a terminal, with HOME
# and XDG_DATA_HOME in folders of their own, then the environment words
# given before "--", then the play's own words after it. Leaves the status
# in $status, the output in $out and $err, the folders in $here, $home and
# $data.
run=0
play() {
  run=$((run + 1))
  here=$scratch/run$run/here home=$scratch/run$run/home data=$scratch/run$run/data
  mkdir -p "$here" "$home" "$data"
  local environment=()
  while [[ $1 != "--" ]]; do
    environment+=("$1")
    shift
  done
  shift
  rm -f "$calls"
  status=0
  (cd "$here" && env HOME="$home" XDG_DATA_HOME="$data" "${environment[@]}" \
    "$checkout/play" "$@" </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
  out=$(<"$scratch/out")
  err=$(<"$scratch/err")
}
# Whether the folder holds nothing.
empty() { [[ -z $(ls -A "$1") ]]; }
expect() {
  local what=$1 want_status=$2 want_err=$3
  [[ $status == "$want_status" ]] || fail "$what: status $status, not $want_status"
  [[ $err == "$want_err" ]] || fail "$what: standard error was '$err', not '$want_err'"
}

no_folder="talvorin: no folder for the game's files: neither XDG_DATA_HOME nor HOME is an absolute path (give one with --dir DIR)"

# --- no usable HOME: the game's one line, and nothing written -----------------
for case in "env -u HOME -u XDG_DATA_HOME" "HOME= XDG_DATA_HOME=" "HOME= env -u XDG_DATA_HOME" \
  "HOME=home XDG_DATA_HOME=data"; do
  read -r -a words <<<"$case"
  play "${words[@]}" --
  expect "$case ./play" 1 "$no_folder"
  [[ -z $out ]] || fail "$case ./play printed: $out"
  for folder in "$here" "$home" "$data"; do
    empty "$folder" || fail "$case ./play wrote to $folder: $(ls -A "$folder")"
  done
  if [[ $root_folder_there -eq 0 && -e $root_folder ]]; then
    fail "$case ./play made $root_folder"
    root_folder_there=1
  fi
done

# --- built first, in the checkout's build/ ------------------------------------
play -- --version
expect "./play --version" 0 ""
[[ $out == "$("$binary" --version)" ]] || fail "./play --version printed '$out'"
[[ $(sed -n 1p "$calls" 2>/dev/null) == "-S $checkout -B $checkout/build "* ]] ||
  fail "./play did not configure build/ first: $(cat "$calls" 2>/dev/null)"
[[ $(sed -n 2p "$calls" 2>/dev/null) == "--build $checkout/build "* ]] ||
  fail "./play did not build build/ second: $(cat "$calls" 2>/dev/null)"

# --- the words reach the game as they were given ------------------------------
play -- --bogus
expect "./play --bogus" 2 "talvorin: unknown option '--bogus' (try --help)"

# The game takes --dir and finds it has no terminal before it makes the
# folder, so it makes none.
play -- --dir "two words/games"
expect "./play --dir 'two words/games'" 1 "talvorin: standard input and output must be a terminal"
[[ ! -e "$here/two words" ]] || fail "./play --dir 'two words/games' made a folder without a terminal: $(ls -A "$here")"
# With a file in the way in the folder ./play was started in, the game names
# the folder as given: the words arrive whole and nothing moved the game away
# from that folder.
next_here=$scratch/run$((run + 1))/here
mkdir -p "$next_here"
printf 'mine' >"$next_here/two words"
play -- --dir "two words/games"
expect "./play --dir 'two words/games' past a file" 1 "talvorin: two words/games: Not a directory"
[[ $(cat "$here/two words") == mine ]] || fail "./play --dir 'two words/games' changed the file in the way"
empty "$home" || fail "./play --dir wrote to HOME: $(ls -A "$home")"
empty "$data" || fail "./play --dir wrote to XDG_DATA_HOME: $(ls -A "$data")"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "./play: all checks passed"
