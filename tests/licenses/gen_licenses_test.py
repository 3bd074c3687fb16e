#!/usr/bin/env python3
"""The licence notices generator on a small fixture: a bundle of two packages, an asset package, a CSS
framework and one system library."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "scripts", "gen-licenses.py")
SPDX = os.path.join(SOURCE, "licenses", "spdx")
# A library every build links (the regular-expression library), through its development symlink.
SYSTEM_LIBRARY = "/usr/lib/x86_64-linux-gnu/libpcre2-8.so"
RULE = "=" * 80
SEPARATOR = "-" * 80


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text if isinstance(text, str) else json.dumps(text))


class Fixture:
    def __init__(self, root):
        self.root = root
        write(root, "angular.json", {
            "projects": {"app": {"architect": {"build": {"options": {
                "assets": [{"glob": "**/*", "input": "node_modules/editor-lib/min", "output": "assets/editor"},
                           {"glob": "**/*", "input": "public", "output": "/"}],
                "styles": ["styles.css"],
            }}}}}})
        write(root, "styles.css", "@import 'css-kit' prefix(x);\n@plugin '@kits/theme';\n@import './local.css';\n")
        self.package("alpha", {"license": "MIT"}, {"LICENSE": "alpha licence text\n"})
        self.package("@scope/beta", {"license": "Apache-2.0"}, {"LICENSE.md": "beta licence text\n"})
        self.package("alpha/node_modules/nested", {"license": "ISC"}, {"LICENCE": "nested licence text\n"})
        self.package("editor-lib", {"license": "MIT"}, {"LICENSE.txt": "editor licence\n", "ThirdPartyNotices.txt": "editor notices\n"})
        self.package("css-kit", {"license": "MIT"}, {"LICENSE": "css kit licence\n"})
        self.package("@kits/theme", {"license": "MIT"}, {"LICENSE": "theme licence\n"})
        self.package("unused", {"license": "MIT"}, {"LICENSE": "never bundled\n"})
        self.package("bare", {"license": "MIT", "author": {"name": "Ada Example"}}, {})
        self.bundle(["node_modules/alpha/index.js", "node_modules/@scope/beta/lib/b.mjs", "node_modules/bare/x.js",
                     "node_modules/alpha/node_modules/nested/n.js", "ui/main.ts",
                     "node_modules/.cache/copied.js"])
        write(root, "linked.txt", f"library {SYSTEM_LIBRARY}\n")

    def package(self, relative, manifest, files):
        name = relative.split("node_modules/")[-1]
        write(self.root, f"node_modules/{relative}/package.json", {"name": name, **manifest})
        for file, text in files.items():
            write(self.root, f"node_modules/{relative}/{file}", text)

    def bundle(self, inputs):
        write(self.root, "stats.json", {"inputs": {path: {"bytes": 1} for path in inputs}})

    def run(self):
        output = os.path.join(self.root, "out", "licenses", "third-party-licenses.txt")
        result = subprocess.run(
            [sys.executable, SCRIPT, "--ui-root", self.root, "--stats", os.path.join(self.root, "stats.json"),
             "--linked", os.path.join(self.root, "linked.txt"), "--spdx", SPDX, "--output", output],
            capture_output=True, text=True, check=False)
        text = None
        if result.returncode == 0:
            with open(output, encoding="utf-8") as f:
                text = f.read()
        return result, text


def blocks(text):
    return [block.strip("\n") for block in text.split(SEPARATOR + "\n")[1:]]


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.fixture = Fixture(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def test_layout(self):
        result, text = self.fixture.run()
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = text.splitlines()
        self.assertTrue(lines[0].startswith("Ruvo"))
        headings = [i for i, line in enumerate(lines) if line == RULE]
        self.assertEqual(len(headings), 4, "two parts, each heading framed by two rules")
        self.assertEqual(headings[1] - headings[0], 2)
        self.assertEqual(headings[3] - headings[2], 2)

        part_one, part_two = text.split(lines[headings[2] + 1])
        names = [block.splitlines()[0] for block in blocks(part_one)]
        self.assertEqual(names, [
            "Package: @kits/theme", "Package: @scope/beta", "Package: alpha", "Package: bare", "Package: css-kit",
            "Package: editor-lib", "Package: nested"])
        by_name = {block.splitlines()[0]: block for block in blocks(part_one)}
        self.assertEqual(by_name["Package: alpha"], "Package: alpha\nLicense: MIT\n\nalpha licence text")
        self.assertIn("License: Apache-2.0\n\nbeta licence text", by_name["Package: @scope/beta"])
        self.assertIn("editor licence", by_name["Package: editor-lib"])
        self.assertIn("editor notices", by_name["Package: editor-lib"])
        self.assertNotIn("never bundled", text)

        groups = blocks(part_two)
        self.assertTrue(groups, "the system library's licences")
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libpcre2-8-0"],
                                 capture_output=True, text=True, check=True).stdout
        bsd = next(group for group in groups if group.startswith('BSD 3-Clause "New" or "Revised" License (BSD-3-Clause)'))
        self.assertIn(f"\n  libpcre2-8-0 {version}\n", bsd)
        self.assertIn("Redistribution and use in source and binary forms", bsd)

        # A package that ships no text takes the committed SPDX text with its author's copyright line.
        bare = by_name["Package: bare"]
        self.assertIn("MIT License\n\nCopyright (c) Ada Example\n\nPermission is hereby granted", bare)

        # An unchanged text is not written again.
        output = os.path.join(self.folder.name, "out", "licenses", "third-party-licenses.txt")
        os.utime(output, (1, 1))
        _, again = self.fixture.run()
        self.assertEqual(again, text)
        self.assertEqual(os.stat(output).st_mtime, 1)

    def test_package_with_neither_text_fails_with_its_name(self):
        cases = [
            ("no SPDX text for its licence", {"license": "Unlicensed-Custom", "author": "A"}),
            ("no copyright line for the SPDX text", {"license": "MIT"}),
            ("no licence at all", {}),
        ]
        for name, manifest in cases:
            with self.subTest(name):
                self.fixture.package("hole", manifest, {})
                self.fixture.bundle(["node_modules/hole/index.js"])
                result, _ = self.fixture.run()
                self.assertEqual(result.returncode, 1)
                self.assertIn("hole", result.stderr)


if __name__ == "__main__":
    unittest.main()
