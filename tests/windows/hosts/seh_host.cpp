// A host whose __except handles a structured exception that the SDK raises inside CheckTag, as
// Delphi and C# hosts handle an SDK fault: the frames between, the library's among them, are
// left without their destructors running. Every later call must still return, on this thread and
// on another. Built with Clang's SEH support for the mingw-w64 target (x64) and the Microsoft ABI
// (x86); run beside Korvel.dll and the raising build of tests/abi/stapi_other.c.
#include "korvel.h"

#include "console.h"

extern "C" {
__declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void* __stdcall CreateThread(void* attributes, unsigned long stack,
                                                   unsigned long(__stdcall* start)(void*),
                                                   void* argument, unsigned long flags,
                                                   unsigned long* id);
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle,
                                                                  unsigned long milliseconds);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
}

namespace {

using RaiseInNextInventory = void (*)(int kind);

const char* const KINDS[] = {"", "RaiseException", "an access violation"};

// Made in HostMain: without a C runtime no global is constructed.
Console* console = nullptr;
int failures = 0;

void Step(const char* what, const char* kind, bool ok) {
    console->Write(ok ? "ok   " : "FAIL ");
    console->Write(what);
    console->Write(kind);
    console->Write("\n");
    failures += ok ? 0 : 1;
}

// Whether the exception reached the host's handler out of CheckTag.
bool CheckTagRaises(RaiseInNextInventory raise, int kind) {
    char text[64];
    text[0] = 0;
    raise(kind);
    __try {
        CheckTag("3074257BF719000000000001", text);
    } __except (1) {
        return true;
    }
    return false;
}

unsigned long __stdcall PowerOnAnotherThread(void* result) {
    *static_cast<int*>(result) = GetPower();
    return 0;
}

}  // namespace

extern "C" int HostMain() {
    Console out;
    console = &out;
    const auto raise = reinterpret_cast<RaiseInNextInventory>(
        GetProcAddress(GetModuleHandleA("stapi.dll"), "stapi_other_raise_in_next_inventory"));
    Step("the raising stapi.dll is the one loaded", "", raise != nullptr);
    if (raise == nullptr) {
        console->Write("seh host FAILED\n");
        return 1;
    }
    Step("OpenReader(1) finds the reader", "", OpenReader(1) == 1);
    for (int kind = 1; kind <= 2; ++kind) {
        Step("the host's __except handles CheckTag's ", KINDS[kind], CheckTagRaises(raise, kind));
        Step("GetPower returns on the same thread after ", KINDS[kind], GetPower() == 15);
        int power = 0;
        void* thread = CreateThread(nullptr, 0, &PowerOnAnotherThread, &power, 0, nullptr);
        const bool returned = thread != nullptr && WaitForSingleObject(thread, 30000) == 0;
        Step("GetPower returns on another thread after ", KINDS[kind], returned && power == 15);
        if (thread != nullptr) {
            CloseHandle(thread);
        }
    }
    Step("CloseReader", "", CloseReader() == 1);
    console->Write(failures == 0 ? "seh host passed\n" : "seh host FAILED\n");
    return failures == 0 ? 0 : 1;
}
