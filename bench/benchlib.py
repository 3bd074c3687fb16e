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
    """One ruvo-invoke process; each call is timed from request to answer, the start-up not counted.

    Searches and replaces run beside the other calls, so answers are matched to calls by their id."""

    def __init__(self):
        self.process = subprocess.Popen([INVOKE], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 1
        self.answers = {}  # id -> (arrival time, answer line's size, answer) of answers read early

    def send(self, cmd, args):
        """Sends a call without waiting; answers (its id, when it was sent)."""
        request = {"id": self.next_id, "cmd": cmd, "args": args}
        self.next_id += 1
        start = time.perf_counter()
        self.process.stdin.write((json.dumps(request) + "\n").encode())
        self.process.stdin.flush()
        return request["id"], start

    def wait(self, call_id, cmd="call"):
        """Answers (arrival time, size of the answer's line in bytes, value) of the call `call_id`."""
        while call_id not in self.answers:
            line = self.process.stdout.readline()
            if not line:
                sys.exit(f"{cmd}: ruvo-invoke ended without an answer")
            arrival = time.perf_counter()
            try:
                answer = json.loads(line)
            except ValueError as e:
                sys.exit(f"bad line {len(line)}: {line[max(0, e.pos - 200):e.pos + 80]!r}")
            if "id" in answer:
                self.answers[answer["id"]] = (arrival, len(line), answer)
        arrival, size, answer = self.answers.pop(call_id)
        if "err" in answer:
            sys.exit(f"{cmd} failed: {answer['err']}")
        return arrival, size, answer["ok"]

    def call(self, cmd, args):
        """Answers (seconds, value); a failed call ends the benchmark with its error."""
        call_id, start = self.send(cmd, args)
        arrival, _, value = self.wait(call_id, cmd)
        return arrival - start, value

    def time(self, cmd, args):
        return self.call(cmd, args)[0]

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def median_ms(samples):
    return statistics.median(samples) * 1000
