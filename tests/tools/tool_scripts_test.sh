#!/usr/bin/env bash
# The checkout's helper scripts as a player meets them, each copied into a
# scratch checkout and run with stand-ins for what it would start (dpkg-query,
# apt-get and sudo; the page's build and node; cmake and tmux), so that
# nothing is installed, built or measured:
# - tools/install-deps names what it installs in one line, says nothing when
#   nothing is missing, and shows apt-get's output only when that fails; the
#   README's build by hand names the same packages;
# - tools/serve-web refuses a port that cannot be in one line, before it
#   installs or builds anything, and hands a good one to the server;
# - bench/run refuses a game that is not there in one line, before anything
#   starts, and measures one given by a path from the current folder.
# Any failed check ends the test with status 1.
#
# Usage: tool_scripts_test.sh SOURCE_FOLDER
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 SOURCE_FOLDER" >&2
  exit 2
fi
source_folder=$(realpath "$1")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvorin-tool-scripts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
checkout=$scratch/checkout stubs=$scratch/stubs calls=$scratch/calls
mkdir -p "$checkout/tools" "$checkout/bench" "$stubs"
cp "$source_folder/tools/install-deps" "$source_folder/tools/serve-web" "$checkout/tools/"
cp "$source_folder/bench/run" "$checkout/bench/"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A stand-in command: notes its name and words as one line in $calls, then
# runs the rest of its script.
stub() {
  local path=$1 body=${2:-}
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n%s\n' "$(basename "$path")" "$calls" "$body" >"$path"
  chmod +x "$path"
}
# Runs a command with the stand-ins first on PATH, leaving the status in
# $status, the output in $out and $err.
run() {
  rm -f "$calls"
  status=0
  env PATH="$stubs:$PATH" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  out=$(<"$scratch/out")
  err=$(<"$scratch/err")
}
called() { cat "$calls" 2>/dev/null || true; }

# --- tools/install-deps ---------------------------------------------------------
# dpkg-query knows the packages listed in $scratch/installed; apt-get chatters
# as the real one does, and fails while $scratch/apt-fails-N exists for its
# N-th call.
stub "$stubs/dpkg-query" "grep -qx \"\$3\" '$scratch/installed' && printf 'install ok installed'"
stub "$stubs/sudo" 'exec "$@"'
stub "$stubs/apt-get" "
n=\$(grep -c '^apt-get' '$calls')
echo 'Reading package lists... Done'
echo 'Setting up the packages...'
[ ! -e '$scratch/apt-fails-'\$n ] || { echo 'E: Unable to locate package' >&2; exit 100; }"
base=(g++ make cmake libncurses-dev libsdl2-dev libsdl2-ttf-dev fonts-pc)
install_deps() {
  rm -f "$scratch"/apt-fails-*
  printf '%s\n' "${@:2}" >"$scratch/installed"
  local fails
  for fails in $1; do touch "$scratch/apt-fails-$fails"; done
  run "$checkout/tools/install-deps"
}
installing="Installing the packages TALVORIN needs: make fonts-pc"
apt_install="apt-get install -y -q --no-install-recommends make fonts-pc"

install_deps "" "${base[@]}"
[[ $status == 0 && -z $out && -z $err ]] ||
  fail "install-deps with all there: status $status, printed '$out' '$err'"
[[ -z $(called | grep '^apt-get') ]] || fail "install-deps with all there ran $(called)"

# Each case: the apt-get calls that fail, then the calls wanted.
while IFS='|' read -r failing want_calls; do
  install_deps "$failing" g++ cmake libncurses-dev libsdl2-dev libsdl2-ttf-dev
  [[ $status == 0 && -z $out && $err == "$installing" ]] ||
    fail "install-deps, apt-get failing at '$failing': status $status, printed '$out' '$err'"
  got=$(called | grep '^apt-get' | paste -sd '|')
  [[ $got == "$want_calls" ]] || fail "install-deps, apt-get failing at '$failing': calls '$got'"
done <<CASES
|$apt_install
1|$apt_install|apt-get update -q|$apt_install
CASES

install_deps "1 3" g++ cmake libncurses-dev libsdl2-dev libsdl2-ttf-dev
[[ $status == 1 && -z $out ]] || fail "install-deps with apt-get failing: status $status, printed '$out'"
[[ $(head -n 1 <<<"$err") == "$installing" && $err == *"E: Unable to locate package"* &&
  $(tail -n 1 <<<"$err") == "install-deps: apt-get could not install make fonts-pc (its output is above)" ]] ||
  fail "install-deps with apt-get failing showed: '$err'"

