"""Korvel from Python: the library's twelve exports through ctypes, with no compiled parts.

    from korvel import Korvel, KorvelError

    with Korvel() as reader:            # loads the library and opens the reader
        reader.sign("3074257BF719000000000001")
        print(reader.check("3074257BF719000000000001"))   # (1, '2026-12-22')
        print(reader.survey())                              # [(id, date or None), ...]

The library never learns how big a buffer is. Each call here gets a buffer sized by the
library's rules for its text plus a guard zone behind it; a text that ran into the guard raises
BufferTooSmall instead of going unnoticed. The library's error texts are Windows-1251 and come
back as str. The library serves one call at a time and keeps one reader for the whole process,
so every Korvel object shares one lock: no two calls overlap, and a failed call's GetError is
fetched before any other call gets in.
"""

import ctypes
import os
import sys
import threading

__all__ = ["Korvel", "KorvelError", "BufferTooSmall", "STATUS_SUCCESS", "STATUS_NO_READER",
           "STATUS_TAG_NOT_FOUND", "STATUS_BAD_POWER", "STATUS_OUT_OF_MEMORY",
           "STATUS_INTERNAL_ERROR"]

STATUS_SUCCESS = 1
STATUS_NO_READER = 2
STATUS_TAG_NOT_FOUND = 6
STATUS_BAD_POWER = 8
STATUS_OUT_OF_MEMORY = -2
STATUS_INTERNAL_ERROR = -3

if sys.platform == "win32":
    DEFAULT_LIBRARY = "Korvel.dll"
    WRITE_TAG_SYMBOL = "?WriteTag@@YAHPADK@Z"
else:
    DEFAULT_LIBRARY = "libKorvel.so.0"
    WRITE_TAG_SYMBOL = "_Z8WriteTagPcj"

# Rooms, terminator included, for the texts the exports write into an empty buffer.
_VERSION_BYTES_MAX = 64
_VERSION_ROOM = 2 * _VERSION_BYTES_MAX + 1
# "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure.
_DATE_TEXT_MAX = 32
_CHECK_ROOM = 2 + 3 + _DATE_TEXT_MAX + 1
# Error texts: "tag not found " (17 bytes) and the wanted ID, or at most 28 bytes.
_ERROR_TEXT_FIXED = 28
_ERROR_TEXT_BEFORE_ID = 17
# Bytes behind each room that the library may not reach; seeing them touched means the room
# was too small.
_GUARD = 4096
_GUARD_BYTE = 0xA5

# The longest ID text this binding passes: 32 ID bytes.
ID_TEXT_MAX = 64

# One for the process: the library's state is global, whichever object calls.
_LOCK = threading.Lock()


class KorvelError(Exception):
    """A call failed; status and text are the library's (GetError)."""

    def __init__(self, function, status, text):
        super().__init__(f"{function} failed: status {status}: {text}")
        self.function = function
        self.status = status
        self.text = text


class BufferTooSmall(Exception):
    """A text outgrew the room this binding gave it (a survey of more tags than max_tags)."""


def _default_path():
    return os.environ.get("KORVEL_LIBRARY") or DEFAULT_LIBRARY


def _id_bytes(tag_id):
    """The ID text as the library compares it: upper-case hex, checked before any call."""
    if not isinstance(tag_id, str) or not tag_id or len(tag_id) > ID_TEXT_MAX:
        raise ValueError(f"a tag ID is a text of 1 to {ID_TEXT_MAX} characters: {tag_id!r}")
    if len(tag_id) % 2 or any(c not in "0123456789ABCDEF" for c in tag_id):
        raise ValueError(f"a tag ID is upper-case hex, two digits per byte: {tag_id!r}")
    return tag_id.encode("ascii")


def _date_or_none(text):
    return text or None


