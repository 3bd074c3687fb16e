#!/usr/bin/env python3
"""Workspace figures: the tree walk of a large folder against find, and a 2 MiB read and write.

Generates 100,000 documents in 10,000 folders (100 folders of 100 folders, 10 documents each),
warms the cache, then times the calls inside one ruvo-invoke process (its start-up not counted).
"""
import os
import shutil
import subprocess
import tempfile
import time

from benchlib import Runner, median_ms, require_invoke

ROUNDS = 7


def generate(root):
    for a in range(100):
        for b in range(100):
            folder = os.path.join(root, f"a{a:02d}", f"b{b:02d}")
            os.makedirs(folder)
            for f in range(10):
                with open(os.path.join(folder, f"note{f}.md"), "w") as out:
                    out.write("# note\n")


def main():
    require_invoke()
    work = tempfile.mkdtemp(prefix="ruvo-bench-")
    try:
        root = os.path.join(work, "tree")
        generate(root)
        root = os.path.realpath(root)
        subprocess.run(["find", root, "-type", "f"], stdout=subprocess.DEVNULL, check=True)  # warm the cache

        finds = []
        for _ in range(ROUNDS):
            start = time.perf_counter()
            found = subprocess.run(["find", root, "-type", "f"], stdout=subprocess.PIPE, check=True)
            finds.append(time.perf_counter() - start)
            assert found.stdout.count(b"\n") == 100_000

        runner = Runner()
        runner.time("set_root_dir", {"path": root, "showHidden": False})  # warm-up
        walks = [runner.time("set_root_dir", {"path": root, "showHidden": False}) for _ in range(ROUNDS)]

        document = os.path.join(root, "big.md")
        text = ("a line of a large document\n" * 80_000)[: 2 * 1024 * 1024]
        with open(document, "w") as out:
            out.write(text)
        reads = [runner.time("read_file", {"path": document}) for _ in range(ROUNDS)]
        writes = [runner.time("write_file", {"path": document, "content": text}) for _ in range(ROUNDS)]
        runner.close()

        walk_ms, find_ms = median_ms(walks), median_ms(finds)
        print(f"set_root_dir, 100000 documents in 10000 folders: median {walk_ms:.1f} ms")
        print(f"find ROOT -type f into a pipe:                   median {find_ms:.1f} ms")
        print(f"ratio set_root_dir / find: {walk_ms / find_ms:.2f} (goal: at most 3)")
        print(f"read_file of a 2 MiB document:  median {median_ms(reads):.1f} ms")
        print(f"write_file of a 2 MiB document: median {median_ms(writes):.1f} ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
