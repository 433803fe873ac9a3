#!/usr/bin/env python3
"""The rooms of the program as the build keeps them apart.

Each room compiles with the headers of its own folder and of the rooms below it only: a probe
compiled with a room's own compile command (from compile_commands.json) must build with an
include from below and fail with one from above or beside. The program links no test hook, and
the include graph of the program's sources (a .h and its .cpp counted as one) has no circle.

Usage: layers_test.py <build folder> <lexora program> <source folder>
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# (a source file of the room, headers it may include, headers it must not find)
ROOMS = [
    ("platform/ole/variant.cpp", ["platform/ole/ole.h", "platform/wintypes.h"],
     ["platform/files/atomic_file.h", "platform/win/winuser.h", "platform/adoce/adoce.h"]),
    ("platform/files/atomic_file.cpp", ["platform/ole/ole.h", "platform/files/settings.h"],
     ["platform/win/winuser.h", "platform/adoce/adoce.h", "storage/database.h"]),
    ("platform/adoce/sql_dialect.cpp", ["platform/ole/ole.h", "platform/files/atomic_file.h"],
     ["platform/win/dialog.h", "platform/win/winuser.h", "storage/database.h",
      "platform/win_test/test_hook.h"]),
    ("platform/win/zoom.cpp", ["platform/ole/ole.h", "platform/files/settings.h"],
     ["platform/adoce/adoce.h", "storage/database.h", "platform/win_test/test_hook.h"]),
    ("storage/schema.cpp", ["platform/adoce/adoce.h", "platform/win/windows.h"],
     ["model/client_record.h", "ui/dialog_helpers.h", "app/startup.h"]),
    ("model/amount_due.cpp", ["storage/database.h"],
     ["ui/dialog_helpers.h", "app/startup.h"]),
    ("ui/about_dialog.cpp", ["model/client_record.h", "platform/win/windows.h"],
     ["app/case_list.h", "app/startup.h", "platform/win_test/test_hook.h"]),
    ("app/startup.cpp", ["ui/dialog_helpers.h", "storage/database.h"],
     ["platform/win_test/test_hook.h"]),
]


def compile_command(build, source_dir, source):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    wanted = os.path.join(source_dir, source)
    for entry in entries:
        if os.path.realpath(entry["file"]) == os.path.realpath(wanted):
            words = entry.get("arguments") or shlex.split(entry["command"])
            return entry["directory"], words
    raise SystemExit(f"no compile command for {source}")


def builds_with(directory, words, source, header):
    with tempfile.TemporaryDirectory() as scratch:
        probe = os.path.join(scratch, "probe.cpp")
        with open(probe, "w") as f:
            f.write(f'#include "{header}"\n')
        command = []
        skip = False
        for word in words:
            if skip:
                skip = False
                continue
            if word == "-o":
                skip = True
                continue
            command.append(probe if word.endswith(source) else word)
        command.append("-fsyntax-only")
        return subprocess.run(command, cwd=directory, capture_output=True).returncode == 0


def include_circles(source_dir):
    graph = {}
    for folder in ["platform", "storage", "model", "ui", "app"]:
        for root, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                if not re.search(r"\.(h|cpp)$", name):
                    continue
                path = os.path.join(root, name)
                unit = os.path.relpath(path, source_dir).rsplit(".", 1)[0]
                edges = graph.setdefault(unit, set())
                with open(path, encoding="utf-8") as f:
                    for match in re.finditer(r'#include "([^"]+)\.h"', f.read()):
                        if match.group(1) != unit:
                            edges.add(match.group(1))
    # Tarjan's strongly connected components, without recursion.
    index, low, stack, on_stack, circles, counter = {}, {}, [], set(), [], [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in graph:
                    continue
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    circles.append(sorted(component))
    return circles


def main():
    build, program, source_dir = sys.argv[1:4]
    failures = []
    for source, allowed, forbidden in ROOMS:
        directory, words = compile_command(build, source_dir, source)
        for header in allowed:
            if not builds_with(directory, words, source, header):
                failures.append(f"{source}: the room should find {header}")
        for header in forbidden:
            if builds_with(directory, words, source, header):
                failures.append(f"{source}: the room must not find {header}")
    symbols = subprocess.run(["nm", "-C", program], capture_output=True, text=True).stdout
    hooks = sorted({line.split(" ", 2)[-1] for line in symbols.splitlines()
                    if "win::test::" in line or "TestAttendant" in line})
    if hooks:
        failures.append("the program holds test-hook symbols: " + ", ".join(hooks[:5]))
    for circle in include_circles(source_dir):
        failures.append("include circle: " + " -> ".join(circle))
    for failure in failures:
        print(failure)
    print(f"{len(ROOMS)} rooms probed, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
