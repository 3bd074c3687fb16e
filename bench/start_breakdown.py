#!/usr/bin/python3
"""Where the CPU of a start goes: the shared peers bench's launch and quiet rule (its header says both), with
the CPU until quiet split by process and by thread name, for this editor and for two floors of the engine.

Apps:  ruvo          the app, split view (its default)
       ruvo-editor   the app with the editor view chosen in its settings
       bare-ui       a bare web view loading the app's embedded UI through a minimal scheme handler
       bare-blank    the same bare web view on about:blank
       ghostwriter   (or any other app the peers bench knows)

Run:   python3 bench/start_breakdown.py --apps ruvo,bare-ui,bare-blank --docs small --reps 3 [--env NAME=VALUE]
from the project's root after `make build` (RUVO_APP names another app binary, RUVO_PEERS_BENCH another copy
of the peers bench). Prints, per app and document, the median over the repetitions of the CPU seconds until
quiet: the tree, each process (by its name) and the threads (by name, within their process) that took at
least 20 ms.
"""
import argparse
import os
import statistics
import sys
import time

from peerslib import load_peers, read_name

HERE = os.path.dirname(os.path.abspath(__file__))
BARE = os.path.abspath(os.path.join(os.environ.get('BUILD_DIR', 'build'), 'ruvo-bench-bare'))


def named_meter(peers):
    class NamedMeter(peers.CpuMeter):
        """The peers bench's meter, which also keeps each thread's process and thread name and a copy of the
        per-thread times at every sample, so that the split can be read at the quiet moment."""

        def __init__(self, root):
            super().__init__(root)
            self.names = {}
            self.history = []

        def sample(self):
            total, pids = super().sample()
            for key in self.seen:
                if key not in self.names:
                    pid, tid = key
                    self.names[key] = (read_name(f'/proc/{pid}/comm'), read_name(f'/proc/{pid}/task/{tid}/comm'))
            self.history.append((time.monotonic(), dict(self.seen)))
            return total, pids

        def at(self, t):
            """The per-thread times of the last sample taken at or before t."""
            best = self.history[0][1] if self.history else {}
            for ts, snap in self.history:
                if ts > t:
                    break
                best = snap
            return best

    return NamedMeter


def one(peers, meter_cls, app, text, label, log_dir):
    launch = peers.Launch(app, text, label, log_dir)
    try:
        launch.start()
        launch.meter = meter_cls(launch.proc.pid)
        t_map = launch.t0 + launch.wait_window()
        q, cpu, _, floor = peers.wait_quiet(launch.meter, t_map, t_map + peers.SETTLE_TIMEOUT)
        if q is None:
            return None
        snap = launch.meter.at(q)
        procs, threads = {}, {}
        for key, ns in snap.items():
            proc, thread = launch.meter.names.get(key, ('?', '?'))
            procs[proc] = procs.get(proc, 0) + ns / 1e9
            threads[(proc, thread)] = threads.get((proc, thread), 0) + ns / 1e9
        return {'cpu': cpu, 'settle': q - launch.t0, 'floor': floor, 'procs': procs, 'threads': threads}
    finally:
        launch.close()


def median_of(runs, pick):
    keys = set()
    for r in runs:
        keys.update(pick(r))
    return {k: statistics.median(pick(r).get(k, 0.0) for r in runs) for k in keys}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--apps', default='ruvo,bare-ui,bare-blank')
    ap.add_argument('--docs', default='small')
    ap.add_argument('--reps', type=int, default=3)
    ap.add_argument('--binary', action='append', default=[], metavar='NAME=PATH',
                    help='one more app: another build of this one, in split view (e.g. the build before a change); '
                         'a name ending in -editor starts it in the editor view')
    ap.add_argument('--app-env', action='append', default=[], metavar='APP:NAME=VALUE',
                    help='set in the environment of one app only (e.g. a script engine option to try)')
    ap.add_argument('--env', action='append', default=[], metavar='NAME=VALUE',
                    help='set in the environment of every app launched (may be given more than once)')
    args = ap.parse_args()
    peers = load_peers()
    extra_env = dict(e.split('=', 1) for e in args.env)
    peers.APPS['bare-ui'] = dict(argv=[BARE], click=None, env={}, view='bare web view, the app UI')
    peers.APPS['bare-blank'] = dict(argv=[BARE, '--uri=about:blank'], click=None, env={},
                                    view='bare web view, about:blank')
    for named in args.binary:
        name, path = named.split('=', 1)
        like = 'ruvo-editor' if name.endswith('-editor') else 'ruvo'
        peers.APPS[name] = dict(peers.APPS[like], argv=[os.path.abspath(path)])
    for cfg in peers.APPS.values():
        cfg['env'] = {**cfg['env'], **extra_env}
    for spec in args.app_env:
        name, setting = spec.split(':', 1)
        variable, value = setting.split('=', 1)
        peers.APPS[name]['env'] = {**peers.APPS[name]['env'], variable: value}
    meter_cls = named_meter(peers)
    docs = {'small': peers.make_document(4096, 4096), 'big': peers.make_document(1 << 20, 1048576)}
    log_dir = os.path.join(peers.HERE, 'logs')
    os.makedirs(log_dir, exist_ok=True)
    apps = [a for a in args.apps.split(',') if a]
    labels = [d for d in args.docs.split(',') if d]
    runs = {(a, d): [] for a in apps for d in labels}
    print(f'start breakdown: {os.cpu_count()} CPUs, load {read_name("/proc/loadavg")}', flush=True)
    try:
        for rep in range(args.reps):
            # every other repetition in the reverse order, so that a drift of the machine's state over a run
            # weighs on every app alike
            for a in (apps if rep % 2 == 0 else apps[::-1]):
                for d in labels:
                    r = one(peers, meter_cls, a, docs[d], d, log_dir)
                    if r is None:
                        print(f'  rep {rep + 1} {a} {d}: not quiet', flush=True)
                        continue
                    runs[(a, d)].append(r)
                    print(f'  rep {rep + 1} {a:12} {d:5} {r["cpu"]:6.2f} CPU-s, quiet at {r["settle"]:5.1f} s'
                          + (f' (steady floor {100 * r["floor"]:.1f} %)' if r['floor'] else ''), flush=True)
    finally:
        peers.cleanup_all()
    print(f'\nmedians of CPU seconds until quiet; load now {read_name("/proc/loadavg")}')
    for (a, d), rs in runs.items():
        if not rs:
            continue
        print(f'\n{a} [{d}]: {statistics.median(r["cpu"] for r in rs):.2f} CPU-s, '
              f'quiet at {statistics.median(r["settle"] for r in rs):.1f} s ({len(rs)} runs)')
        procs = median_of(rs, lambda r: r['procs'])
        threads = median_of(rs, lambda r: r['threads'])
        for proc, s in sorted(procs.items(), key=lambda kv: -kv[1]):
            print(f'  {proc:24} {s:6.2f}')
            for (p, t), ts in sorted(threads.items(), key=lambda kv: -kv[1]):
                if p == proc and ts >= 0.02:
                    print(f'      {t:20} {ts:6.2f}')


if __name__ == '__main__':
    sys.exit(main())
