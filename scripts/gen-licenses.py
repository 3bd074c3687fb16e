#!/usr/bin/env python3
"""Writes licenses/third-party-licenses.txt: the notices of everything the built application ships.

usage: gen-licenses.py --ui-root DIR --stats FILE --linked FILE --spdx DIR --output FILE

Part one: one block per npm package of the user interface, namely the packages the bundle contains
(the bundler's statistics, --stats), the packages copied as assets (angular.json) and the CSS frameworks
the global style sheet imports, each with its licence identifier and its full licence text. Part two: the
backend's libraries (--linked, written by CMake from the executable's link line) grouped by licence,
with package names and versions from the package database and the texts from the packages' copyright
files. A package that ships no licence text gets the committed SPDX text of its identifier (--spdx) with
its own copyright line; a package with neither fails the generation with its name.

The output is written only when its text changed, so an unchanged file rebuilds nothing.
"""
import argparse
import json
import os
import re
import subprocess
import sys

RULE = "=" * 80
SEPARATOR = "-" * 80
LICENSE_FILE = re.compile(r"^(licen[cs]e|copying|notice|third-?party-?notices)([.-].*)?$", re.IGNORECASE)

PREFACE = """Ruvo - Third-Party Licenses

Ruvo is built from the open-source software listed below. Each component remains under its own
license; the full license texts follow. This file is generated when Ruvo is built.
"""

# Debian copyright-file short names and their SPDX identifiers.
DEBIAN_TO_SPDX = {
    "Expat": "MIT",
    "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause",
    "LGPL-2+": "LGPL-2.0-or-later",
    "LGPL-2": "LGPL-2.0-only",
    "LGPL-2.1+": "LGPL-2.1-or-later",
    "LGPL-2.1": "LGPL-2.1-only",
    "LGPL-3+": "LGPL-3.0-or-later",
    "GPL-2+": "GPL-2.0-or-later",
    "GPL-2": "GPL-2.0-only",
    "GPL-3+": "GPL-3.0-or-later",
    "GPL-3": "GPL-3.0-only",
    "MPL-1.1": "MPL-1.1",
    "MPL-2.0": "MPL-2.0",
    "Apache-2.0": "Apache-2.0",
    "ISC": "ISC",
    "curl": "curl",
    "Zlib": "Zlib",
    "zlib": "Zlib",
    "MIT": "MIT",
    "Unicode-DFS-2016": "Unicode-DFS-2016",
    "ICU": "ICU",
}

LICENSE_NAMES = {
    "MIT": "MIT License",
    "ISC": "ISC License",
    "BSD-2-Clause": 'BSD 2-Clause "Simplified" License',
    "BSD-3-Clause": 'BSD 3-Clause "New" or "Revised" License',
    "Apache-2.0": "Apache License 2.0",
    "LGPL-2.0-or-later": "GNU Library General Public License v2 or later",
    "LGPL-2.1-or-later": "GNU Lesser General Public License v2.1 or later",
    "LGPL-3.0-or-later": "GNU Lesser General Public License v3.0 or later",
    "GPL-2.0-or-later": "GNU General Public License v2.0 or later",
    "GPL-3.0-or-later": "GNU General Public License v3.0 or later",
    "MPL-2.0": "Mozilla Public License 2.0",
    "curl": "curl License",
    "Zlib": "zlib License",
    "Unicode-DFS-2016": "Unicode License Agreement - Data Files and Software (2016)",
    "ICU": "ICU License",
    "0BSD": "BSD Zero Clause License",
}


# The group of a package whose copyright file gives its terms in free form.
FREE_FORM_PREFIX = "LicenseRef-copyright-file-"


class Missing(Exception):
    """A package whose licence text cannot be found anywhere."""


def fail(message):
    print(f"gen-licenses: {message}", file=sys.stderr)
    sys.exit(1)


def fail_on(missing):
    if missing:
        fail("license text missing:\n  " + "\n  ".join(sorted(missing)))


# ----------------------------------------------------------------------------------------------------
# Part one: npm packages


def package_dir_of(path, node_modules):
    """The package folder that a bundled file belongs to (the innermost node_modules entry)."""
    parts = path.replace("\\", "/").split("/")
    if "node_modules" not in parts:
        return None
    index = len(parts) - 1 - parts[::-1].index("node_modules")
    if index + 1 >= len(parts) or parts[index + 1].startswith("."):
        return None  # the build's own files kept under node_modules (copies of a package's files)
    name = parts[index + 1 : index + 3] if parts[index + 1].startswith("@") else parts[index + 1 : index + 2]
    relative = "/".join(parts[: index + 1] + name)
    root = os.path.dirname(node_modules)
    return os.path.normpath(os.path.join(root, relative))


