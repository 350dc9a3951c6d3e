#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks what landed where, and then
# plays the installed game in tmux from an empty directory, with HOME and
# XDG_DATA_HOME in scratch folders: title, start prompt, play page, Esc; the
# game keeps its files in the data folder and leaves the directory empty.
# Any failed check ends the test with status 1.
#
# Usage: install_tree_test.sh CMAKE BUILD_DIR CONFIG BUILT_PUZZLE_FILE SUPPRESSIONS
set -euo pipefail

if [[ $# -ne 5 ]]; then
  echo "usage: $0 CMAKE BUILD_DIR CONFIG BUILT_PUZZLE_FILE SUPPRESSIONS" >&2
  exit 2
fi
cmake=$1
build=$2
config=$3
built_puzzles=$4
suppressions=$5

scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvorin-install-test.XXXXXX")
prefix=$scratch/prefix
play=$scratch/play
home=$scratch/home
data_home=$scratch/data
logs=$scratch/sanitizer
mkdir "$prefix" "$play" "$home" "$data_home" "$logs"
socket="talvorin-install-$$-$RANDOM"
server_started=0

cleanup() {
  if [[ $server_started -eq 1 ]]; then
    local socket_path
    socket_path=$(tmux -L "$socket" display -p '#{socket_path}' 2>/dev/null || true)
    tmux -L "$socket" kill-server 2>/dev/null || true
    [[ -n "$socket_path" ]] && rm -f "$socket_path"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Stops at once: what follows depends on this check.
die() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- the install --------------------------------------------------------------
"$cmake" --install "$build" --config "$config" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; die "cmake --install failed"; }

for program in talvorin talvorin-puzzles; do
  [[ -f "$prefix/bin/$program" && -x "$prefix/bin/$program" ]] ||
    fail "$prefix/bin/$program is missing or not executable"
done

version=$("$prefix/bin/talvorin-puzzles" --version 2>&1) || fail "installed talvorin-puzzles --version failed"
[[ "$version" == "talvorin-puzzles "* ]] || fail "talvorin-puzzles --version printed: $version"
release=${version#talvorin-puzzles }
release=${release%%$'\n'*}

# The game's --help and --version print and touch no folder.
in_play() {
  (cd "$play" && env HOME="$home" XDG_DATA_HOME="$data_home" "$@" </dev/null)
}
version=$(in_play "$prefix/bin/talvorin" --version 2>&1) || fail "installed talvorin --version failed"
[[ "$version" == "talvorin "[0-9]* ]] || fail "talvorin --version printed: $version"
help=$(in_play "$prefix/bin/talvorin" --help 2>&1) || fail "installed talvorin --help failed"
[[ "$help" == "Usage: talvorin "* ]] || fail "talvorin --help printed: $help"
for folder in "$play" "$home" "$data_home"; do
  [[ -z $(ls -A "$folder") ]] || fail "talvorin --help or --version wrote to $folder: $(ls -A "$folder")"
done

installed_puzzles=$prefix/share/talvorin/qelvtar.rnd
if [[ ! -f "$installed_puzzles" ]]; then
  fail "$installed_puzzles is missing"
else
  cmp -s "$built_puzzles" "$installed_puzzles" ||
    fail "the installed puzzle file differs from the built one ($built_puzzles)"
  size=$(stat -c %s "$installed_puzzles")
  if [[ $size -eq 0 || $((size % 26)) -ne 0 ]]; then
    fail "the installed puzzle file has $size bytes, not a positive multiple of 26"
  fi
fi

for page in talvorin talvorin-puzzles; do
  file=$prefix/share/man/man6/$page.6
  if [[ ! -f "$file" ]]; then
    fail "$file is missing"
    continue
  fi
  if ! command -v man >/dev/null; then
    echo "note: man is not installed; not rendering $page.6" >&2
    continue
  fi
  text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$scratch/man.err") ||
    { cat "$scratch/man.err" >&2; fail "man -l $file failed"; continue; }
  [[ ! -s "$scratch/man.err" ]] || fail "$page.6 renders with warnings: $(cat "$scratch/man.err")"
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$heading" <<<"$text" || fail "$page.6 rendered without a $heading section"
  done
  grep -q "^ *$page - " <<<"$text" || fail "$page.6 has no NAME line for $page"
  # The footer names the release, as --version does, and the page stands in
  # the build folder as installed, for reading before installing.
  grep -q "^talvorin $release " <<<"$text" ||
    fail "$page.6's footer does not name talvorin $release: $(tail -n 1 <<<"$text")"
  grep -q '@[A-Z_]*@' "$file" && fail "$page.6 holds a placeholder: $(grep '@[A-Z_]*@' "$file")"
  cmp -s "$file" "$build/$page.6" || fail "$build/$page.6 is not the page installed"
done
if command -v man >/dev/null; then
  text=$(MANWIDTH=80 man -l "$prefix/share/man/man6/talvorin.6" 2>/dev/null || true)
  grep -qx OPTIONS <<<"$text" || fail "talvorin.6 rendered without an OPTIONS section"
  for option in --dir --help --version --self-blink XDG_DATA_HOME COLORTERM; do
    grep -q -- "$option" <<<"$text" || fail "talvorin.6 does not name $option"
  done
fi

desktop=$prefix/share/applications/talvorin.desktop
if [[ ! -f "$desktop" ]]; then
  fail "$desktop is missing"
else
  [[ $(head -n 1 "$desktop") == "[Desktop Entry]" ]] || fail "talvorin.desktop does not begin with [Desktop Entry]"
  for line in Type=Application Terminal=false "Exec=talvorin --window"; do
    grep -qx "$line" "$desktop" || fail "talvorin.desktop lacks the line $line"
  done
  categories=$(grep -x 'Categories=.*' "$desktop" || true)
  [[ "$categories" == *"Game;"* && "$categories" == *"LogicGame;"* ]] ||
    fail "talvorin.desktop categories are '$categories', not Game and LogicGame"
fi

for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/talvorin.png
  [[ -f "$icon" ]] || { fail "$icon is missing"; continue; }
  header=$(od -A n -t x1 -j 12 -N 12 "$icon" | tr -d ' \n')
  [[ "$header" == 49484452$(printf '%08x%08x' "$size" "$size") ]] ||
    fail "$icon is not a PNG of $size x $size pixels (IHDR bytes $header)"
done
[[ -f "$prefix/share/icons/hicolor/scalable/apps/talvorin.svg" ]] || fail "the SVG icon is missing"
for document in LICENSE copyright changelog; do
  [[ -s "$prefix/share/doc/talvorin/$document" ]] || fail "share/doc/talvorin/$document is missing"
done

# --- the installed game, run from an empty directory --------------------------
tmux_() { tmux -L "$socket" "$@"; }
screen() { tmux_ capture-pane -p -t game 2>/dev/null || true; }
# The waits below poll for what they expect, every tenth of a second until a
# deadline; the sleep in each is that interval, not a wait for the game.

# Waits until the pane shows TEXT (fixed string); generous, since the
# sanitizer build starts slowly on a busy machine.
wait_for_text() {
  local text=$1 deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  return 1
}
# The play page: the start prompt gone and the timer running from 00:00.
wait_for_play_page() {
  local deadline=$((SECONDS + 60)) now
  while ((SECONDS < deadline)); do
    now=$(screen)
    if ! grep -qF "T y p e   < F 7 >" <<<"$now" && grep -qE "T I M E R" <<<"$now" &&
      grep -qE "[0-5] [0-9] : [0-5] [0-9]" <<<"$now"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# The shell around the game writes the game's exit status to a file as its
# last act. tmux's own #{pane_dead_status} is not used: tmux 3.3 sometimes
# marks the pane dead on the terminal's close and never fills the status in.
status_file=$scratch/status
wait_for_end() {
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    [[ -s "$status_file" && $(tmux_ display -p -t game '#{pane_dead}' 2>/dev/null) == 1 ]] && return 0
    sleep 0.1
  done
  return 1
}
show() {
  echo "--- the screen: $1" >&2
  screen >&2
}

command="cd '$play' && env LANG=C.UTF-8 SDL_AUDIODRIVER=dummy HOME='$home' XDG_DATA_HOME='$data_home'"
command+=" ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=$logs/asan"
command+=" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
command+=" LSAN_OPTIONS=suppressions=$suppressions"
command+=" '$prefix/bin/talvorin'; echo \$? >'$status_file'"
# remain-on-exit is set before the session starts, so a game that ends at once
# still leaves its last screen behind.
tmux_ -f /dev/null start-server \; set-option -g remain-on-exit on \; \
  new-session -d -s game -x 80 -y 25 "$command"
server_started=1

wait_for_text "Type the Esc key to begin :" || { show "no title"; die "the title screen did not appear"; }
tmux_ send-keys -t game Escape
wait_for_text "T y p e   < F 7 >   t o   s t a r t" || { show "no start prompt"; die "the start prompt did not appear"; }
tmux_ send-keys -t game F7
wait_for_play_page || { show "no play page"; die "F7 did not start the game"; }
tmux_ send-keys -t game Escape
wait_for_end || { show "still running"; die "the game did not end on Esc"; }

status=$(<"$status_file")
[[ "$status" == 0 ]] || { show "after Esc"; fail "the game ended with status $status, not 0"; }

# Started from a folder without its files, the game keeps them in the data
# folder.
files=$data_home/talvorin
for name in qelvtar.rnd qelvtar.spd qelvtar.mov; do
  [[ -f "$files/$name" ]] || fail "the game did not create $name in $files"
done
if [[ -f "$files/qelvtar.rnd" ]]; then
  cmp -s "$built_puzzles" "$files/qelvtar.rnd" ||
    fail "the puzzle file the game wrote differs from the built-in set"
fi
others=$(cd "$files" && ls -A | grep -vxE 'qelvtar\.(rnd|spd|mov)' || true)
[[ -z "$others" ]] || fail "the game left other files in $files: $others"
others=$(cd "$data_home" && ls -A | grep -vx talvorin || true)
[[ -z "$others" ]] || fail "the game left other files in XDG_DATA_HOME: $others"
for folder in "$play" "$home"; do
  [[ -z $(ls -A "$folder") ]] || fail "the game wrote to $folder: $(ls -A "$folder")"
done

for report in "$logs"/*; do
  [[ -e "$report" ]] || continue
  echo "--- $(basename "$report")" >&2
  cat "$report" >&2
  fail "a sanitizer reported a fault"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install tree and installed game: all checks passed"
