#!/usr/bin/env python3
"""Checks that the product's folders include only folders below them.

The order is the README's "Layers" line, top first. A file's folder is its
first path component; panel/glyphs belongs to panel. Headers of the resource
script (res/) may be included from anywhere. Every product folder the top
CMakeLists.txt builds must be on the line, so a new layer cannot escape the
check. Prints every include that points upwards or to a folder the line does
not name, and every unnamed product folder, and exits 1 if there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
readme = (root / "README.md").read_text(encoding="utf-8")
match = re.search(r"^Layers, from the top: (.+)\.$", readme, re.M)
if not match:
    sys.exit("README.md has no line 'Layers, from the top: ...'")
layers = [name.strip(" `") for name in match.group(1).split(",")]
rank = {name: i for i, name in enumerate(layers)}
allowed_anywhere = {"res"}
# The setup helper is a program of its own, built on the frame alone.
not_layered = {"setup"}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"', re.M)

faults = []
cmake = (root / "CMakeLists.txt").read_text(encoding="utf-8")
built = re.search(r"^# Subsystems.*\n\s*foreach\(dir ([^)]+)\)", cmake, re.M)
if not built:
    sys.exit("CMakeLists.txt has no loop over the subsystems")
for folder in built.group(1).split():
    top = folder.split("/")[0]
    if top not in rank and top not in not_layered:
        faults.append(f"{folder}/: built as a product folder but not on the README's layer line")
for folder in layers:
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for target in include.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target == folder or target in allowed_anywhere:
                continue
            if target not in rank:
                faults.append(f"{path.relative_to(root)}: includes {target}/, which is no layer")
            elif rank[target] < rank[folder]:
                faults.append(f"{path.relative_to(root)}: includes {target}/, a layer above {folder}/")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
