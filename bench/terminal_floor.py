#!/usr/bin/env python3
"""The fewest bytes a terminal update could cost, whoever writes it.

Reads a sequence of screens, each as `tmux capture-pane -p -e -N` printed it,
and prints for every step from one screen to the next the floor of that
update: for the cells that differ, one cursor address (ESC [ row ; col H, at
its real length) per run of consecutive changed cells on a row, one SGR per
change of colour within the runs (foreground and background together in the
256-colour form, ESC [ 38;5;F;48;5;B m, with 5; where the cell blinks and 25;
where blinking stops), and the characters' UTF-8 bytes. The colours in force
when an update starts are those of the last changed cell of the update
before; the first step has none in force, so its first run always pays an
SGR (read that step as setting up the colours, not as a figure).

  bench/terminal_floor.py SCREEN0 SCREEN1 [SCREEN2 ...]

prints one line per step: its floor in bytes, the cells changed and the runs.
"""

import re
import sys

ESCAPE = "\x1b"
SGR = re.compile(r"\x1b\[([0-9;]*)m")

# tmux writes a capture's colours as the changes from the cell before, across
# line ends too: the state is carried from one line into the next.
DEFAULT = -1


class Pen:
    def __init__(self):
        self.foreground = DEFAULT
        self.background = DEFAULT
        self.attributes = frozenset()

    def apply(self, parameters):
        numbers = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
        i = 0
        attributes = set(self.attributes)
        while i < len(numbers):
            n = numbers[i]
            if n == 0:
                self.foreground = DEFAULT
                self.background = DEFAULT
                attributes.clear()
            elif n in (38, 48) and i + 2 < len(numbers) and numbers[i + 1] == 5:
                if n == 38:
                    self.foreground = numbers[i + 2]
                else:
                    self.background = numbers[i + 2]
                i += 2
            elif n in (38, 48) and i + 4 < len(numbers) and numbers[i + 1] == 2:
                colour = tuple(numbers[i + 2:i + 5])
                if n == 38:
                    self.foreground = colour
                else:
                    self.background = colour
                i += 4
            elif 30 <= n <= 37 or 90 <= n <= 97:
                self.foreground = n - 30 if n < 90 else n - 90 + 8
            elif 40 <= n <= 47 or 100 <= n <= 107:
                self.background = n - 40 if n < 100 else n - 100 + 8
            elif n == 39:
                self.foreground = DEFAULT
            elif n == 49:
                self.background = DEFAULT
            elif 20 <= n <= 29:
                # 22 ends bold and faint, 2x ends attribute x.
                attributes.discard(n - 20)
                if n == 22:
                    attributes.discard(2)
            else:
                attributes.add(n)
            i += 1
        self.attributes = frozenset(attributes)

    def look(self):
        return (self.foreground, self.background, self.attributes)


def read_screen(path):
    """The screen as rows of cells (character, (fg, bg, attributes))."""
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    pen = Pen()
    rows = []
    for line in text.split("\n"):
        cells = []
        at = 0
        while at < len(line):
            if line[at] == ESCAPE:
                match = SGR.match(line, at)
                if match:
                    pen.apply(match.group(1))
                    at = match.end()
                    continue
            cells.append((line[at], pen.look()))
            at += 1
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def colour_bytes(colour, plane):
    if colour == DEFAULT:
        return 2  # 39 or 49
    if isinstance(colour, tuple):
        return len(f"{plane}8;2;{colour[0]};{colour[1]};{colour[2]}")
    return len(f"{plane}8;5;{colour}")


def sgr_bytes(look, previous):
    foreground, background, attributes = look
    length = len("\x1b[") + colour_bytes(foreground, 3) + 1 + colour_bytes(background, 4) + 1
    if 5 in attributes:
        length += len("5;")
    elif previous is not None and 5 in previous[2]:
        length += len("25;")
    return length


def floor(before, after, in_force):
    """The update's floor, its changed cells and runs, and the look it leaves."""
    total = 0
    changed = 0
    runs = 0
    height = max(len(before), len(after))
    for row in range(height):
        old = before[row] if row < len(before) else []
        new = after[row] if row < len(after) else []
        in_run = False
        for column in range(len(new)):
            differs = column >= len(old) or old[column] != new[column]
            if not differs:
                in_run = False
                continue
            character, look = new[column]
            if not in_run:
                total += len(f"\x1b[{row + 1};{column + 1}H")
                runs += 1
                in_run = True
            if look != in_force:
                total += sgr_bytes(look, in_force)
                in_force = look
            total += len(character.encode("utf-8"))
            changed += 1
    return total, changed, runs, in_force


def main(paths):
    if len(paths) < 2:
        sys.stderr.write(__doc__)
        return 2
    screens = [read_screen(path) for path in paths]
    in_force = None
    for before, after in zip(screens, screens[1:]):
        total, changed, runs, in_force = floor(before, after, in_force)
        print(total, changed, runs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
