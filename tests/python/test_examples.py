"""The examples in examples/python, run as a user runs them: a fresh interpreter each, on the
simulated unit and meter, on real time (both at once, as each mostly waits)."""

import os
import subprocess

import pytest

from conftest import EXAMPLES_DIR, PYTHON, child_environment

EXAMPLES = {
    "voltage_sweep.py": "largest error",
    "temperature_check.py": "resistance thermometer: within tolerance",
}


@pytest.fixture(scope="module")
def finished():
    """Runs every example at once; their exit status and output by file name."""
    running = {
        name: subprocess.Popen([PYTHON, os.path.join(EXAMPLES_DIR, name)],
                               env=child_environment(), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        for name in EXAMPLES
    }
    results = {}
    for name, child in running.items():
        try:
            out, err = child.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            child.kill()
            out, err = child.communicate()
        results[name] = (child.returncode, out, err)
    return results


@pytest.mark.parametrize("name", sorted(EXAMPLES))
def test_an_example_runs_on_the_simulator(finished, name):
    status, out, err = finished[name]
    assert status == 0, out + err
    assert EXAMPLES[name] in out, out
