#!/usr/bin/env python3
"""Writes the GResource description that embeds the built user interface compressed in the executable.

usage: gen-ui-gresource.py <ui folder> <output .gresource.xml> [<placeholder folder>]

Every file below the folder becomes /local/ruvo/app/ui/<relative path>. When the folder has no
index.html, a one-page placeholder is written to the placeholder folder and embedded instead, so the
backend builds and its tests run before the user interface exists.
"""
import os
import sys
from xml.sax.saxutils import escape, quoteattr

PREFIX = "/local/ruvo/app/ui"
PLACEHOLDER = """<!doctype html>
<html><head><meta charset="utf-8"><title>Ruvo</title></head>
<body><p id="ruvo-placeholder">The user interface was not built into this executable.</p></body></html>
"""


def main() -> int:
    ui_dir, output = sys.argv[1], sys.argv[2]
    if not os.path.isfile(os.path.join(ui_dir, "index.html")):
        ui_dir = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(output), "ui-placeholder")
        os.makedirs(ui_dir, exist_ok=True)
        with open(os.path.join(ui_dir, "index.html"), "w", encoding="utf-8") as page:
            page.write(PLACEHOLDER)
    files = []
    for folder, _, names in os.walk(ui_dir):
        for name in names:
            full = os.path.join(folder, name)
            files.append((os.path.relpath(full, ui_dir).replace(os.sep, "/"), os.path.abspath(full)))
    files.sort()
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<gresources>", f'  <gresource prefix="{PREFIX}">']
    for alias, full in files:
        lines.append(f'    <file compressed="true" alias={quoteattr(alias)}>{escape(full)}</file>')
    lines += ["  </gresource>", "</gresources>", ""]
    text = "\n".join(lines)
    try:
        with open(output, encoding="utf-8") as existing:
            if existing.read() == text:
                return 0
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
