#!/usr/bin/env python3
"""Project search figures: search_in_folder against ripgrep on a generated corpus, and a replace.

Generates (fixed seed) about 136 MB in 6,000 documents of Latin, CJK and emoji text, plus skipped
folders and files of other kinds, warms the cache, then for each query prints the median time of
search_in_folder inside one ruvo-invoke process (its start-up not counted), the median time of
ripgrep with the same rules, their ratio and whether the match counts agree. Prints figures only.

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
DOCUMENTS = 6000
EXTENSIONS = ["md", "markdown", "txt", "json", "toml", "yaml", "yml"]
SKIPPED = ["dist", ".git", "target", "node_modules"]

LATIN = ("the quick brown fox jumps over lazy dog remember embers lorem ipsum dolor sit amet consectetur "
         "adipiscing elit sed do eiusmod tempor incididunt labore dolore magna aliqua enim minim veniam "
         "quis nostrud exercitation ullamco laboris nisi aliquip commodo consequat café naïve résumé über "
         "straße señor déjà vu coöperate").split()
CJK = ["東京", "大阪", "京都", "日本語", "中文", "汉字", "한국어", "서울", "北京", "上海", "書類", "検索", "置換", "文章"]
EMOJI = ["😀", "🎉", "🚀", "🌸", "🍣", "🐱", "✨", "🔥"]

# (query, caseSensitive, wholeWord, isRegex, label); the counts of their tokens stay under 10000.
QUERIES = [
    ("zephyrquartz", True, False, False, "rare literal"),
    ("quixotic", False, False, False, "case-insensitive literal"),
    ("ember", True, True, False, "whole word"),
    (r"\d{4}-\d{2}-\d{2}", True, False, True, "regular expression"),
    ("東京タワー", True, False, False, "CJK literal"),
    ("nonexistentliteralxyz", True, False, False, "literal, no match"),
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
        (0.00003, lambda: "zephyrquartz"),
        (0.0028, lambda: rng.choice(["Quixotic", "QUIXOTIC", "quixotic", "quIxotic"])),
        (0.0028, lambda: "ember"),
        (0.0033, lambda: f"{rng.randint(1990, 2030)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"),
        (0.0017, lambda: "東京タワー"),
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


def main():
    require_invoke()
    have_rg = shutil.which("rg") is not None
    kept = os.environ.get("RUVO_SEARCH_CORPUS")
    root = kept or tempfile.mkdtemp(prefix="ruvo-search-bench-")
    marker = os.path.join(root, ".corpus-size")
    try:
        if kept and os.path.exists(marker):
            with open(marker) as f:
                size = int(f.read())
            print(f"corpus: {DOCUMENTS} documents, {size / 1e6:.1f} MB, kept in {root}")
        else:
            start = time.perf_counter()
            size = generate(root)
            elapsed = time.perf_counter() - start
            print(f"corpus: {DOCUMENTS} documents, {size / 1e6:.1f} MB, generated in {elapsed:.1f} s")
            if kept:
                with open(marker, "w") as f:
                    f.write(str(size))
        runner = Runner()
        runner.call("set_root_dir", {"path": root, "showHidden": False})
        if have_rg:
            ripgrep(root, "warm", True, False, False)
        print(f"{'query':28} {'ruvo ms':>9} {'rg ms':>9} {'ratio':>6}  counts")
        for query, cs, ww, rx, label in QUERIES:
            args = {"query": query, "caseSensitive": cs, "wholeWord": ww, "isRegex": rx,
                    "includeGlobs": "", "excludeGlobs": "", "showHidden": False}
            ours, rg_times = [], []
            answer = None
            rg_count = None
            for _ in range(ROUNDS):
                elapsed, answer = runner.call("search_in_folder", args)
                ours.append(elapsed)
                if have_rg:
                    elapsed, rg_count = ripgrep(root, query, cs, ww, rx)
                    rg_times.append(elapsed)
            count = answer["matchCount"]
            if have_rg:
                ratio = median_ms(ours) / median_ms(rg_times)
                agree = "agree" if rg_count == count else "DIFFER"
                print(f"{label:28} {median_ms(ours):9.1f} {median_ms(rg_times):9.1f} {ratio:6.2f}  "
                      f"{count} vs {rg_count} {agree}")
            else:
                print(f"{label:28} {median_ms(ours):9.1f} {'-':>9} {'-':>6}  {count} (ripgrep not installed)")
            if query == "nonexistentliteralxyz":
                print(f"{'':28} {DOCUMENTS / statistics.median(ours):9.0f} documents/s")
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
    finally:
        if not kept:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
