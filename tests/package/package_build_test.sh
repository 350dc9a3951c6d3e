#!/usr/bin/env bash
# Makes the Debian package with tools/build-deb in a Release build folder of
# its own, checks its control fields and what it holds, runs lintian on it
# (any error fails), and unpacks it with dpkg -x into ROOT, where the game
# tests that follow play it; and sees cpack refuse to make a package in the
# tests' own sanitizer build, TEST_BUILD_DIR. Any failed check ends the test
# with status 1.
#
# Usage: package_build_test.sh SOURCE_DIR PACKAGE_BUILD_DIR ROOT VERSION TEST_BUILD_DIR
set -euo pipefail

if [[ $# -ne 5 ]]; then
  echo "usage: $0 SOURCE_DIR PACKAGE_BUILD_DIR ROOT VERSION TEST_BUILD_DIR" >&2
  exit 2
fi
source_dir=$1
build=$2
root=$3
version=$4
test_build=$5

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

for tool in dpkg-deb dpkg-shlibdeps lintian file gzip; do
  command -v "$tool" >/dev/null || die "$tool is missing: run tools/install-deps --test"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvorin-package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# --- no package from the sanitizer build ---------------------------------------
refusal=$scratch/refused
mkdir "$refusal"
if (cd "$test_build" && cpack -G DEB -B "$refusal" >"$scratch/refusal.log" 2>&1); then
  fail "cpack made a package in the sanitizer build $test_build"
fi
# CMake wraps the message's lines.
tr -s ' \n' '  ' <"$scratch/refusal.log" | grep -q "make the package with tools/build-deb" ||
  fail "cpack in the sanitizer build did not point to tools/build-deb: $(cat "$scratch/refusal.log")"
[[ -z $(find "$refusal" -name '*.deb') ]] || fail "cpack left a package from the sanitizer build"

# --- the package ------------------------------------------------------------
# Four jobs: the other tests run beside this build.
"$source_dir/tools/build-deb" --jobs 4 "$build" >"$scratch/build.log" 2>&1 ||
  { tail -n 40 "$scratch/build.log" >&2; die "tools/build-deb failed"; }
package=$(tail -n 1 "$scratch/build.log")
architecture=$(dpkg --print-architecture)
[[ "$package" == "$build/talvorin_${version}_${architecture}.deb" ]] ||
  die "tools/build-deb made '$package', not talvorin_${version}_${architecture}.deb in $build"
[[ -f "$package" ]] || die "$package is missing"

field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == talvorin ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)', not games"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Recommends) == *fonts-pc* ]] || fail "fonts-pc is not recommended: '$(field Recommends)'"
# dpkg-shlibdeps names the libraries' packages, with their versions.
depends=$(field Depends)
for library in libc6 libstdc++6 libncursesw6 libsdl2-2.0-0 libsdl2-ttf-2.0-0; do
  [[ "$depends" =~ (^|, )"$library"\ \(\>=\ [^\)]+\) ]] || fail "Depends lacks $library: '$depends'"
done
[[ "$depends" != *asan* && "$depends" != *ubsan* ]] || fail "Depends names a sanitizer library: $depends"

# --- what it holds ------------------------------------------------------------
rm -rf "$root"
mkdir -p "$root"
dpkg -x "$package" "$root" || die "dpkg -x failed"

expected=(
  usr/games/talvorin
  usr/games/talvorin-puzzles
  usr/share/talvorin/qelvtar.rnd
  usr/share/man/man6/talvorin.6.gz
  usr/share/man/man6/talvorin-puzzles.6.gz
  usr/share/applications/talvorin.desktop
  usr/share/icons/hicolor/scalable/apps/talvorin.svg
  usr/share/doc/talvorin/LICENSE
  usr/share/doc/talvorin/copyright
  usr/share/doc/talvorin/changelog.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/talvorin.png"); done
for path in "${expected[@]}"; do
  [[ -f "$root/$path" ]] || fail "the package lacks /$path"
done
# Nothing else but those files and their folders.
extra=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z "$extra" ]] || fail "the package holds more than it should: $extra"

