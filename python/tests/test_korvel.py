import os
import re
import signal
import subprocess
import sys
import threading

import pytest

import korvel
from korvel import BufferTooSmall, Korvel, KorvelError

# The accepted prefix of the library under test: the build passes the one it chose.
PREFIX = os.environ.get("KORVEL_ACCEPTED_PREFIX", "3074257BF719")
SIGNED = PREFIX + "000000000002"  # the demo field's tag signed on 2026-11-02 with mark 1
CLEARED = PREFIX + "000000000001"
ABSENT = PREFIX + "0000000000FF"
DATE = re.compile(r"^\d{4}-\d{2}-\d{2}$")


def test_reader_facts(reader):
    assert reader.version() == "012AFF"
    assert (reader.power(), reader.optimal_power()) == (15, 20)
    reader.set_power(22)
    assert reader.power() == 22


def test_survey_lists_the_demo_field_in_the_library_order(reader):
    assert reader.survey(attempts=1) == [
        (CLEARED, None),
        (SIGNED, "2026-11-02"),
        (PREFIX + "000000000003", None),
        (PREFIX + "000000000006", None),
        (PREFIX + "000000000005", None),
    ]


def test_sign_check_clear_round_trip(reader):
    reader.sign(CLEARED)
    mark, date = reader.check(CLEARED)
    assert mark == 1 and DATE.match(date)

    # The tag keeps the low 8 bits of the mark.
    reader.write(CLEARED, 300)
    assert reader.check(CLEARED)[0] == 300 % 256

    reader.clear(CLEARED)
    with pytest.raises(KorvelError) as failure:
        reader.check(CLEARED)
    assert (failure.value.status, failure.value.text) == (1, "Неправильная метка")


@pytest.mark.parametrize(
    "call, status, text",
    [
        (lambda r: r.sign(ABSENT), 6, "Не найдена метка " + ABSENT),
        (lambda r: r.check(ABSENT), 1, ""),
        (lambda r: r.set_power(40), 8, "10 < Мощность > 30"),
    ],
    ids=["sign an absent tag", "check an absent tag", "power out of range"],
)
def test_failures_carry_the_library_status_and_text(reader, call, status, text):
    with pytest.raises(KorvelError) as failure:
        call(reader)
    assert (failure.value.status, failure.value.text) == (status, text)
    assert reader.last_error() == (status, text)


def test_no_reader(library_path, load_field):
    load_field("reader found-from-call never\n")
    lib = Korvel(library_path)
    with pytest.raises(KorvelError) as failure:
        lib.open(attempts=1)
    assert failure.value.status == korvel.STATUS_NO_READER
    assert failure.value.text == "Считыватель не найден"
    with pytest.raises(KorvelError):
        lib.power()


def test_longest_id_error_text_fits(library_path, load_field):
    # A field without the wanted tag, asked for an ID of the longest length the binding passes.
    load_field("tag " + PREFIX + "000000000001\n")
    longest = PREFIX + "0" * (korvel.ID_TEXT_MAX - 12)
    with Korvel(library_path) as reader, pytest.raises(KorvelError) as failure:
        reader.sign(longest)
    assert failure.value.text == "Не найдена метка " + longest


@pytest.mark.parametrize("attempts", [2**31, -2**31 - 1, -2**32 + 3, 2**32 + 1])
def test_a_survey_refuses_attempts_outside_32_bits(reader, attempts):
    # Passed on, only the low 32 bits would reach the library: -2**32 + 3 is 3 attempts there.
    with pytest.raises(ValueError):
        reader.survey(attempts=attempts)


def test_a_survey_larger_than_its_room_is_caught(reader):
    with pytest.raises(BufferTooSmall):
        reader.survey(attempts=1, max_tags=1)


def test_a_survey_past_max_tags_raises_and_harms_nothing(library_path, load_field):
    # Thousands of tags more than max_tags: the library still wrote within memory of the
    # binding's own, so the process goes on, and a larger max_tags lists them all.
    tags = 20000
    load_field("".join(f"tag {PREFIX}{i:012d}\n" for i in range(tags)))
    with Korvel(library_path) as reader:
        for _ in range(3):
            with pytest.raises(BufferTooSmall):
                reader.survey(attempts=1)
        listed = reader.survey(attempts=1, max_tags=tags)
        assert len(listed) == tags and listed[-1] == (f"{PREFIX}{tags - 1:012d}", None)
        assert reader.version() == "012AFF"


def test_versions_of_up_to_64_kib_are_read_in_full(library_path, load_field):
    version = "5A" * 65536
    load_field(f"reader version {version}\n")
    with Korvel(library_path) as reader:
        assert reader.version() == version


@pytest.mark.skipif(sys.platform == "win32", reason="a POSIX signal ends the child")
def test_a_text_past_every_room_stops_the_process_before_harm(library_path, tmp_path):
    # A version longer than any room the binding makes: the copy meets inaccessible memory and
    # the process ends with a fault, instead of going on with Python's memory overwritten.
    field = tmp_path / "field.txt"
    field.write_text("reader version " + "5A" * 70000 + "\n")
    child = "\n".join([
        "import korvel",
        "reader = korvel.Korvel().open()",
        "print(reader.version()[:8], flush=True)",
        "print('went on', flush=True)",
    ])
    # Under a preloaded AddressSanitizer the fault is left to end the process as it would.
    sanitizer = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "handle_segv=0"]))
    environment = dict(os.environ, KORVEL_LIBRARY=library_path, STAPI_SIM_FIELD=str(field),
                       PYTHONPATH=os.path.dirname(korvel.__file__), ASAN_OPTIONS=sanitizer)
    run = subprocess.run([sys.executable, "-c", child], env=environment, capture_output=True,
                         timeout=60)
    assert run.returncode == -signal.SIGSEGV, run
    assert b"went on" not in run.stdout


def test_ids_up_to_128_digits_reach_the_library(library_path, load_field):
    load_field("tag " + PREFIX + "000000000001\n")
    longest = PREFIX + "0" * (128 - len(PREFIX))
    with Korvel(library_path) as reader:
        with pytest.raises(KorvelError) as failure:
            reader.check(longest)
        assert failure.value.status == 1
        with pytest.raises(KorvelError) as failure:
            reader.sign(longest)
        assert (failure.value.status, failure.value.text) == (6, "Не найдена метка " + longest)
        with pytest.raises(ValueError):
            reader.sign(longest + "00")


@pytest.mark.parametrize("bad", [PREFIX.lower() + "000000000001", "30742", "XY", "", "A" * 130, 7])
def test_ids_are_checked_before_any_call(reader, bad):
    with pytest.raises(ValueError):
        reader.sign(bad)
    assert reader.last_error() == (1, "")


def test_threads_sharing_the_library_each_get_their_own_failure(library_path, demo_field):
    # The library keeps one last status for the process: a failure's GetError must come before
    # another thread's call resets it, whichever Korvel object that thread uses.
    failures = []

    def sign_absent(reader):
        for _ in range(150):
            try:
                reader.sign(ABSENT)
            except KorvelError as failure:
                failures.append((failure.status, failure.text))

    def check_signed(reader):
        for _ in range(150):
            reader.check(SIGNED)

    with Korvel(library_path) as first, Korvel(library_path) as second:
        threads = [threading.Thread(target=sign_absent, args=(first,)),
                   threading.Thread(target=check_signed, args=(second,))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert failures == [(6, "Не найдена метка " + ABSENT)] * 150
