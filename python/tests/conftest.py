"""The binding against an installed library and the simulator beside it.

KORVEL_LIBRARY names the library (the test command sets it to an installed tree); the
simulator's control functions reset the world to its demo field before every test."""

import ctypes
import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import korvel  # noqa: E402


@pytest.fixture(scope="session")
def library_path():
    path = os.environ.get("KORVEL_LIBRARY")
    if not path:
        pytest.skip("KORVEL_LIBRARY names no library to test")
    return path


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
