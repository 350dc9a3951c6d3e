#!/usr/bin/env bash
# ./play without building: a copy of the script in a scratch checkout whose
# tools/install-deps and cmake are stand-ins and whose build/talvorin is the
# game already built. Checks that it builds first, then hands the words given
# to it to the game unchanged in the folder it was started in, and that
# without a usable HOME the player reads the game's one line, not a shell's
# error. The stand-in build says what a real one would (Make's or Ninja's
# lines, work or none, success or failure), and the player must see one line
# of progress while there is work, nothing when there is none, and the whole
# output when it fails. Any failed check ends the test with status 1.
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
# cmake notes each call, one line of words each. Configuring chatters as the
# real one does; building prints $scratch/build-output, and each ends with
# the status in $scratch/configure-status or $scratch/build-status (0 when
# there is none).
calls=$scratch/cmake-calls
cat >"$scratch/stubs/cmake" <<STUB
#!/bin/sh
echo "\$*" >>"$calls"
if [ "\$1" = --build ]; then
  cat "$scratch/build-output" 2>/dev/null
  exit \$(cat "$scratch/build-status" 2>/dev/null || echo 0)
fi
echo "-- Configuring done"
echo "-- Build files have been written to: $checkout/build"
exit \$(cat "$scratch/configure-status" 2>/dev/null || echo 0)
STUB
chmod +x "$checkout/tools/install-deps" "$scratch/stubs/cmake"
# A build folder configured before: the runs below are later runs unless a
# case removes it.
touch "$checkout/build/CMakeCache.txt"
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

# --- what the build shows --------------------------------------------------
version=$("$binary" --version)
up_to_date_make="Consolidate compiler generated dependencies of target console
[ 50%] Built target console
[100%] Built target talvorin"
working_make="[  3%] Building CXX object console/CMakeFiles/console.dir/cp437.cpp.o
[ 45%] Linking CXX static library libconsole.a
[ 41%] Building CXX object program/CMakeFiles/program.dir/command_line.cpp.o
[ 50%] Built target console
[ 97%] Linking CXX executable talvorin
[100%] Built target talvorin"
working_ninja="[1/4] Building CXX object console/CMakeFiles/console.dir/cp437.cpp.o
[3/4] Building CXX object program/CMakeFiles/program.dir/command_line.cpp.o
[4/4] Linking CXX executable talvorin"
no_work_ninja="ninja: no work to do."
building="Building TALVORIN in build/"

# Sets up the stand-in build's output and status for the next run.
build_says() {
  printf '%s\n' "$1" >"$scratch/build-output"
  echo "$2" >"$scratch/build-status"
}

# Without a terminal: the line without its figures, once, or nothing; the
# game's output untouched. Each case: name, build output, what the player
# reads on standard error.
while IFS='|' read -r name output want_err; do
  build_says "${!output}" 0
  play -- --version
  expect "./play --version, $name" 0 "$want_err"
  [[ $out == "$version" ]] || fail "./play --version, $name: printed '$out'"
done <<CASES
make with nothing to build|up_to_date_make|
ninja with nothing to build|no_work_ninja|
make at work|working_make|$building
ninja at work|working_ninja|$building
CASES

# A first run configures the folder, and says so, before building.
rm "$checkout/build/CMakeCache.txt"
build_says "$working_make" 0
play -- --version
expect "./play --version, the first run" 0 "Configuring TALVORIN in build/
$building"
[[ $out == "$version" ]] || fail "./play --version, the first run: printed '$out'"
touch "$checkout/build/CMakeCache.txt"

# A failed build shows all it said, and the game does not start.
build_says "$working_make
play.cpp:12:3: error: 'oops' was not declared in this scope" 2
play -- --version
[[ $status == 1 ]] || fail "./play after a failed build: status $status, not 1"
[[ -z $out ]] || fail "./play started the game after a failed build: $out"
[[ $err == *"[ 45%] Linking CXX static library libconsole.a"*"error: 'oops' was not declared"* ]] ||
  fail "./play after a failed build did not show the build's output: '$err'"
[[ $(tail -n 1 <<<"$err") == "play: the build failed in $checkout/build (its output is above)" ]] ||
  fail "./play after a failed build ended with: $(tail -n 1 <<<"$err")"

# A failed configuring shows what cmake said, and builds nothing.
build_says "$working_make" 0
echo 1 >"$scratch/configure-status"
play -- --version
[[ $status == 1 && -z $out ]] || fail "./play after a failed configuring: status $status, printed '$out'"
[[ $err == "-- Configuring done"*"play: configuring failed in $checkout/build (its output is above)" ]] ||
  fail "./play after a failed configuring showed: '$err'"
grep -q -- "^--build" "$calls" && fail "./play built after a failed configuring"
rm "$scratch/configure-status"

# On a terminal the line is written over in place with the build's figures,
# the most done so far, and cleared before the game starts; with nothing to
# build the game's output is all there is.
on_terminal() {
  rm -f "$calls"
  status=0
  out=$(cd "$scratch" && env HOME="$scratch" XDG_DATA_HOME="$scratch" \
    script -qec "$checkout/play --version" /dev/null </dev/null | tr -d '\r') || status=$?
}
line() { printf '\033[K%s' "$@"; }
build_says "$working_make" 0
on_terminal
want="$(line "$building: 3%" "$building: 45%" "$building: 45%" "$building: 97%")$(line "")$version"
[[ $status == 0 && $out == "$want" ]] ||
  fail "./play on a terminal, make at work: status $status, showed $(printf %q "$out"), not $(printf %q "$want")"
build_says "$working_ninja" 0
on_terminal
want="$(line "$building: 25%" "$building: 75%" "$building: 100%")$(line "")$version"
[[ $status == 0 && $out == "$want" ]] ||
  fail "./play on a terminal, ninja at work: showed $(printf %q "$out"), not $(printf %q "$want")"
build_says "$up_to_date_make" 0
on_terminal
[[ $status == 0 && $out == "$version" ]] ||
  fail "./play on a terminal with nothing to build showed $(printf %q "$out")"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "./play: all checks passed"
