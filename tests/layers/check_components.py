#!/usr/bin/env python3
"""Checks every #include "..." of the repository against the component map drawn in MAP (the
first fenced block of docs/architecture.md).

Each top-level folder with C or C++ sources is one component, and the map must draw it: a line
"name ─► other other(file.h) ..." says which components its files may include; a name with
files in parentheses allows those files of it only. A line with no arrow draws a component that
includes nothing but its own files. An include is found the way the build finds it: beside the
including file first, then as the tail of a path anywhere in the repository; one found nowhere
(the standard library's, a third-party or a generated header) is no edge. Folders named
build*, third_party (unchanged copies of others' code) and hidden ones are not components.

    check_components.py ROOT MAP
"""

import os
import posixpath
import re
import sys
from collections import defaultdict

from drawn_map import quoted_includes, read_map, report, sources_under

COMPONENT = re.compile(r"^ *([a-z_]+)( +─►(.*))? *$")
ENTRY = re.compile(r"([a-z_]+)(?:\(([^)]*)\))?")
NOT_COMPONENTS = re.compile(r"^(build.*|third_party|\..*)$")
SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".inc")


def read_components(map_lines):
    """Each drawn component's allowed components, and for a component named with files in
    parentheses, those files: uses[component], files[(component, used)]."""
    uses = {}
    files = {}
    for line in map_lines:
        match = COMPONENT.match(line)
        if not match:
            continue
        component = match.group(1)
        uses[component] = []
        for entry in ENTRY.finditer(match.group(3) or ""):
            used, names = entry.groups()
            uses[component].append(used)
            if names is not None:
                files[(component, used)] = names.replace(" ", "").split(",")
    return uses, files


def check(root, map_file):
    uses, files = read_components(read_map(map_file))
    if not uses:
        sys.exit(f"{map_file} draws no component map")

    failures = []
    for component, used_ones in uses.items():
        for used in used_ones:
            if used not in uses:
                failures.append(
                    f"the map lets {component} include {used}, which it does not draw")

    sources = []
    for folder in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, folder)) or NOT_COMPONENTS.match(folder):
            continue
        found = sources_under(root, folder, SUFFIXES)
        if found and folder not in uses:
            failures.append(f"{folder}/ holds sources but the map does not draw it")
        sources += found
    for component in uses:
        if not os.path.isdir(os.path.join(root, component)):
            failures.append(f"the map draws {component}, which has no folder")

    # Each tail of a source's path ("hex.h", "util/hex.h") names that source.
    paths_ending = defaultdict(list)
    for source in sources:
        parts = source.split("/")
        for start in range(len(parts)):
            paths_ending["/".join(parts[start:])].append(source)

    for source in sources:
        component = source.split("/")[0]
        folder = posixpath.dirname(source)
        for target in quoted_includes(os.path.join(root, source)):
            if os.path.exists(os.path.join(root, folder, target)):
                found_in = [posixpath.normpath(f"{folder}/{target}")]
            else:
                found_in = paths_ending.get(target, [])
            if not found_in:
                continue
            owners = list(dict.fromkeys(path.split("/")[0] for path in found_in))
            # Found in the component itself: its own business.
            if component in owners:
                continue
            if len(owners) != 1:
                failures.append(f"{source} includes {target}, which {', '.join(owners)} "
                                "all hold: name its folder")
                continue
            owner = owners[0]
            allowed = files.get((component, owner))
            if owner not in uses.get(component, []):
                failures.append(f"{source} ({component}) includes {target} of {owner}, "
                                "an edge the map does not draw")
            elif allowed is not None and posixpath.basename(found_in[-1]) not in allowed:
                failures.append(f"{source} ({component}) includes {target}, but of {owner} "
                                f"it may include {', '.join(allowed)} only")

    return report(failures, map_file, f"{len(sources)} files in {len(uses)} components "
                  "keep to the component map")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1], sys.argv[2]))
