#!/usr/bin/env python3
"""The map checks themselves, each on a small tree with one include its map does not allow: the
check must refuse the tree with exit status 1 and name that include, and nothing else.

    map_checks_test.py [MapChecksRefuse.test_NAME]
"""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def run_check(script, *arguments):
    return subprocess.run([sys.executable, "-B", os.path.join(HERE, script), *arguments],
                          capture_output=True, text=True, timeout=30, check=False)


class MapChecksRefuse(unittest.TestCase):
    def assert_refuses(self, result, fault):
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stderr.splitlines()[1:], [f"  {fault}"])

    def test_upward_edge(self):
        tree = os.path.join(HERE, "upward_edge")
        self.assert_refuses(run_check("check_layers.py", tree),
                            "src/low/low.cpp (low) includes high/high.h, which is not below low")

    def test_undrawn_edge(self):
        tree = os.path.join(HERE, "undrawn_edge")
        self.assert_refuses(run_check("check_components.py", tree, f"{tree}/README.md"),
                            "engine/engine.h (engine) includes parts.h of parts, an edge the "
                            "map does not draw")

    def test_unlisted_file(self):
        tree = os.path.join(HERE, "unlisted_file")
        self.assert_refuses(run_check("check_components.py", tree, f"{tree}/README.md"),
                            "app/app.cpp (app) includes inner.h, but of lib it may include "
                            "lib.h only")


if __name__ == "__main__":
    unittest.main()