class Korvel:
    """One loaded library. Korvel(path) loads it; open() or `with` opens the reader."""

    def __init__(self, path=None, open_attempts=3):
        self._lock = _LOCK
        self._open_attempts = open_attempts
        self._lib = ctypes.CDLL(path or _default_path())
        self._bind()

    def _bind(self):
        lib = self._lib
        text_p = ctypes.c_char_p
        buffer_p = ctypes.c_void_p
        signatures = {
            "OpenReader": [ctypes.c_int],
            "CloseReader": [],
            "ReaderVersion": [buffer_p],
            "GetError": [buffer_p],
            "SetPower": [ctypes.c_int],
            "GetPower": [],
            "GetOptimalPower": [],
            "SignTag": [text_p],
            "ClearSign": [text_p],
            "CheckTag": [text_p, buffer_p],
            "ReadTags": [buffer_p, ctypes.c_int],
            WRITE_TAG_SYMBOL: [buffer_p, ctypes.c_uint32],
        }
        self._f = {}
        for name, arguments in signatures.items():
            function = lib[name]
            function.argtypes = arguments
            function.restype = ctypes.c_int
            self._f[name] = function

    # ---- Buffers --------------------------------------------------------------------------

    @staticmethod
    def _buffer(room):
        """An empty text with `room` bytes for the library and a guard behind them."""
        buffer = ctypes.create_string_buffer(room + _GUARD)
        ctypes.memset(ctypes.addressof(buffer) + room, _GUARD_BYTE, _GUARD)
        return buffer

    @staticmethod
    def _text(buffer, room, what):
        raw = buffer.raw
        end = raw.find(b"\0")
        if end < 0 or end >= room or any(b != _GUARD_BYTE for b in raw[room:]):
            raise BufferTooSmall(f"{what}: the text did not fit in {room} bytes")
        return raw[:end]

    # ---- Errors ---------------------------------------------------------------------------

    def _last_error_unlocked(self, id_length=0):
        room = max(_ERROR_TEXT_FIXED, _ERROR_TEXT_BEFORE_ID + id_length) + 1
        buffer = self._buffer(room)
        status = self._f["GetError"](buffer)
        return status, self._text(buffer, room, "GetError").decode("cp1251")

    def last_error(self):
        """(status, text) of the last call, as GetError gives them."""
        with self._lock:
            return self._last_error_unlocked(ID_TEXT_MAX)

    def _call(self, name, *arguments, id_length=0, failed=lambda result: result != 1):
        """Calls one export; a failed result raises KorvelError with GetError's account."""
        with self._lock:
            result = self._f[name](*arguments)
            if failed(result):
                status, text = self._last_error_unlocked(id_length)
                raise KorvelError(name, status, text)
            return result

    # ---- Reader link ----------------------------------------------------------------------

    def open(self, attempts=None):
        self._call("OpenReader", self._open_attempts if attempts is None else attempts)
        return self

    def close(self):
        with self._lock:
            self._f["CloseReader"]()

    def __enter__(self):
        return self.open()

    def __exit__(self, *exception):
        self.close()

    def version(self):
        """The reader's version bytes as hex text."""
        buffer = self._buffer(_VERSION_ROOM)
        self._call("ReaderVersion", buffer)
        return self._text(buffer, _VERSION_ROOM, "ReaderVersion").decode("ascii")

    # ---- Power ----------------------------------------------------------------------------

    def set_power(self, power_db):
        self._call("SetPower", power_db)

    def power(self):
        return self._call("GetPower", failed=lambda result: result < 0)

    def optimal_power(self):
        return self._call("GetOptimalPower", failed=lambda result: result < 0)

    # ---- Tags -----------------------------------------------------------------------------

    def sign(self, tag_id):
        wanted = _id_bytes(tag_id)
        self._call("SignTag", wanted, id_length=len(wanted))

    def clear(self, tag_id):
        wanted = _id_bytes(tag_id)
        self._call("ClearSign", wanted, id_length=len(wanted))

    def write(self, tag_id, mark):
        """WriteTag: the tag keeps the low 8 bits of `mark`; 0xFFFFFFFF clears it."""
        if not 0 <= mark <= 0xFFFFFFFF:
            raise ValueError(f"a mark is 0 to 4294967295: {mark}")
        wanted = _id_bytes(tag_id)
        # WriteTag takes a writable ID, although it only reads it.
        writable = ctypes.create_string_buffer(wanted)
        self._call(WRITE_TAG_SYMBOL, writable, mark, id_length=len(wanted))

    def check(self, tag_id):
        """(mark, date text or None) of a tag whose sign record is valid."""
        wanted = _id_bytes(tag_id)
        buffer = self._buffer(_CHECK_ROOM)
        self._call("CheckTag", wanted, buffer, id_length=len(wanted))
        _, mark, date = self._text(buffer, _CHECK_ROOM, "CheckTag").decode("ascii").split("/")
        return int(mark), _date_or_none(date)

    def survey(self, attempts=3, max_tags=1000):
        """[(ID, date text or None), ...] in the library's order: ReadTags.

        The room is max_tags entries of the longest ID and date; a larger field raises
        BufferTooSmall."""
        room = max_tags * (ID_TEXT_MAX + 1 + _DATE_TEXT_MAX + 1) + 1
        buffer = self._buffer(room)
        self._call("ReadTags", buffer, attempts)
        text = self._text(buffer, room, "ReadTags").decode("ascii")
        entries = [entry.split(":", 1) for entry in text.split(";") if entry]
        return [(tag_id, _date_or_none(date)) for tag_id, date in entries]
