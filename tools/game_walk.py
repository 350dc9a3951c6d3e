#!/usr/bin/env python3
"""Follows the game's state from one function through every call that hands
it on, over clang's AST of the game's sources, and counts the walk.

  game_walk.py SOURCE_ROOT [--start KeyLoopPass] [--list]

A call "hands the game on" when one of its arguments has the type Game, or
the type of one of Game's parts (the structs Game is made of, its members);
the console, which Game refers to, and single fields do not count. The
walk is depth-first, in the order the calls run in each function's body
(a call in an argument before the call it feeds); a function is a stop the
first time the walk reaches it and is not walked again. Needs clang++.

Counts:
  stops    the functions the walk reaches, the start included
  files    the files that hold their definitions
  climbs   steps from one stop to the next in walk order that go up a
           layer: console < game_state < features < flow < program
  returns  stops in a file that an earlier stop, not the one just before,
           was in: the walk comes back to a file it had left
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

LAYERS = {"console": 0, "game_state": 1, "features": 2, "flow": 3, "program": 4}


def layer_of(path):
    return LAYERS.get(path.split("/")[0], -1)


def dump(root, source):
    out = subprocess.run(
        ["clang++", "-std=c++20", "-I.", "-fsyntax-only", "-Xclang", "-ast-dump=json",
         "-Xclang", "-ast-dump-filter=talvorin", source],
        cwd=root, capture_output=True, text=True, check=True).stdout
    decoder = json.JSONDecoder()
    nodes, i = [], 0
    while True:
        while i < len(out) and out[i].isspace():
            i += 1
        if i >= len(out):
            break
        node, i = decoder.raw_decode(out, i)
        nodes.append(node)
    return nodes


def plain_type(qual):
    qual = qual.replace("const ", "").replace("talvorin::", "").replace("&", "").strip()
    return qual


class Unit:
    """One translation unit: its function definitions, in a file each, and
    the calls in their bodies."""

    def __init__(self, source, nodes):
        self.source = source
        self.current_file = None
        self.definitions = {}  # (name, type) -> (file, [calls])
        self.records = {}  # struct name -> [base type names]
        for node in nodes:
            self.walk(node, None)

    def track(self, loc):
        if not isinstance(loc, dict):
            return
        if "spellingLoc" in loc:
            self.track(loc["spellingLoc"])
            self.track(loc.get("expansionLoc"))
            return
        if "file" in loc:
            self.current_file = os.path.normpath(loc["file"])

    def walk(self, node, calls):
        if not isinstance(node, dict):
            return
        self.track(node.get("loc"))
        rng = node.get("range")
        if isinstance(rng, dict):
            self.track(rng.get("begin"))
            file_at_begin = self.current_file
            self.track(rng.get("end"))
        else:
            file_at_begin = self.current_file
        kind = node.get("kind")
        if kind in ("FunctionDecl", "CXXMethodDecl") and any(
                c.get("kind") == "CompoundStmt" for c in node.get("inner", [])):
            key = (node["name"], node["type"]["qualType"])
            body_calls = []
            for child in node.get("inner", []):
                self.walk(child, body_calls)
            self.definitions[key] = (file_at_begin, body_calls)
            return
        if kind == "CXXRecordDecl" and node.get("completeDefinition"):
            parts = [plain_type(b["type"]["qualType"]) for b in node.get("bases", [])]
            parts += [plain_type(f["type"]["qualType"]) for f in node.get("inner", [])
                      if f.get("kind") == "FieldDecl"]
            self.records[node.get("name", "")] = parts
        for child in node.get("inner", []):
            self.walk(child, calls)
        # After its arguments, which run first: a call in an argument is
        # walked before the call it feeds.
        if kind == "CallExpr" and calls is not None:
            inner = node.get("inner", [])
            callee = find_callee(inner[0]) if inner else None
            if callee:
                arg_types = [plain_type(a.get("type", {}).get("qualType", "")) for a in inner[1:]]
                calls.append((callee, arg_types))


def find_callee(expr):
    while isinstance(expr, dict):
        if expr.get("kind") == "DeclRefExpr":
            ref = expr.get("referencedDecl", {})
            if ref.get("kind") == "FunctionDecl":
                return (ref["name"], ref["type"]["qualType"])
            return None
        inner = expr.get("inner", [])
        expr = inner[0] if inner else None
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--start", default="KeyLoopPass")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    root = pathlib.Path(args.root)
    sources = sorted(str(p.relative_to(root)) for folder in ("game_state", "features", "flow")
                     for p in (root / folder).rglob("*.cpp"))
    with ThreadPoolExecutor(max_workers=6) as pool:
        units = list(pool.map(lambda s: Unit(s, dump(root, s)), sources))

    records = {}
    for unit in units:
        records.update(unit.records)
    # The parts are Game's bases and the members that are structs of their
    # own; the console it refers to and its single fields are not.
    game_types = {"Game"} | {part for part in records.get("Game", [])
                             if part in records and part != "TextConsole"}

    def resolve(unit, key):
        if key in unit.definitions:
            return unit.definitions[key]
        for other in units:
            if key in other.definitions:
                return other.definitions[key]
        return None

    unit_of = {}
    for unit in units:
        for key, (path, _) in unit.definitions.items():
            unit_of.setdefault(key, unit)

    start = next(k for k in unit_of if k[0] == args.start)
    seen = set()
    stops = []

    def visit(key, unit):
        seen.add(key)
        path, calls = resolve(unit, key)
        stops.append((key, path))
        for callee, arg_types in calls:
            if not any(t in game_types for t in arg_types):
                continue
            if callee in seen:
                continue
            found = resolve(unit, callee)
            if found is None:
                continue
            visit(callee, unit if callee in unit.definitions else unit_of[callee])

    visit(start, unit_of[start])

    climbs = 0
    returns = 0
    visited_files = []
    for i, (key, path) in enumerate(stops):
        if i > 0:
            before = stops[i - 1][1]
            if layer_of(path) > layer_of(before):
                climbs += 1
            if path != before and path in visited_files:
                returns += 1
        if path not in visited_files:
            visited_files.append(path)
        if args.list:
            print(f"{i + 1:3} {path:45} {key[0]}{key[1][key[1].find('('):]}")
    print(f"game types: {sorted(game_types)}")
    print(f"stops {len(stops)}, files {len(visited_files)}, climbs {climbs}, returns {returns}")


if __name__ == "__main__":
    sys.exit(main())
