"""The binding against an installed library and the simulator beside it.

KORVEL_LIBRARY names the library (the test command sets it to an installed tree); without it
every test is skipped and the run says why, first and last. The simulator's control functions
reset the world to its demo field before every test."""

import ctypes
import os
import sys

import pytest

# The package of this checkout, unless the run tests an installed one (KORVEL_TEST_INSTALLED,
# with that package's folder on PYTHONPATH).
if not os.environ.get("KORVEL_TEST_INSTALLED"):
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import korvel  # noqa: E402


NO_LIBRARY = (
    "KORVEL_LIBRARY is not set, so every test is skipped: name the installed library, as in "
    "KORVEL_LIBRARY=/opt/korvel/lib/libKorvel.so.0 python3 -m pytest python/tests "
    "(docs/using-korvel.md, Python)"
)


def pytest_report_header(config):
    if not os.environ.get("KORVEL_LIBRARY"):
        return NO_LIBRARY


def pytest_collection_modifyitems(config, items):
    if not os.environ.get("KORVEL_LIBRARY"):
        for item in items:
            item.add_marker(pytest.mark.skip(reason=NO_LIBRARY))


def pytest_terminal_summary(terminalreporter):
    if not os.environ.get("KORVEL_LIBRARY"):
        terminalreporter.write_line(NO_LIBRARY, yellow=True, bold=True)


@pytest.fixture(scope="session")
def library_path():
    return os.environ["KORVEL_LIBRARY"]


@pytest.fixture(scope="session")
def simulator(library_path):
    name = "stapi.dll" if sys.platform == "win32" else "libstapi.so"
    sim = ctypes.CDLL(os.path.join(os.path.dirname(library_path), name))
    sim.stsim_load_field.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t]
    return sim


@pytest.fixture
def demo_field(simulator):
    simulator.stsim_load_demo_field()
    return simulator


@pytest.fixture
def load_field(simulator, tmp_path):
    """Replaces the world by a field file with the given lines."""

    def load(text):
        path = tmp_path / "field.txt"
        path.write_text(text)
        error = ctypes.create_string_buffer(256)
        assert simulator.stsim_load_field(str(path).encode(), error, len(error)) == 1, error.value

    return load


@pytest.fixture
def reader(library_path, demo_field):
    with korvel.Korvel(library_path) as opened:
        yield opened
