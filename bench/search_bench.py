#!/usr/bin/env python3
"""Project search figures: search_in_folder against ripgrep on a generated corpus, a replace, and the bounds.

Generates (fixed seed) about 136 MB in 6,000 documents of Latin, CJK and emoji text, plus skipped
folders and files of other kinds, warms the cache, then runs every query case-sensitively and
case-insensitively (the search panel's default). For each it prints the median of five runs of
search_in_folder inside one ruvo-invoke process (its start-up not counted) and of ripgrep with the
same rules, run in turn in the same rounds, the spread of each ((max - min) / median), their ratio
and whether the match counts agree; then both ratio columns side by side, and the load average of
the machine before and after (other work on the machine skews the figures). Then the latency of saves
and reads sent while long searches run, the seconds that expressions which backtrack without end take
over files of growing size, and the answer size and peak memory of 10,000 matches in 2 MiB lines.
Prints figures only.

RUVO_SEARCH_CORPUS=<folder> keeps the corpus in that folder and reuses it on the next run.
"""
import json
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

from benchlib import Runner, median_ms, require_invoke

ROUNDS = 5
CORPUS_VERSION = 2
DOCUMENTS = 6000
EXTENSIONS = ["md", "markdown", "txt", "json", "toml", "yaml", "yml"]
SKIPPED = ["dist", ".git", "target", "node_modules"]

LATIN = ("the quick brown fox jumps over lazy dog remember embers lorem ipsum dolor sit amet consectetur "
         "adipisci elit sed do eiusmod tempor incididunt labore dolore magna aliqua enim minim veniam "
         "quis nostrud exercitation ullamco laboris nisi aliquip commodo consequat café naïve résumé über "
         "straße señor déjà vu coöperate").split()
CJK = ["東京", "大阪", "京都", "日本語", "中文", "汉字", "한국어", "서울", "北京", "上海", "書類", "検索", "置換", "文章"]
EMOJI = ["😀", "🎉", "🚀", "🌸", "🍣", "🐱", "✨", "🔥"]

# (query, wholeWord, isRegex, label), each run in both case modes; the counts of their tokens stay
# under 10000 so that neither side stops early. Only the tokens added below end in "ing".
QUERIES = [
    ("zephyrquartz", False, False, "rare literal"),
    ("quixotic", False, False, "common literal"),
    ("東京タワー", False, False, "CJK literal"),
    ("ember", True, False, "whole word"),
    (r"\d{4}-\d{2}-\d{2}", False, True, "dates (required literal)"),
    ("nonexistentliteralxyz", False, False, "no match"),
    (r"\w+ing\b", False, True, "\\w+ing\\b (no required literal)"),
    (r"x\w*\s\d", False, True, "x\\w*\\s\\d (weak required literal)"),
]

# Expressions that backtrack without end over ordinary text, and the size of text each runs over.
PATHOLOGICAL = [
    (r"(\w+\s)*\d", "prose", [14000, 57000, 114000, 226000, 2000000]),
    (r"(\w+\s){10,}", "prose", [226000, 2000000]),
    (r"^(\s*\w+)+$", "markdown", [209000, 2000000]),
    (r"(\w|\w\w)+[bc]", "markdown", [82000, 2000000]),
]
SEARCH_ARGS = {"caseSensitive": True, "wholeWord": False, "isRegex": True, "includeGlobs": "", "excludeGlobs": "",
               "showHidden": False}


def make_line(rng):
    kind = rng.random()
    words = []
    for _ in range(rng.randint(6, 16)):
        r = rng.random()
        if kind < 0.2 and r < 0.6:
            words.append(rng.choice(CJK))
        elif r < 0.05:
            words.append(rng.choice(EMOJI))
        else:
            words.append(rng.choice(LATIN))
    return " ".join(words)


