#!/usr/bin/env python3
"""Turns the whole-page traces into traces of what the player sees.

A whole-page trace keeps, at every wait where anything in the model changed,
the visible page in full with the display state and a hash of the model, so
every wait where the player's view changed is there. The player sees less:
the page on view, and the cursor only while it is on and its page is the one
on view; the pen and the pages out of view are not seen. This writes, for
each wait where the view changed, one step with the runs of cells that differ
from the view before; the tones, the files and the ending are kept as they
are.

  convert_traces.py NAME.trace   writes the converted trace to stdout
  convert_traces.py --check DIR  checks that each DIR/NAME.trace converts to
                                 DIR/NAME.seen, and that each NAME.seen has
                                 its NAME.trace
"""

import pathlib
import sys

ROWS = 25
# The most unchanged cells a run goes on over.
BRIDGED_CELLS = 3


class TraceError(Exception):
    pass


def colour_cells(tokens, columns, where):
    """The row's colour tokens, one per cell ("70*3" stands for three)."""
    cells = []
    for token in tokens.split(" "):
        colour, _, count = token.partition("*")
        if len(colour) != 2:
            raise TraceError(f"{where}: colour token {token!r}")
        cells.extend([colour] * (int(count) if count else 1))
    if len(cells) != columns:
        raise TraceError(f"{where}: {len(cells)} colours for {columns} columns")
    return cells


def read_page(lines, at, where):
    """The view a page block shows, and the index of the line after it."""
    header = lines[at].split(" ")
    # mode M active A visible V cursor R,C shown|hidden shape S-E pen F/B
    if len(header) != 13 or [header[i] for i in (0, 2, 4, 6, 9, 11)] != [
        "mode", "active", "visible", "cursor", "shape", "pen"
    ]:
        raise TraceError(f"{where}: page header {lines[at]!r}")
    columns, active, visible = int(header[1]), int(header[3]), int(header[5])
    row, column = (int(part) for part in header[7].split(","))
    cursor_on = header[8] == "shown"
    shape = header[10]
    if header[8] not in ("shown", "hidden"):
        raise TraceError(f"{where}: page header {lines[at]!r}")
    cells = []
    for number in range(1, ROWS + 1):
        line = lines[at + number]
        prefix = f"{number:02d}|"
        text = line[len(prefix):len(prefix) + columns]
        rest = line[len(prefix) + columns:]
        if not line.startswith(prefix) or len(text) != columns or not rest.startswith("| "):
            raise TraceError(f"{where}: row {number} {line!r}")
        colours = colour_cells(rest[2:], columns, f"{where}: row {number}")
        cells.append(list(zip(text, colours)))
    if not lines[at + ROWS + 1].startswith("model "):
        raise TraceError(f"{where}: no model hash after the rows")
    # The faces draw the cursor only while the page it belongs to, the one
    # written to, is the one on view.
    if cursor_on and active == visible:
        cursor = f"cursor {row},{min(max(column, 1), columns)} shape {shape}"
    else:
        cursor = "cursor hidden"
    return (columns, visible, cursor, cells), at + ROWS + 2


def step_lines(label, seconds, before, view):
    """A step: when, the mode, the page and the cursor, then each run of
    cells that differ from the view before (every cell after a change of
    mode). A run goes on over a few cells that happen to match the view
    before, so that a word is not cut where one letter stays."""
    columns, page, cursor, cells = view
    lines = [f"{label} {seconds} mode {columns} page {page} {cursor}"]
    same_mode = before is not None and before[0] == columns
    for row in range(ROWS):
        changed = [
            not same_mode or before[3][row][column] != cells[row][column] for column in range(columns)
        ]
        column = 0
        while column < columns:
            if not changed[column]:
                column += 1
                continue
            first = last = column
            while column < columns and column <= last + 1 + BRIDGED_CELLS:
                if changed[column]:
                    last = column
                column += 1
            run = cells[row][first:last + 1]
            text = "".join(character for character, _ in run)
            lines.append(f"{row + 1:02d},{first + 1:02d} |{text}| {runs_of_colours(run)}")
            column = last + 1
    return lines


def runs_of_colours(run):
    tokens = []
    for _, colour in run:
        if tokens and tokens[-1][0] == colour:
            tokens[-1][1] += 1
        else:
            tokens.append([colour, 1])
    return " ".join(colour if count == 1 else f"{colour}*{count}" for colour, count in tokens)


def convert(lines, name):
    out = []
    seen = None
    at = 0
    while at < len(lines):
        line = lines[at]
        where = f"{name}:{at + 1}"
        for label, step in (("page at ", "at"), ("last page at ", "last at")):
            if line.startswith(label):
                view, at = read_page(lines, at + 1, where)
                if step == "last at" or view != seen:
                    out.extend(step_lines(step, line[len(label):], seen, view))
                seen = view
                break
        else:
            out.append(line)
            at += 1
    return out


def read_lines(path):
    with open(path, encoding="utf-8", newline="\n") as file:
        return file.read().split("\n")[:-1]


def main(argv):
    if len(argv) == 2 and argv[1] != "--check":
        sys.stdout.write("".join(line + "\n" for line in convert(read_lines(argv[1]), argv[1])))
        return 0
    if len(argv) != 3 or argv[1] != "--check":
        sys.stderr.write(__doc__)
        return 2
    folder = pathlib.Path(argv[2])
    pages = sorted(path.stem for path in folder.glob("*.trace"))
    seen = sorted(path.stem for path in folder.glob("*.seen"))
    failures = 0
    if not pages:
        print(f"no traces in {folder}")
        failures += 1
    for name in sorted(set(seen) - set(pages)):
        print(f"{name}: a seen trace without its whole-page trace")
        failures += 1
    for name in pages:
        converted = convert(read_lines(folder / f"{name}.trace"), name)
        kept = read_lines(folder / f"{name}.seen") if name in seen else []
        if converted == kept:
            print(f"{name}: {len(kept)} lines agree")
            continue
        failures += 1
        at = next((i for i, (a, b) in enumerate(zip(converted, kept)) if a != b),
                  min(len(converted), len(kept)))
        print(f"{name}: differs at line {at + 1} "
              f"({len(converted)} lines converted, {len(kept)} kept)")
        print(f"  converted: {converted[at] if at < len(converted) else '(end)'}")
        print(f"  kept:      {kept[at] if at < len(kept) else '(end)'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
