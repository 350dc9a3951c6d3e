#!/usr/bin/env bash
# The desktop entry as Debian's desktop-file-validate judges it, and what it
# starts: the game in its window, with the game's icon, and no terminal.
# Skipped (status 77) only where desktop-file-validate is not installed.
#
# Usage: desktop_entry_test.sh ENTRY
set -euo pipefail
entry=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for line in "Exec=talvorin --window" "Icon=talvorin" "Terminal=false" "Type=Application"; do
  grep -qx -- "$line" "$entry" || fail "the entry lacks the line $line"
done

if ! command -v desktop-file-validate >/dev/null; then
  echo "SKIP: desktop-file-validate is not installed (Debian's desktop-file-utils)" >&2
  [[ $failures -eq 0 ]] || exit 1
  exit 77
fi
# It also says what it only advises against, with status 0: that fails too.
if ! report=$(desktop-file-validate "$entry" 2>&1); then
  fail "desktop-file-validate rejects the entry: $report"
elif [[ -n "$report" ]]; then
  fail "desktop-file-validate has remarks: $report"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "desktop entry: valid, opens the window with the game's icon"