def bundled_package_dirs(stats_file, node_modules):
    with open(stats_file, encoding="utf-8") as f:
        stats = json.load(f)
    dirs = set()
    for path in stats.get("inputs", {}):
        # esbuild names some inputs with a namespace prefix ("angular:styles/global:...").
        folder = package_dir_of(path.split(":")[-1], node_modules)
        if folder is not None:
            dirs.add(folder)
    return dirs


def asset_package_dirs(ui_root, node_modules):
    """Packages copied as assets by angular.json, and the frameworks the global styles import."""
    dirs = set()
    with open(os.path.join(ui_root, "angular.json"), encoding="utf-8") as f:
        angular = json.load(f)
    for project in angular.get("projects", {}).values():
        options = project.get("architect", {}).get("build", {}).get("options", {})
        for asset in options.get("assets", []):
            source = asset.get("input", "") if isinstance(asset, dict) else asset
            folder = package_dir_of(os.path.join(ui_root, source), node_modules)
            if folder is not None and os.path.isdir(folder):
                dirs.add(folder)
        for sheet in options.get("styles", []):
            with open(os.path.join(ui_root, sheet), encoding="utf-8") as f:
                css = f.read()
            for name in re.findall(r"""@(?:import|plugin)\s+['"]([^'"./][^'"]*)['"]""", css):
                base = "/".join(name.split("/")[:2] if name.startswith("@") else name.split("/")[:1])
                folder = os.path.join(node_modules, base)
                if os.path.isdir(folder):
                    dirs.add(os.path.normpath(folder))
    return dirs


