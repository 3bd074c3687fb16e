"""The ratios of this editor's medians to the peers' in one run of the shared peers bench, beside their goals.

Reads the bench's results file (its --out) and prints one line per figure: this editor in split view (its
default) against the best peer with a live preview, or the peer the goal names."""
import json
import statistics
import sys

# The peers that show a live preview as measured (ghostwriter by default, the others switched on).
LIVE = ("ghostwriter", "retext+preview", "apostrophe+preview")

# (figure, document, what is compared, the peers it is compared with, the goal of the ratio or None)
FIGURES = [
    ("map_s", "small", "first window, 4 KiB", LIVE, None),
    ("map_s", "big", "first window, 1 MiB", LIVE, None),
    ("startup_cpu_s", "small", "CPU until quiet after opening 4 KiB", ("ghostwriter",), 1.0),
    ("startup_cpu_s", "big", "CPU until quiet after opening 1 MiB", LIVE, 1.0),
    ("type_cpu_ms_per_key", "big", "CPU per keystroke, 1 MiB", LIVE, 0.2),
    ("pss_mib", "small", "memory (PSS of all processes), 4 KiB", LIVE, None),
    ("pss_mib", "big", "memory (PSS of all processes), 1 MiB", LIVE, 1.5),
]
IDLE_GOAL_PCT = 1.0


def median_of(results, app, doc, key):
    values = [r[key] for r in results if r["app"] == app and r["doc"] == doc and r.get(key) is not None]
    return (statistics.median(values), len(values)) if values else (None, 0)


def main():
    with open(sys.argv[1]) as f:
        results = json.load(f)["results"]
    loads = [r["load1"] for r in results if "load1" in r]
    if loads:
        print(f"peers: load average during the run {min(loads):.1f}-{max(loads):.1f} (ratios hold within one run)")
    for key, doc, label, peers, goal in FIGURES:
        ours, n = median_of(results, "ruvo", doc, key)
        measured = [(median_of(results, p, doc, key)[0], p) for p in peers]
        measured = [(v, p) for v, p in measured if v is not None]
        if ours is None or not measured:
            print(f"peers: {label}: not measured")
            continue
        best, peer = min(measured)
        ratio = ours / best if best > 0 else float("inf")
        verdict = "" if goal is None else (f"  within goal (<= {goal}x)" if ratio <= goal else f"  OVER goal (<= {goal}x)")
        print(f"peers: {label}: ruvo {ours:.3g} (median of {n}) / {peer} {best:.3g} = {ratio:.2f}x{verdict}")
    idle, n = median_of(results, "ruvo", "big", "idle_pct")
    if idle is not None:
        verdict = "within goal" if idle < IDLE_GOAL_PCT else "OVER goal"
        print(f"peers: idle once settled, 1 MiB: ruvo {idle:.2f} % of a core (median of {n})  {verdict} (< {IDLE_GOAL_PCT:.0f} %)")
    editor, _ = median_of(results, "ruvo-editor", "big", "type_cpu_ms_per_key")
    if editor is not None:
        print(f"peers: CPU per keystroke, 1 MiB, in editor view (ruvo-editor): {editor:.3g} ms")


main()
