"""Shared set-up of the Python package's tests: a configuration folder of their own (settings
file and activity log), the build's programs, and controls on virtual time unless a test needs
real time."""

import os
import sys
import tempfile

import pytest

# Before any control reads its settings: nothing of the user's own is read or written.
_CONFIG = tempfile.TemporaryDirectory(prefix="tavix-python-tests-")
os.environ["TAVIX_CONFIG_DIR"] = _CONFIG.name
os.environ.pop("TAVIX_SETTINGS_FILE", None)

import tavix  # noqa: E402  (after the environment is set)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
EXAMPLES_DIR = os.path.join(SOURCE_DIR, "examples", "python")


def bin_dir():
    """The build's programs: TAVIX_BIN_DIR, else beside the package in the build tree."""
    if "TAVIX_BIN_DIR" in os.environ:
        return os.environ["TAVIX_BIN_DIR"]
    package = os.path.dirname(os.path.abspath(tavix.__file__))
    return os.path.join(os.path.dirname(os.path.dirname(package)), "bin")


def child_environment():
    """The environment a Python child process needs to import this very package."""
    env = dict(os.environ)
    package_root = os.path.dirname(os.path.dirname(os.path.abspath(tavix.__file__)))
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [package_root, env.get("PYTHONPATH")]))
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return env


@pytest.fixture
def bexa():
    with tavix.Control("Bexa.BexaControl", simulate=True, virtual_time=True) as control:
        assert control.CommsOpen() == 0
        yield control
        # The bus control keeps its link per thread, past the control's end.
        if not control.closed:
            control.CommsClose()


@pytest.fixture
def calibrator():
    with tavix.Calibrator(simulate=True, virtual_time=True) as cal:
        yield cal


@pytest.fixture
def meter():
    with tavix.Multimeter(simulate=True, virtual_time=True) as dmm:
        yield dmm


PYTHON = sys.executable
