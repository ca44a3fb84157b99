"""What both map checks share: the map drawn in a Markdown file, a source's quoted includes, and
the report of what does not match."""

import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]*)"')


def read_map(markdown):
    """The lines of the first fenced block of `markdown`: the map."""
    with open(markdown, encoding="utf-8") as file:
        text = file.read()
    parts = text.split("```", 2)
    if len(parts) < 2:
        sys.exit(f"{markdown} draws no map")
    return parts[1].split("\n")


def sources_under(root, folder, suffixes):
    """The files below root/folder whose names end in one of `suffixes`, as paths relative to
    root with "/" between their parts, sorted. Links to folders are not followed."""
    found = []
    for directory, _, files in os.walk(os.path.join(root, folder)):
        relative = os.path.relpath(directory, root).replace(os.sep, "/")
        prefix = "" if relative == "." else f"{relative}/"
        found += [prefix + name for name in files if name.endswith(suffixes)]
    return sorted(found)


def quoted_includes(path):
    """The names of the #include "..." lines of the source at `path`, in order."""
    with open(path, encoding="utf-8", errors="replace") as file:
        lines = file.read().split("\n")
    return [match.group(1) for match in map(INCLUDE.match, lines) if match]


def report(failures, what, success):
    """Prints the failures under `what` on standard error, or `success`: the exit status."""
    if failures:
        print(f"The include graph does not match {what}:", file=sys.stderr)
        for failure in failures:
            print(f"  {failure}", file=sys.stderr)
        return 1
    print(success)
    return 0