# README's build by hand names the packages install-deps installs, all of them
# and no other: here everything is missing, and apt-get is asked for the lot.
cp "$source_folder/README.md" "$scratch/README.md"
printf '' >"$scratch/installed"
rm -f "$scratch"/apt-fails-*
run "$checkout/tools/install-deps" --test
installed=$(called | sed -n 's/^apt-get install -y -q --no-install-recommends //p' | tr ' ' '\n' | sort)
named=$(sed -n '/^Packages:/,/install-deps \[--test\]/p' "$scratch/README.md" | tr '\n' ' ' |
  sed 's/`tools\/install-deps[^`]*`.*//' | grep -o '`[^`]*`' | tr -d '`' | tr ' ' '\n' | sed '/^$/d' | sort)
[[ -n $installed && $installed == "$named" ]] ||
  fail "README names the packages '$(echo $named)', install-deps --test installs '$(echo $installed)'"

# --- tools/serve-web ------------------------------------------------------------
stub "$checkout/tools/install-deps"
stub "$checkout/tools/build-web"
stub "$stubs/node"
port_line() { echo "serve-web: the port must be a number from 0 to 65535, not '$1'"; }
while IFS='|' read -r words want_err; do
  read -r -a argv <<<"$words"
  run "$checkout/tools/serve-web" "${argv[@]}"
  [[ $status == 2 && -z $out && $err == "$want_err" ]] ||
    fail "serve-web $words: status $status, printed '$out' '$err'"
  [[ -z $(called) ]] || fail "serve-web $words went on to: $(called)"
done <<CASES
--port|serve-web: --port needs a number from 0 to 65535
--port abc|$(port_line abc)
--port 65536|$(port_line 65536)
--port -1|$(port_line -1)
--port 80x|$(port_line 80x)
--port=|$(port_line "")
--port 8037 --bogus|serve-web: unknown argument --bogus
CASES
for words in "--port 0" "--port=65535" "--port 08080"; do
  read -r -a argv <<<"$words"
  run "$checkout/tools/serve-web" "${argv[@]}"
  port=${words##*[ =]}
  [[ $status == 0 ]] || fail "serve-web $words: status $status, printed '$err'"
  [[ $(called | grep '^node') == "node $checkout/tools/web-server.js $checkout/build-web/site --port $port" ]] ||
    fail "serve-web $words did not serve on port $port: $(called)"
done

# --- bench/run ------------------------------------------------------------------
# A game folder from elsewhere, with a stand-in speaker measurer beside the
# game, as the release build puts it: only the sound part runs, and its row
# shows whether bench/run found the measurer by the path it was given.
stub "$stubs/cmake"
stub "$stubs/tmux"
mkdir -p "$scratch/games/built/bench" "$scratch/elsewhere"
stub "$scratch/games/built/talvorin"
stub "$scratch/games/built/bench/talvorin-speaker-bench" 'echo "12 (10-14, n=9)"'
touch "$scratch/games/not-a-program"
no_game() { echo "bench/run: no game to measure at $1 (give a built talvorin, such as build/talvorin)"; }
cd "$scratch/games"
while IFS='|' read -r words want_err; do
  read -r -a argv <<<"$words"
  run "$checkout/bench/run" "${argv[@]}"
  [[ $status == 2 && -z $out && $err == "$want_err" ]] ||
    fail "bench/run $words: status $status, printed '$out' '$err'"
  [[ -z $(called) ]] || fail "bench/run $words went on to: $(called)"
done <<CASES
missing/talvorin|$(no_game missing/talvorin)
talvorin|$(no_game talvorin)
not-a-program|$(no_game not-a-program)
../elsewhere|$(no_game ../elsewhere/talvorin)
built/talvorin built/talvorin|bench/run: one BINARY at most, not 2 words (see the head of bench/run)
CASES
for given in built/talvorin built ./built/../built/talvorin; do
  run env BENCH_PARTS=sound "$checkout/bench/run" "$given"
  [[ $status == 0 ]] || fail "bench/run $given: status $status, printed '$err'"
  grep -q '^speaker (dummy): first tone after a silence  *12 (10-14, n=9)' <<<"$out" ||
    fail "bench/run $given did not measure the game it was given: $out"
  [[ -z $(called | grep -v talvorin-speaker-bench) ]] || fail "bench/run $given started: $(called)"
done
cd "$scratch/elsewhere"
run env BENCH_PARTS=sound "$checkout/bench/run" ../games/built/talvorin
grep -q '12 (10-14, n=9)' <<<"$out" || fail "bench/run ../games/built/talvorin did not measure it: $out $err"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "tool scripts: all checks passed"
