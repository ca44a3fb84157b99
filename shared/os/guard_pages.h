// Address space reserved inaccessible and opened where a buffer needs it, and the fault that
// touching the rest raises: what the korvel tool's guarded buffers stand on. mmap and a SIGSEGV
// handler on POSIX, VirtualAlloc and a vectored exception handler on Windows; the build
// compiles one.
#pragma once

#include <cstddef>

namespace korvel::platform {

std::size_t PageSize();

// Reserves `size` bytes of address space, all inaccessible and costing no memory; null when
// that much cannot be had.
void* ReservePages(std::size_t size);

// Opens the `size` bytes at `pages` (page-aligned, reserved by ReservePages) for reading and
// writing, zero-filled. On Windows, which charges committed pages to the system's commit limit
// whether touched or not, each page is committed only when it is first touched, by the fault
// handler; the room must then be one that `in_room` (below) names.
bool OpenPages(void* pages, std::size_t size);

// Gives back all of a reservation.
void ReleasePages(void* mapping, std::size_t size);

// Told the address of each access fault, in the fault handler itself: true when it lies in a
// room opened by OpenPages.
using InRoom = bool (*)(const void* address);
// Told the address of an access fault outside every room: stops the program when the address is
// one of its own guards, and returns otherwise.
using AtGuard = void (*)(const void* address);

// Installs the fault handler on the first call; later calls change nothing. A fault that is
// neither in a room nor stopped by `at_guard` takes its usual course.
void InstallPageFaultHandler(InRoom in_room, AtGuard at_guard);

// Writes `length` bytes of `text` to standard error and ends the process with `status`, doing
// only what a fault handler may.
[[noreturn]] void WriteErrorAndExit(const char* text, int length, int status);

}  // namespace korvel::platform