def generate(root):
    rng = random.Random(20240501)
    pool = [make_line(rng) for _ in range(5000)]
    specials = [
        (0.00003, lambda: rng.choice(["zephyrquartz", "ZephyrQuartz"])),
        (0.0028, lambda: rng.choice(["Quixotic", "QUIXOTIC", "quixotic", "quIxotic"])),
        (0.0028, lambda: rng.choice(["ember", "ember", "Ember"])),
        (0.0033, lambda: f"{rng.randint(1990, 2030)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"),
        (0.0017, lambda: "東京タワー"),
        (0.002, lambda: rng.choice(["running", "Thinking", "SEARCHING", "sing"])),
    ]
    total = 0
    for d in range(DOCUMENTS):
        folder = os.path.join(root, f"area{d % 20:02d}", f"topic{d % 300:03d}")
        os.makedirs(folder, exist_ok=True)
        lines = []
        for _ in range(rng.randint(150, 450)):
            line = rng.choice(pool)
            for rate, token in specials:
                if rng.random() < rate:
                    line += " " + token()
            lines.append(line)
        text = ("\r\n" if d % 10 == 0 else "\n").join(lines) + "\n"
        data = text.encode()
        total += len(data)
        with open(os.path.join(folder, f"doc{d:05d}.{EXTENSIONS[d % len(EXTENSIONS)]}"), "wb") as out:
            out.write(data)
    for name in SKIPPED:
        os.makedirs(os.path.join(root, name, "inner"), exist_ok=True)
        for i in range(50):
            with open(os.path.join(root, name, "inner", f"skip{i}.md"), "w") as out:
                out.write("zephyrquartz quixotic ember 2020-01-01 東京タワー\n" * 20)
    for i in range(200):
        with open(os.path.join(root, f"area{i % 20:02d}", f"blob{i}.bin"), "wb") as out:
            out.write(os.urandom(20000))
        with open(os.path.join(root, f"area{i % 20:02d}", f"note{i}.log"), "w") as out:
            out.write("zephyrquartz\n" * 100)
    return total


def ripgrep(root, query, case_sensitive, whole_word, is_regex):
    args = ["rg", "--json", "--no-config", "--no-ignore", "--max-filesize", "2M", "-C2"]
    for ext in EXTENSIONS:
        args += ["--iglob", f"*.{ext}"]
    for name in SKIPPED:
        args += ["--glob", f"!{name}"]
    if not case_sensitive:
        args.append("-i")
    pattern = query
    if whole_word:
        pattern = r"\b(?:" + query + r")\b"
    elif not is_regex:
        args.append("-F")
    args += ["-e", pattern, root]
    start = time.perf_counter()
    out = subprocess.run(args, stdout=subprocess.PIPE, check=False).stdout
    elapsed = time.perf_counter() - start
    count = 0
    for line in out.splitlines():
        message = json.loads(line)
        if message["type"] == "match":
            count += len(message["data"]["submatches"])
    return elapsed, count


def text_of(kind, size):
    """Ordinary prose lines without digits, or Markdown lines (headings, items, blank lines)."""
    rng = random.Random(size)
    lines, total = [], 0
    while total < size:
        words = " ".join(rng.choice(LATIN[:40]) for _ in range(rng.randint(6, 16)))
        if kind == "markdown":
            # Headings, items, indented lines and paragraphs, half of them ending in a full stop.
            words = rng.choice(["# ", "- ", "  ", "", ""]) + words + rng.choice([".", ""]) if rng.random() < 0.8 else ""
        lines.append(words)
        total += len(words) + 1
    return ("\n".join(lines) + "\n")[:size]