def spdx_text(spdx_dir, identifier):
    path = os.path.join(spdx_dir, f"{identifier}.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read().strip("\n")


def author_line(manifest):
    author = manifest.get("author")
    if isinstance(author, dict):
        author = author.get("name")
    if isinstance(author, str) and author.strip():
        return f"Copyright (c) {author.strip()}"
    return None


def npm_block(folder, spdx_dir):
    with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    name = manifest.get("name") or os.path.basename(folder)
    identifier = manifest.get("license")
    if isinstance(identifier, dict):
        identifier = identifier.get("type")
    if not isinstance(identifier, str) or not identifier:
        raise Missing(f"{name}: the package names no license")
    texts = []
    for entry in sorted(os.listdir(folder)):
        full = os.path.join(folder, entry)
        if LICENSE_FILE.match(entry) and os.path.isfile(full):
            with open(full, encoding="utf-8", errors="replace") as f:
                texts.append(f.read().strip("\n"))
    if not texts:
        text = spdx_text(spdx_dir, identifier)
        copyright_line = author_line(manifest)
        if text is None or copyright_line is None:
            raise Missing(f"{name}: no license text in the package and no SPDX text or author for {identifier}")
        texts.append(text.replace("<copyright>", copyright_line) if "<copyright>" in text else f"{copyright_line}\n\n{text}")
    return name, f"{SEPARATOR}\nPackage: {name}\nLicense: {identifier}\n\n" + "\n\n".join(texts) + "\n"


# ----------------------------------------------------------------------------------------------------
# Part two: Debian packages


def run(command):
    return subprocess.run(command, check=False, capture_output=True, text=True).stdout


def owning_packages(paths):
    """Debian binary package of every file, following symbolic links to the real file. On a merged /usr
    the database may record a library under /lib rather than /usr/lib: both names are asked for."""
    real = {os.path.realpath(path): path for path in paths}
    aliases = {}
    for path in real:
        aliases[path] = path
        if path.startswith("/usr/"):
            aliases[path[4:]] = path
    owners = {}
    output = run(["dpkg-query", "-S", *sorted(aliases)])
    for line in output.splitlines():
        packages, _, path = line.partition(": ")
        if path in aliases:
            owners[aliases[path]] = packages.split(",")[0].strip().split(":")[0]
    for path, original in real.items():
        if path not in owners:
            fail(f"{original}: no package of the system owns this file")
    return sorted(set(owners.values()))


def package_version(package):
    return run(["dpkg-query", "-W", "-f=${Version}", package]).strip()


def paragraphs(text):
    """DEP-5 paragraphs as lists of (field, value lines)."""
    result = []
    for block in re.split(r"\n\s*\n", text):
        fields = []
        for line in block.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and fields:
                fields[-1][1].append(line[1:])
            elif ":" in line:
                key, _, value = line.partition(":")
                fields.append((key.strip(), [value.strip()]))
        if fields:
            result.append(fields)
    return result


def field(paragraph, name):
    for key, value in paragraph:
        if key.lower() == name.lower():
            return value
    return None


def body_text(lines):
    return "\n".join("" if line.strip() == "." else line for line in lines).strip("\n")


def with_common_text(text):
    """A licence paragraph, with the full text appended when it points to the system's copy."""
    common = re.search(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+)", text)
    if common:
        path = f"/usr/share/common-licenses/{common.group(1).rstrip('.')}"
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                text += "\n\n" + f.read().strip("\n")
    return text


def split_expression(expression):
    return [part.strip() for part in re.split(r"\s+(?:and|or)\s+|,\s*", expression) if part.strip()]


def spdx_identifier(short_name):
    lowered = {key.lower(): value for key, value in DEBIAN_TO_SPDX.items()}
    return lowered.get(short_name.lower(), short_name)


def free_form_license(package, text):
    """A copyright file not in the machine-readable format: the whole file is the licence text, with the
    full texts of the system's licences that it points to."""
    full = text.strip("\n")
    for name in dict.fromkeys(re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+)", text)):
        path = f"/usr/share/common-licenses/{name.rstrip('.')}"
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                full += f"\n\n{path}:\n\n" + f.read().strip("\n")
    return {f"{FREE_FORM_PREFIX}{package}": {"copyright": [], "text": full}}


def debian_licenses(package):
    """Every licence that a package's copyright file names: its copyright lines and its text, if given."""
    path = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(path):
        raise Missing(f"{package}: the package has no copyright file")
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if not text.startswith("Format:"):
        return free_form_license(package, text)
    all_paragraphs = paragraphs(text)
    licenses = {}
    for paragraph in all_paragraphs:
        value = field(paragraph, "License")
        if value is None:
            continue
        names = [spdx_identifier(name) for name in split_expression(value[0])]
        for name in names:
            entry = licenses.setdefault(name, {"copyright": [], "text": None})
            if field(paragraph, "Files") is not None:
                entry["copyright"] += [line.strip() for line in field(paragraph, "Copyright") or [] if line.strip()]
            if len(names) == 1 and len(value) > 1 and entry["text"] is None:
                entry["text"] = with_common_text(body_text(value[1:]))
    if not licenses:
        raise Missing(f"{package}: its copyright file names no license")
    return licenses


def license_title(identifier):
    if identifier.startswith(FREE_FORM_PREFIX):
        return f"The terms in the copyright file of {identifier[len(FREE_FORM_PREFIX):]}"
    name = LICENSE_NAMES.get(identifier)
    return f"{name} ({identifier})" if name else identifier


def read_linked(path):
    libraries, headers = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            kind, _, file = line.strip().partition(" ")
            if kind == "library":
                libraries.append(file)
            elif kind == "header":
                headers.append(file)
    return libraries + headers


# ----------------------------------------------------------------------------------------------------


def generate(args):
    node_modules = os.path.join(args.ui_root, "node_modules")
    missing = []

    folders = bundled_package_dirs(args.stats, node_modules) | asset_package_dirs(args.ui_root, node_modules)
    npm_blocks = {}
    for folder in folders:
        try:
            name, block = npm_block(folder, args.spdx)
            npm_blocks.setdefault(name, block)
        except Missing as error:
            missing.append(str(error))

    fail_on(missing)  # before the slower look-ups in the package database

    groups = {}
    for package in owning_packages(read_linked(args.linked)):
        try:
            version = package_version(package)
            for identifier, entry in debian_licenses(package).items():
                groups.setdefault(identifier, []).append({"package": package, "version": version, **entry})
        except Missing as error:
            missing.append(str(error))
    texts = {}
    for identifier, entries in groups.items():
        texts[identifier] = next((e["text"] for e in sorted(entries, key=lambda e: e["package"]) if e["text"]), None)
        if texts[identifier] is None:
            names = ", ".join(sorted(e["package"] for e in entries))
            missing.append(f"{names}: no text for the license {identifier} in the copyright files")

    fail_on(missing)

    out = [PREFACE]
    out += [RULE, "Part 1: Open-source packages of the user interface", RULE, ""]
    out += [npm_blocks[name] for name in sorted(npm_blocks)]
    out += [RULE, "Part 2: Open-source libraries of the application", RULE, ""]
    for identifier in sorted(groups, key=str.lower):
        entries = sorted(groups[identifier], key=lambda e: e["package"])
        lines = [SEPARATOR, license_title(identifier), ""]
        for entry in entries:
            lines.append(f"  {entry['package']} {entry['version']}")
            lines += [f"    Copyright: {line}" for line in dict.fromkeys(entry["copyright"])]
        lines += ["", texts[identifier], ""]
        out.append("\n".join(lines))
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ui-root", required=True, help="the folder holding angular.json and node_modules")
    parser.add_argument("--stats", required=True, help="the bundler's statistics file")
    parser.add_argument("--linked", required=True, help="the list of linked libraries written by CMake")
    parser.add_argument("--spdx", required=True, help="the folder of committed SPDX texts, <identifier>.txt")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    text = generate(args)
    try:
        with open(args.output, encoding="utf-8") as existing:
            if existing.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(args.output), exist_ok=True)
    with open(args.output + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(args.output + ".tmp", args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
