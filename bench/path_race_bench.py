"""The workspace boundary under a race: while another process swaps a folder of the root for a link
to a folder outside it, again and again, ruvo-invoke reads and writes a document in that folder.
Prints how many reads answered the outside text, how many new documents were made outside and whether
a save reached the outside document."""
import json
import multiprocessing
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from benchlib import INVOKE, require_invoke  # noqa: E402

CALLS = int(os.environ.get("PATH_RACE_CALLS", "20000"))


def swap_forever(root, outside):
    folder, kept, link = (os.path.join(root, name) for name in ("sub", "sub-kept", "sub-link"))
    os.symlink(outside, link)
    while True:
        try:
            os.rename(folder, kept)
            os.rename(link, folder)
            os.rename(folder, link)
            os.rename(kept, folder)
        except OSError:
            pass


def run_calls(root, cmd, args_of):
    requests = [{"id": 0, "cmd": "set_root_dir", "args": {"path": root, "showHidden": False}}]
    requests += [{"id": i + 1, "cmd": cmd, "args": args_of(i)} for i in range(CALLS)]
    process = subprocess.run([INVOKE], input="\n".join(json.dumps(r) for r in requests).encode() + b"\n",
                             stdout=subprocess.PIPE, check=True)
    return [json.loads(line) for line in process.stdout.splitlines()[1:]]


def main():
    require_invoke()
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "root")
        outside = os.path.join(scratch, "outside")
        os.makedirs(os.path.join(root, "sub"))
        os.makedirs(outside)
        for folder, text in ((os.path.join(root, "sub"), "inside"), (outside, "outside")):
            with open(os.path.join(folder, "doc.md"), "w", encoding="ascii") as document:
                document.write(text)
        swapper = multiprocessing.Process(target=swap_forever, args=(root, outside), daemon=True)
        swapper.start()
        document = os.path.join(root, "sub", "doc.md")
        reads = run_calls(root, "read_file", lambda i: {"path": document})
        outside_reads = sum(1 for answer in reads if answer.get("ok") == "outside")
        saves = run_calls(root, "write_file", lambda i: {"path": document, "content": f"saved {i}"})
        news = run_calls(root, "write_file",
                         lambda i: {"path": os.path.join(root, "sub", f"new-{i}.md"), "content": "new"})
        swapper.terminate()
        swapper.join()
        with open(os.path.join(outside, "doc.md"), encoding="ascii") as kept:
            overwritten = kept.read() != "outside"
        made_outside = sum(1 for name in os.listdir(outside) if name.startswith("new-"))
        print(f"{outside_reads} of {CALLS} reads answered the outside text; "
              f"{made_outside} of {CALLS} new documents were made outside; the outside document was "
              f"{'overwritten' if overwritten else 'never written'} "
              f"({sum('ok' in a for a in saves)} of {CALLS} saves succeeded)")


if __name__ == "__main__":
    main()
