#!/usr/bin/env python3
"""Fails on an include cycle between source files and on an include that crosses a layer the
wrong way (the table of docs/ARCHITECTURE.md), naming the files.

    check_includes.py [SOURCE_ROOT] [--known FILE]

FILE lists faults still to be removed, one a line as this prints them ("#" starts a comment):
they are let pass, and one that no longer occurs fails the check until its line is gone, so
the list only shrinks.

An #include "name" is looked up as the compiler does: beside the including file first, then
in the folders the including folder's target has on its include path, in order. A name that
is found only in a folder the including folder may not include is a crossing.
"""

import os
import re
import sys

# What each folder may include besides itself, in the order of its include path.
ALLOWED = {
    "platform": ["platform/vocabulary"],
    "platform/vocabulary": [],
    "platform/pdf": ["platform", "platform/vocabulary"],
    "platform/png": ["platform"],
    "platform/generate": [],
    "common": ["platform/vocabulary", "platform"],
    "manager": ["common", "platform/vocabulary"],
    "manager/ical": ["manager", "common", "platform/vocabulary"],
    "address": ["common", "platform/vocabulary"],
    "loader": ["common", "platform/vocabulary", "platform"],
    "tools": ["tests/e2e", "tests", "common", "platform/vocabulary", "platform"],
    "tests/support": ["common", "platform/vocabulary", "platform"],
    "tests/platform": ["platform/vocabulary", "platform", "tests"],
    "tests/common": ["common", "platform/vocabulary", "platform", "tests"],
    "tests/manager": ["manager", "common", "platform/vocabulary", "tests"],
    "tests/address": ["address", "common", "platform/vocabulary", "tests"],
    "tests/e2e": ["tests", "platform/vocabulary", "platform"],
    "tests/bench": ["tests/e2e", "tests", "manager", "common", "platform/vocabulary", "platform"],
    "tests/fuzz": ["tests", "manager", "address", "common", "platform/vocabulary", "platform"],
}

# Where a name is looked for when no allowed folder has it, to tell a crossing from a typo.
EVERY_FOLDER = sorted(ALLOWED)

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE = (".h", ".cpp", ".inc")


def folder_of(path):
    folder = os.path.dirname(path)
    while folder and folder not in ALLOWED:
        folder = os.path.dirname(folder)
    return folder


def sources(root):
    for folder in EVERY_FOLDER:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if name.endswith(SOURCE) and os.path.isfile(os.path.join(base, name)):
                yield os.path.join(folder, name)


def resolve(root, including, name):
    """The file an include names, and whether the including folder may include it."""
    here = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.isfile(os.path.join(root, here)):
        return here, True
    for folder in ALLOWED[folder_of(including)]:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate, True
    for folder in EVERY_FOLDER:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate, False
    return None, True  # generated at build time, or a system header in quotes


def cycles(graph):
    """Each cycle once, as the list of files along it (Tarjan's strongly connected parts)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1 or node in graph.get(node, ()):
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def shortest_cycle(graph, part):
    """One cycle through the first unit of a strongly connected part, as the includes along it."""
    start = part[0]
    came_from = {}
    frontier = [start]
    while frontier:
        nxt_frontier = []
        for node in frontier:
            for nxt in sorted(graph[node]):
                if nxt not in part or nxt in came_from:
                    continue
                came_from[nxt] = node
                if nxt == start:
                    path = [start]
                    while True:
                        path.append(came_from[path[-1]])
                        if path[-1] == start:
                            return list(reversed(path))
                nxt_frontier.append(nxt)
        frontier = nxt_frontier
    return [start]


def unit(path):
    """A header and its source file are one unit: a.cpp including b.h and b.cpp including
    a.h is a cycle between the two pairs."""
    return os.path.splitext(path)[0]


def known_faults(path):
    if not path:
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def main():
    args = sys.argv[1:]
    known_path = None
    if "--known" in args:
        at = args.index("--known")
        known_path = args[at + 1]
        del args[at:at + 2]
    root = os.path.abspath(args[0] if args else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    known = known_faults(known_path)
    faults = []
    graph = {}
    edges = {}  # (unit, unit): the first "file includes header" that links them
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        graph.setdefault(unit(path), set())
        for name in INCLUDE.findall(text):
            target, allowed = resolve(root, path, name)
            if target is None:
                continue
            if not allowed:
                faults.append(f"{path} includes {target}: {folder_of(path)}/ may not include "
                              f"{folder_of(target)}/")
            if unit(target) != unit(path):
                graph[unit(path)].add(unit(target))
                edges.setdefault((unit(path), unit(target)), f"{path} includes {target}")
    for part in cycles(graph):
        path = shortest_cycle(graph, part)
        steps = "; ".join(edges[(a, b)] for a, b in zip(path, path[1:]))
        faults.append(f"include cycle among {', '.join(part)}: {steps}")
    new = [fault for fault in faults if fault not in known]
    gone = sorted(known - set(faults))
    for fault in new:
        print(fault)
    for fault in gone:
        print(f"no longer found, so to be taken out of {known_path}: {fault}")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())