for program in talvorin talvorin-puzzles; do
  binary=$root/usr/games/$program
  [[ -x "$binary" ]] || { fail "/usr/games/$program is not executable"; continue; }
  description=$(file -b "$binary")
  [[ "$description" == *ELF* && "$description" == *", stripped"* ]] ||
    fail "/usr/games/$program is not a stripped program: $description"
  needed=$(LC_ALL=C readelf -d "$binary" | grep NEEDED || true)
  [[ "$needed" != *asan* && "$needed" != *ubsan* ]] ||
    fail "/usr/games/$program needs a sanitizer library: $needed"
done

version_text=$("$root/usr/games/talvorin" --version)
[[ $(head -n 1 <<<"$version_text") == "talvorin $version" ]] ||
  fail "the packaged game's --version begins '$(head -n 1 <<<"$version_text")'"
for licence in "MIT licence" "CC BY-SA 4.0"; do
  [[ "$version_text" == *"$licence"* ]] || fail "the packaged game's --version does not name the $licence"
done

for icon in "${sizes[@]}"; do
  description=$(file -b "$root/usr/share/icons/hicolor/${icon}x${icon}/apps/talvorin.png")
  [[ "$description" == "PNG image data, $icon x $icon,"* ]] ||
    fail "the ${icon}x${icon} icon is: $description"
done

# Compressed as Debian wants them: the best compression, and no name or
# time stamp in the header (bytes 4 to 7 hold the time).
for path in usr/share/man/man6/talvorin.6.gz usr/share/man/man6/talvorin-puzzles.6.gz \
  usr/share/doc/talvorin/changelog.gz; do
  [[ -f "$root/$path" ]] || continue
  gzip -t "$root/$path" 2>/dev/null || { fail "/$path is not gzip data"; continue; }
  header=$(od -A n -t x1 -N 10 "$root/$path" | tr -d ' \n')
  [[ "$header" == 1f8b0800000000000203 ]] ||
    fail "/$path has the gzip header $header, not one without name or time made by gzip -9n"
done
if [[ -f "$root/usr/share/man/man6/talvorin.6.gz" ]] && command -v man >/dev/null; then
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/man6/talvorin.6.gz" 2>/dev/null || true)
  grep -q "^ *talvorin - " <<<"$text" || fail "the packaged talvorin.6.gz does not render a NAME line"
fi

changelog_version=$(zcat "$root/usr/share/doc/talvorin/changelog.gz" 2>/dev/null |
  dpkg-parsechangelog -l - -S Version 2>/dev/null || true)
[[ "$changelog_version" == "$version" ]] ||
  fail "the changelog's latest entry is for '$changelog_version', not $version"

copyright=$root/usr/share/doc/talvorin/copyright
if [[ -f "$copyright" ]]; then
  [[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
  for licence in "License: Expat" "License: CC-BY-SA-4.0"; do
    grep -qx "$licence" "$copyright" || fail "the copyright file has no '$licence' paragraph"
  done
  grep -q "VileR" "$copyright" || fail "the copyright file does not credit the font's author"
fi
cmp -s "$source_dir/LICENSE" "$root/usr/share/doc/talvorin/LICENSE" ||
  fail "the packaged LICENSE differs from the checkout's"
cmp -s "$build/qelvtar.rnd" "$root/usr/share/talvorin/qelvtar.rnd" ||
  fail "the packaged puzzle set differs from the one the build made"

desktop=$root/usr/share/applications/talvorin.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" >"$scratch/validate.log" 2>&1 ||
    fail "desktop-file-validate rejects the packaged entry: $(cat "$scratch/validate.log")"
else
  echo "note: desktop-file-validate is not installed; the packaged entry is not validated" >&2
fi

# --- lintian --------------------------------------------------------------------
# Errors fail the test (lintian's status 2 with --fail-on error; 1 is its
# own failure); the warnings and notes are shown.
status=0
lintian --display-info --pedantic --fail-on error "$package" >"$scratch/lintian.log" 2>&1 || status=$?
grep -E '^[EWIPX]: ' "$scratch/lintian.log" >&2 || true
case $status in
  0) ;;
  2) fail "lintian reports $(grep -cE '^E: ' "$scratch/lintian.log" || true) error(s)" ;;
  *) fail "lintian could not check the package (status $status): $(tail -n 5 "$scratch/lintian.log")" ;;
esac

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$package"): all checks passed, unpacked in $root"
