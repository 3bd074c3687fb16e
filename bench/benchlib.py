"""What the benchmarks that drive ruvo-invoke share: the runner of one process and the median."""
import json
import os
import statistics
import subprocess
import sys
import time

BUILD = os.environ.get("BUILD_DIR", "build")
INVOKE = os.path.join(BUILD, "ruvo-invoke")


def require_invoke():
    if not os.access(INVOKE, os.X_OK):
        sys.exit(f"{INVOKE} is missing: build first")


class Runner:
    """One ruvo-invoke process; each call is timed from request to answer, the start-up not counted."""

    def __init__(self):
        self.process = subprocess.Popen([INVOKE], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 1

    def call(self, cmd, args):
        """Answers (seconds, value); a failed call ends the benchmark with its error."""
        request = {"id": self.next_id, "cmd": cmd, "args": args}
        self.next_id += 1
        start = time.perf_counter()
        self.process.stdin.write((json.dumps(request) + "\n").encode())
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        elapsed = time.perf_counter() - start
        answer = json.loads(line)
        if "err" in answer:
            sys.exit(f"{cmd} failed: {answer['err']}")
        return elapsed, answer["ok"]

    def time(self, cmd, args):
        return self.call(cmd, args)[0]

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def median_ms(samples):
    return statistics.median(samples) * 1000
