#!/usr/bin/env python3
"""Checks every #include between the folders of src/ against the layer map drawn in
src/README.md.

The map is the first fenced block of the README. Each line that starts with a word names a
layer; lines holding "│" separate tiers, top first. A file may include headers of its own layer
and of tiers below its own, never of a layer above or of a peer in its own tier. Only api/ may
include the exported header: nothing inside calls an export.

    check_layers.py SOURCE_DIR
"""

import os
import re
import sys

from drawn_map import quoted_includes, read_map, report, sources_under

LAYER = re.compile(r"^ *([a-z]+)( |$)")


def tiers_of_layers(map_lines):
    """Each layer's tier, counted from the top."""
    tier = 0
    tiers = {}
    for line in map_lines:
        if "│" in line:
            tier += 1
        elif match := LAYER.match(line):
            tiers[match.group(1)] = tier
    return tiers


def check(source_dir):
    tiers = tiers_of_layers(read_map(os.path.join(source_dir, "README.md")))
    if not tiers:
        sys.exit("src/README.md draws no layer map")

    failures = []
    for folder in sorted(os.listdir(source_dir)):
        if os.path.isdir(os.path.join(source_dir, folder)) and folder not in tiers:
            failures.append(f"src/{folder}/ is not drawn in src/README.md")
    for layer in tiers:
        if not os.path.isdir(os.path.join(source_dir, layer)):
            failures.append(f"src/README.md draws {layer}, which has no folder")

    sources = sources_under(source_dir, "", (".h", ".cpp", ".inc", ".in"))
    for source in sources:
        layer = source.split("/")[0]
        if layer not in tiers:
            continue
        for target in quoted_includes(os.path.join(source_dir, source)):
            if target == "korvel.h":
                if layer != "api":
                    failures.append(f"src/{source} includes korvel.h; only api/ may")
                continue
            match = re.match(r"([a-z_]+)/", target)
            if not match or match.group(1) == layer:
                continue
            used = match.group(1)
            if used not in tiers:
                failures.append(f"src/{source} includes {target}, of no drawn layer")
            elif tiers[used] <= tiers[layer]:
                failures.append(
                    f"src/{source} ({layer}) includes {target}, which is not below {layer}")

    return report(failures, "src/README.md",
                  f"{len(sources)} files of src/ keep to the layer map")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1]))
