"""Saves killed part way: ruvo-invoke is killed at a random moment of a 2 MiB save, again and again.
Prints, per kind of file, how often the document was left with neither its old nor its new text, how
often a temporary file was found beside it after a kill, and how many stay after one more save."""
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import INVOKE, require_invoke  # noqa: E402

ROUNDS = int(os.environ.get("SAVE_KILL_ROUNDS", "100"))
SIZE = 2 * 1024 * 1024


def leftovers(folder):
    return sum(1 for name in os.listdir(folder) if name.startswith(".ruvo-") and name.endswith(".saving"))


def save(root, path, text, kill_after=None):
    process = subprocess.Popen([INVOKE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    calls = [{"id": 1, "cmd": "set_root_dir", "args": {"path": root, "showHidden": False}},
             {"id": 2, "cmd": "write_file", "args": {"path": path, "content": text}}]
    process.stdin.write(("\n".join(json.dumps(c) for c in calls) + "\n").encode())
    process.stdin.flush()
    if kill_after is None:
        process.stdin.close()
        process.wait()
        return
    process.stdout.readline()  # the root is set: the save is next
    time.sleep(kill_after)
    process.send_signal(signal.SIGKILL)
    process.wait()


def run(kind, prepare):
    with tempfile.TemporaryDirectory(dir=os.environ.get("SAVE_KILL_DIR")) as root:
        path = prepare(root)
        texts = {"a" * SIZE, "b" * SIZE}
        lost = 0
        leaving = 0
        for round_number in range(ROUNDS):
            save(root, path, ("a" if round_number % 2 else "b") * SIZE, random.uniform(0, 0.3))
            leaving += leftovers(root) > 0
            with open(path, encoding="ascii") as document:
                if document.read() not in texts:
                    lost += 1
                    with open(path, "w", encoding="ascii") as document:
                        document.write("a" * SIZE)
        save(root, path, "a" * SIZE)
        print(f"{kind}: {lost} of {ROUNDS} killed saves cut the document, {leaving} left a temporary file "
              f"beside it; {leftovers(root)} temporary files after the next save")


def plain(root):
    path = os.path.join(root, "doc.md")
    with open(path, "w", encoding="ascii") as document:
        document.write("a" * SIZE)
    return path


def hard_linked(root):
    path = plain(root)
    os.link(path, os.path.join(root, "other-name.md"))
    return path


def main():
    require_invoke()
    run("a plain file (renamed over)", plain)
    run("a hard-linked file (written in place)", hard_linked)


if __name__ == "__main__":
    main()
