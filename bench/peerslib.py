"""What the benches built on the shared peers bench share: loading that bench as a module, and reading a
process's or thread's name under /proc."""
import importlib.util
import os

# The shared peers bench, beside the project's root (RUVO_PEERS_BENCH names another copy).
BENCH = os.path.abspath(
    os.environ.get('RUVO_PEERS_BENCH', os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'shared', 'bench', 'peers.py')))


def load_peers():
    spec = importlib.util.spec_from_file_location('peers', BENCH)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def read_name(path):
    """The stripped text of a /proc name file, or '?' when the process or thread has gone."""
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return '?'
