#include <windows.h>

#include <cstdint>

#include "guard_pages.h"

namespace korvel::platform {
namespace {

InRoom room_check = nullptr;
AtGuard guard_check = nullptr;

LONG CALLBACK OnFault(EXCEPTION_POINTERS* fault) {
    const EXCEPTION_RECORD* record = fault->ExceptionRecord;
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        const void* address = reinterpret_cast<const void*>(record->ExceptionInformation[1]);
        // A room's page is committed when the program first touches it (OpenPages).
        if (room_check(address)) {
            const std::size_t page = PageSize();
            void* start =
                reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
            if (VirtualAlloc(start, page, MEM_COMMIT, PAGE_READWRITE) != nullptr) {
                return EXCEPTION_CONTINUE_EXECUTION;
            }
        }
        guard_check(address);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

std::size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

void* ReservePages(std::size_t size) {
    return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
}

// Nothing is committed up front: the fault handler commits each page of the room when it is
// first touched.
bool OpenPages(void*, std::size_t) { return true; }

void ReleasePages(void* mapping, std::size_t) { VirtualFree(mapping, 0, MEM_RELEASE); }

void InstallPageFaultHandler(InRoom in_room, AtGuard at_guard) {
    static const bool installed = [in_room, at_guard] {
        room_check = in_room;
        guard_check = at_guard;
        return AddVectoredExceptionHandler(1, OnFault) != nullptr;
    }();
    (void)installed;
}

void WriteErrorAndExit(const char* text, int length, int status) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace korvel::platform
