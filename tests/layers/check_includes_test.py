#!/usr/bin/env python3
"""The include check on small source trees: what it lets pass and what it names."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


def run(files, known=None):
    """The check's exit status and output on a tree of files (path: text)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        args = [sys.executable, CHECK, root]
        if known is not None:
            with open(os.path.join(root, "known.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(known) + "\n")
            args += ["--known", os.path.join(root, "known.txt")]
        done = subprocess.run(args, capture_output=True, text=True)
        return done.returncode, done.stdout


LAYERED = {
    "platform/machine.h": "#pragma once\n",
    "platform/machine.cpp": '#include "machine.h"\n',
    "common/txt.h": "#pragma once\n",
    "common/txt.cpp": '#include "txt.h"\n#include "machine.h"\n',
    "manager/today.cpp": '#include "today.h"\n#include "txt.h"\n',
    "manager/today.h": "#pragma once\n#include <string>\n",
}


class IncludeCheck(unittest.TestCase):
    def test_includes_down_the_layers_pass(self):
        self.assertEqual(run(LAYERED), (0, ""))

    def test_faults_are_named_by_their_files(self):
        cases = [
            ("a view on the host layer",
             {"manager/today.cpp": '#include "machine.h"\n'},
             "manager/today.cpp includes platform/machine.h: manager/ may not include platform/"),
            ("the console library on a view",
             {"common/txt.cpp": '#include "today.h"\n'},
             "common/txt.cpp includes manager/today.h: common/ may not include manager/"),
            # Each file includes only the other's header: the pairs depend on each other.
            ("two pairs of files round",
             {"manager/week.h": "#pragma once\n",
              "manager/week.cpp": '#include "week.h"\n#include "today.h"\n',
              "manager/today.cpp": '#include "today.h"\n#include "week.h"\n'},
             "include cycle among manager/today, manager/week: manager/today.cpp includes "
             "manager/week.h; manager/week.cpp includes manager/today.h"),
        ]
        for name, change, said in cases:
            with self.subTest(name):
                status, output = run({**LAYERED, **change})
                self.assertEqual(status, 1)
                self.assertIn(said, output)

    def test_known_faults_pass_and_one_that_is_gone_fails(self):
        fault = "manager/today.cpp includes platform/machine.h: manager/ may not include platform/"
        crossing = {**LAYERED, "manager/today.cpp": '#include "machine.h"\n'}
        self.assertEqual(run(crossing, known=[fault]), (0, ""))
        status, output = run(LAYERED, known=[fault])
        self.assertEqual(status, 1)
        self.assertIn("no longer found", output)
        self.assertIn(fault, output)


if __name__ == "__main__":
    unittest.main()
