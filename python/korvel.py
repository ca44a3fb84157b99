"""Korvel from Python: the library's twelve exports through ctypes, with no compiled parts.

    from korvel import Korvel, KorvelError

    with Korvel() as reader:            # loads the library and opens the reader
        reader.sign("3074257BF719000000000001")
        print(reader.check("3074257BF719000000000001"))   # (1, '2026-12-22')
        print(reader.survey())                              # [(id, date or None), ...]

The library never learns how big a buffer is. Each call here gets room for the most its text
can be, as far as this binding can bound it, in memory of its own that ends at a long span of
inaccessible address space: a text longer than that room (a reader reporting a version or
ID longer than any bound here) stops the process with an access violation rather than
overwriting Python's memory. A survey of more tags than max_tags raises BufferTooSmall. The library's error texts are Windows-1251 and come
back as str. The library serves one call at a time and keeps one reader for the whole process,
so every Korvel object shares one lock: no two calls overlap, and a failed call's GetError is
fetched before any other call gets in.
"""

import ctypes
import mmap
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
# Versions of up to 64 KiB, as the korvel tool allows.
_VERSION_BYTES_MAX = 64 * 1024
_VERSION_ROOM = 2 * _VERSION_BYTES_MAX + 1
# "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure.
_DATE_TEXT_MAX = 32
_CHECK_ROOM = 2 + 3 + _DATE_TEXT_MAX + 1
# Error texts: "tag not found " (17 bytes) and the wanted ID, or at most 21 bytes.
_ERROR_TEXT_FIXED = 21
_ERROR_TEXT_BEFORE_ID = 17
# A survey lists each distinct ID once, and each of its inventories (a series of `attempts`
# per power setting, two settings at most) adds at most 65535 tags: the SDK's count is 16 bits.
_TAGS_PER_INVENTORY = 65535
_SURVEY_SERIES = 2

# The longest ID text this binding passes: 64 ID bytes, as the korvel tool allows.
ID_TEXT_MAX = 128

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
    """A survey listed more tags than its max_tags."""


def _default_path():
    return os.environ.get("KORVEL_LIBRARY") or DEFAULT_LIBRARY


class _Pages:
    """Reserved address space: inaccessible until opened, and then zero pages that cost nothing
    until written."""

    if sys.platform == "win32":
        _kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
        _kernel32.VirtualAlloc.restype = ctypes.c_void_p
        _kernel32.VirtualAlloc.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_ulong,
                                           ctypes.c_ulong]
        _kernel32.VirtualFree.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_ulong]
        _MEM_COMMIT, _MEM_RESERVE, _MEM_RELEASE = 0x1000, 0x2000, 0x8000
        _PAGE_NOACCESS, _PAGE_READWRITE = 0x01, 0x04

        @classmethod
        def reserve(cls, size):
            return cls._kernel32.VirtualAlloc(None, size, cls._MEM_RESERVE, cls._PAGE_NOACCESS)

        @classmethod
        def open(cls, address, size):
            return bool(cls._kernel32.VirtualAlloc(address, size, cls._MEM_COMMIT,
                                                   cls._PAGE_READWRITE))

        @classmethod
        def release(cls, address, size):
            cls._kernel32.VirtualFree(address, 0, cls._MEM_RELEASE)
    else:
        _libc = ctypes.CDLL(None, use_errno=True)
        _libc.mmap.restype = ctypes.c_void_p
        _libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int,
                               ctypes.c_int, ctypes.c_long]
        _libc.mprotect.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
        _libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
        _MAP_FLAGS = mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | getattr(mmap, "MAP_NORESERVE", 0)

        @classmethod
        def reserve(cls, size):
            address = cls._libc.mmap(None, size, 0, cls._MAP_FLAGS, -1, 0)
            return None if address in (None, ctypes.c_void_p(-1).value) else address

        @classmethod
        def open(cls, address, size):
            return cls._libc.mprotect(address, size, mmap.PROT_READ | mmap.PROT_WRITE) == 0

        @classmethod
        def release(cls, address, size):
            cls._libc.munmap(address, size)


# The inaccessible span behind each room. A text that outgrows its room is copied in one go,
# and a copy may store its last bytes first, so the first fault lands as far past the room as
# the text is long: on 64-bit systems the span is far longer than any text the library could
# hold in memory; where address space is scarce it shrinks to what can be had.
_GUARD_MOST = 1 << 36 if sys.maxsize > 2 ** 32 else 1 << 28
_GUARD_LEAST = 1 << 20


class _Buffer:
    """An empty text of `room` bytes for the library, ending where the guard span begins."""

    def __init__(self, room):
        page = mmap.PAGESIZE
        self._data_size = (room + page - 1) // page * page
        guard = _GUARD_MOST
        self._base = _Pages.reserve(self._data_size + guard)
        while self._base is None and guard > _GUARD_LEAST:
            guard //= 2
            self._base = _Pages.reserve(self._data_size + guard)
        if self._base is None:
            raise MemoryError(f"no address space for a {room}-byte buffer and its guard")
        self._size = self._data_size + guard
        if not _Pages.open(self._base, self._data_size):
            _Pages.release(self._base, self._size)
            raise MemoryError(f"no memory for a {room}-byte buffer")
        self.address = self._base + self._data_size - room

    def text(self):
        """What the library wrote, up to its terminator: the room was zero before."""
        return ctypes.string_at(self.address)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        _Pages.release(self._base, self._size)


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

    # ---- Errors ---------------------------------------------------------------------------

    def _last_error_unlocked(self, id_length=0):
        room = max(_ERROR_TEXT_FIXED, _ERROR_TEXT_BEFORE_ID + id_length) + 1
        with _Buffer(room) as buffer:
            status = self._f["GetError"](buffer.address)
            return status, buffer.text().decode("cp1251")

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
        with _Buffer(_VERSION_ROOM) as buffer:
            self._call("ReaderVersion", buffer.address)
            return buffer.text().decode("ascii")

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
        with _Buffer(_CHECK_ROOM) as buffer:
            self._call("CheckTag", wanted, buffer.address, id_length=len(wanted))
            _, mark, date = buffer.text().decode("ascii").split("/")
        return int(mark), _date_or_none(date)

    def survey(self, attempts=3, max_tags=1000):
        """[(ID, date text or None), ...] in the library's order: ReadTags.

        The library writes into room for every tag its inventories can list; a survey of more
        than max_tags tags raises BufferTooSmall."""
        # ctypes passes the low 32 bits alone: the room must be sized from what the library gets.
        if not -2**31 <= attempts < 2**31:
            raise ValueError(f"attempts is a 32-bit signed integer: {attempts}")
        entry_room = ID_TEXT_MAX + 1 + _DATE_TEXT_MAX + 1
        inventories = _SURVEY_SERIES * max(attempts, 1)
        with _Buffer(inventories * _TAGS_PER_INVENTORY * entry_room + 1) as buffer:
            self._call("ReadTags", buffer.address, attempts)
            text = buffer.text().decode("ascii")
        entries = [entry.split(":", 1) for entry in text.split(";") if entry]
        if len(entries) > max_tags:
            raise BufferTooSmall(f"ReadTags: the survey listed {len(entries)} tags, "
                                 f"more than max_tags={max_tags}")
        return [(tag_id, _date_or_none(date)) for tag_id, date in entries]