def vm_figure(pid, name):
    """A memory figure of /proc/<pid>/status, in MiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def bounded_search_figures(scratch):
    """Seconds to answer each pathological expression, in a folder of one file of each size."""
    print("pathological expressions: seconds to answer (one file), incomplete = lines left out")
    runner = Runner()
    for query, kind, sizes in PATHOLOGICAL:
        for size in sizes:
            folder = os.path.join(scratch, f"{kind}-{size}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "text.md"), "w") as out:
                out.write(text_of(kind, size))
            runner.call("set_root_dir", {"path": folder, "showHidden": False})
            for cs in (True, False):
                times = []
                for _ in range(ROUNDS):
                    elapsed, answer = runner.call("search_in_folder", dict(SEARCH_ARGS, query=query, caseSensitive=cs))
                    times.append(elapsed)
                print(f"  {query:18} {kind:8} {size / 1000:7.0f} KB {'cs' if cs else 'ci'} "
                      f"{statistics.median(times):7.2f} s (spread {spread(times):3.0f}%) "
                      f"{answer['matchCount']:5} matches incomplete={answer['incomplete']}")
    runner.close()


def save_during_search_figures(root, scratch):
    """Latency of saves and reads of a 2 MiB document while a long search runs, against idle."""
    runner = Runner()
    runner.call("set_root_dir", {"path": root, "showHidden": False})
    document = os.path.join(root, "saved-during-search.md")
    content = ("a line of the document being saved while the search runs\n" * 40000)[:2097152]
    with open(document, "w") as out:
        out.write(content)

    def saves(count):
        """(answered at, seconds) of `count` saves and reads, one after the other."""
        times = []
        for _ in range(count):
            for cmd, args in (("write_file", {"path": document, "content": content}), ("read_file", {"path": document})):
                call_id, start = runner.send(cmd, args)
                arrival, _, _ = runner.wait(call_id, cmd)
                times.append((arrival, arrival - start))
        return times

    queries = (r"(\w|\w\w)+[bc]", r"\w+ing\b", r"(\w+\s)*\d")
    # As many idle calls as made during the searches, so that both maxima come from samples of one size.
    idle = [elapsed for _, elapsed in saves(ROUNDS * len(queries) * 2)]
    busy, searched = [], []
    for query in queries:
        for cs in (True, False):
            search_id, start = runner.send("search_in_folder", dict(SEARCH_ARGS, query=query, caseSensitive=cs))
            during = saves(ROUNDS)
            finished, _, _ = runner.wait(search_id, "search_in_folder")
            # Only the calls answered before the search count as made during it.
            busy.extend(elapsed for arrival, elapsed in during if arrival < finished)
            searched.append(finished - start)
    busy = busy or [0.0]
    os.remove(document)
    runner.close()
    def tail(times):
        ordered = sorted(times)
        return f"p90 {ordered[int(0.9 * (len(ordered) - 1))] * 1000:.1f}, max {ordered[-1] * 1000:.1f}, {len(ordered)} calls"

    print(f"save and read of a 2 MiB document: idle median {median_ms(idle):.1f} ms ({tail(idle)}), "
          f"during a search median {median_ms(busy):.1f} ms ({tail(busy)}); "
          f"the searches took {min(searched):.1f}-{max(searched):.1f} s")


def long_line_figures(scratch):
    """Answer size and peak memory for 10,000 matches in one-line 2 MiB files."""
    folder = os.path.join(scratch, "long-lines")
    os.makedirs(folder, exist_ok=True)
    files, per_file = 50, 200
    piece = '{"key":"value","list":[1,2,3],"name":"needle"},'
    filler = '{"key":"value","list":[1,2,3],"name":"other"},'
    every = 2090000 // len(filler) // per_file
    line = "".join(piece if i % every == 0 and i // every < per_file else filler
                   for i in range(2090000 // len(filler)))
    for i in range(files):
        with open(os.path.join(folder, f"data{i:03d}.json"), "w") as out:
            out.write("[" + line + "]")
    runner = Runner()
    runner.call("set_root_dir", {"path": folder, "showHidden": False})
    pid = runner.process.pid
    idle = vm_figure(pid, "VmRSS")
    call_id, start = runner.send("search_in_folder", dict(SEARCH_ARGS, query="needle", isRegex=False))
    arrival, size, answer = runner.wait(call_id, "search_in_folder")
    peak = vm_figure(pid, "VmHWM")
    runner.close()
    print(f"{answer['matchCount']} matches in {files} one-line 2 MiB files: answer {size / 1e6:.1f} MB in "
          f"{arrival - start:.2f} s, peak memory {peak - idle:.0f} MiB above idle ({idle:.0f} MiB)")


def spread(samples):
    """(max - min) / median, in per cent."""
    return (max(samples) - min(samples)) / statistics.median(samples) * 100


def measure(runner, root, query, cs, ww, rx, have_rg):
    """Runs ours and ripgrep in turn, ROUNDS times; answers (ours, rg times, our count, rg count)."""
    args = {"query": query, "caseSensitive": cs, "wholeWord": ww, "isRegex": rx,
            "includeGlobs": "", "excludeGlobs": "", "showHidden": False}
    ours, theirs = [], []
    count = rg_count = None
    for i in range(ROUNDS):
        # Alternate who goes first, so that neither always meets the other's leftovers.
        for side in ((0, 1) if i % 2 == 0 else (1, 0)):
            if side == 0:
                elapsed, answer = runner.call("search_in_folder", args)
                ours.append(elapsed)
                count = answer["matchCount"]
            elif have_rg:
                elapsed, rg_count = ripgrep(root, query, cs, ww, rx)
                theirs.append(elapsed)
    return ours, theirs, count, rg_count


def main():
    require_invoke()
    have_rg = shutil.which("rg") is not None
    kept = os.environ.get("RUVO_SEARCH_CORPUS")
    root = kept or tempfile.mkdtemp(prefix="ruvo-search-bench-")
    marker = os.path.join(root, f".corpus-size-{CORPUS_VERSION}")
    scratch = tempfile.mkdtemp(prefix="ruvo-search-bench-scratch-")
    try:
        if kept and os.path.exists(marker):
            with open(marker) as f:
                size = int(f.read())
            print(f"corpus: {DOCUMENTS} documents, {size / 1e6:.1f} MB, kept in {root}")
        else:
            if kept:
                shutil.rmtree(root, ignore_errors=True)
            start = time.perf_counter()
            size = generate(root)
            elapsed = time.perf_counter() - start
            print(f"corpus: {DOCUMENTS} documents, {size / 1e6:.1f} MB, generated in {elapsed:.1f} s")
            if kept:
                with open(marker, "w") as f:
                    f.write(str(size))
        load_before = os.getloadavg()
        runner = Runner()
        runner.call("set_root_dir", {"path": root, "showHidden": False})
        # Warm the cache (and our process) before the first figure.
        if have_rg:
            ripgrep(root, "warm", True, False, False)
        runner.call("search_in_folder", {"query": "warm", "caseSensitive": True, "wholeWord": False,
                                         "isRegex": False, "includeGlobs": "", "excludeGlobs": "",
                                         "showHidden": False})
        print(f"median of {ROUNDS} runs; spread = (max - min) / median")
        print(f"{'query':34} {'case':5} {'ruvo ms':>8} {'spread':>7} {'rg ms':>8} {'spread':>7} {'ratio':>6}  counts")
        ratios = {}
        for query, ww, rx, label in QUERIES:
            for cs in (True, False):
                mode = "cs" if cs else "ci"
                ours, theirs, count, rg_count = measure(runner, root, query, cs, ww, rx, have_rg)
                if have_rg:
                    ratio = median_ms(ours) / median_ms(theirs)
                    ratios[(label, mode)] = ratio
                    agree = "agree" if rg_count == count else "DIFFER"
                    print(f"{label:34} {mode:5} {median_ms(ours):8.1f} {spread(ours):6.0f}% "
                          f"{median_ms(theirs):8.1f} {spread(theirs):6.0f}% {ratio:6.2f}  {count} vs {rg_count} {agree}")
                else:
                    print(f"{label:34} {mode:5} {median_ms(ours):8.1f} {spread(ours):6.0f}% "
                          f"{'-':>8} {'-':>7} {'-':>6}  {count} (ripgrep not installed)")
                if query == "nonexistentliteralxyz":
                    print(f"{'':34} {'':5} {DOCUMENTS / statistics.median(ours):8.0f} documents/s")
        if ratios:
            print(f"{'ratio ruvo / ripgrep':34} {'case-sensitive':>15} {'case-insensitive':>17}")
            for _, _, _, label in QUERIES:
                print(f"{label:34} {ratios[(label, 'cs')]:15.2f} {ratios[(label, 'ci')]:17.2f}")
        # A replace in one large document, each round undoing the previous one.
        big = os.path.join(root, "big.md")
        with open(big, "w") as out:
            out.write(("alpha beta gamma delta\n" * 90000)[:2000000])
        times = []
        for i in range(ROUNDS):
            old, new = ("beta", "BETA") if i % 2 == 0 else ("BETA", "beta")
            elapsed, answer = runner.call("replace_in_file", {
                "path": big, "query": old, "caseSensitive": True, "wholeWord": False, "isRegex": False,
                "replacement": new, "occurrences": None})
            times.append(elapsed)
        print(f"replace in a 2 MB document: {median_ms(times):.1f} ms for {answer['replacedCount']} matches")
        os.remove(big)
        runner.close()
        save_during_search_figures(root, scratch)
        bounded_search_figures(scratch)
        long_line_figures(scratch)
        load_after = os.getloadavg()
        print(f"load average (1 min) before {load_before[0]:.1f}, after {load_after[0]:.1f}, on {os.cpu_count()} cores")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        if not kept:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
