#!/usr/bin/env python3
"""Rules on the sources that the compiler does not enforce.

1. Includes point one way: app -> features -> widgets -> logic -> l10n -> platform -> models -> core.
   A folder may include its own layer and those below it, never one above. Within a layer made of
   areas (features/<area>, logic/<area>) two areas never depend on each other in a circle, and a
   feature never includes another feature: screens meet in app.
2. Test cases are gtest cases: a Qt test macro (QVERIFY, QCOMPARE, QTRY_*...) inside one returns
   from the case without failing it, so none may appear in tests/.

Prints one line per fault (file:line: what) and exits 1 when there is any.
"""

import argparse
import os
import re
import sys

LAYERS = ["core", "models", "platform", "l10n", "logic", "widgets", "features", "app"]
RANK = {name: index for index, name in enumerate(LAYERS)}
# Layers whose areas may not depend on each other at all (not merely in a circle).
ISOLATED_AREAS = {"features"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
QT_TEST_MACRO = re.compile(r"\b(QVERIFY2?|QCOMPARE|QTRY_[A-Z_]+|QFAIL|QSKIP|QEXPECT_FAIL|QVERIFY_THROWS_[A-Z_]+)\s*\(")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def source_files(root):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def node_of(relative):
    """The layer and area of a path relative to src/ ("logic/persistence/X.h" -> ("logic", "persistence"))."""
    parts = relative.replace(os.sep, "/").split("/")
    layer = parts[0]
    area = parts[1] if len(parts) > 2 and layer in ("features", "logic") else None
    return layer, area


def without_comments(line):
    return line.split("//", 1)[0]


def include_faults(src_root):
    faults = []
    area_edges = {}  # (layer, area) -> {(layer, other area): first "file:line"}
    for path in source_files(src_root):
        relative = os.path.relpath(path, src_root).replace(os.sep, "/")
        layer, area = node_of(relative)
        if layer not in RANK:
            continue
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                target_layer, target_area = node_of(target)
                if target_layer not in RANK:
                    continue  # generated headers, third-party headers
                where = f"src/{relative}:{number}"
                if RANK[target_layer] > RANK[layer]:
                    faults.append(f"{where}: {layer} includes {target} from {target_layer}, a layer above it")
                    continue
                if target_layer != layer or area is None or target_area is None or target_area == area:
                    continue
                if layer in ISOLATED_AREAS:
                    faults.append(f"{where}: {layer}/{area} includes {target} of {layer}/{target_area}; "
                                  f"screens meet in app")
                    continue
                area_edges.setdefault((layer, area), {}).setdefault((layer, target_area), where)
    faults.extend(cycle_faults(area_edges))
    return faults


def cycle_faults(edges):
    """One fault per circle between areas, naming an include on each step."""
    faults = []
    reported = set()
    for start in sorted(edges):
        # Depth-first search for a path back to start.
        stack = [(start, [start])]
        seen = set()
        while stack:
            node, path = stack.pop()
            for nxt in sorted(edges.get(node, {})):
                if nxt == start:
                    circle = path + [start]
                    key = frozenset(circle)
                    if key in reported:
                        continue
                    reported.add(key)
                    steps = [f"{a[0]}/{a[1]} -> {b[0]}/{b[1]} ({edges[a][b]})" for a, b in zip(circle, circle[1:])]
                    faults.append("areas depend on each other in a circle: " + "; ".join(steps))
                elif nxt not in seen:
                    seen.add(nxt)
                    stack.append((nxt, path + [nxt]))
    return faults


def test_macro_faults(tests_root):
    faults = []
    for path in source_files(tests_root):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = QT_TEST_MACRO.search(without_comments(line))
                if match:
                    where = os.path.relpath(path, os.path.dirname(tests_root.rstrip(os.sep)))
                    faults.append(f"{where}:{number}: {match.group(1)} in a gtest case passes when it fails; "
                                  f"assert the result instead (gtest assertions, an asserted wait)")
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", required=True)
    parser.add_argument("--tests", required=True)
    args = parser.parse_args(argv)
    faults = include_faults(args.src) + test_macro_faults(args.tests)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
