#!/usr/bin/env python3
"""Project search figures: search_in_folder against ripgrep on a generated corpus, and a replace.

Generates (fixed seed) about 136 MB in 6,000 documents of Latin, CJK and emoji text, plus skipped
folders and files of other kinds, warms the cache, then runs every query case-sensitively and
case-insensitively (the search panel's default). For each it prints the median of five runs of
search_in_folder inside one ruvo-invoke process (its start-up not counted) and of ripgrep with the
same rules, run in turn in the same rounds, the spread of each ((max - min) / median), their ratio
and whether the match counts agree; then both ratio columns side by side, and the load average of
the machine before and after (other work on the machine skews the figures). Prints figures only.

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
]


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
        load_after = os.getloadavg()
        print(f"load average (1 min) before {load_before[0]:.1f}, after {load_after[0]:.1f}, on {os.cpu_count()} cores")
    finally:
        if not kept:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
