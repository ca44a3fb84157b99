#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "guard_pages.h"

namespace korvel::platform {
namespace {

struct sigaction previous_segv {};
AtGuard guard_check = nullptr;

void OnFault(int signal, siginfo_t* info, void*) {
    guard_check(info->si_addr);
    // Not ours: let the fault take its usual course when the instruction runs again.
    sigaction(signal, &previous_segv, nullptr);
}

}  // namespace

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* ReservePages(std::size_t size) {
    void* mapping =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return mapping == MAP_FAILED ? nullptr : mapping;
}

// Opened pages cost nothing until they are written to, so they are opened at once.
bool OpenPages(void* pages, std::size_t size) {
    return mprotect(pages, size, PROT_READ | PROT_WRITE) == 0;
}

void ReleasePages(void* mapping, std::size_t size) { munmap(mapping, size); }

void InstallPageFaultHandler(InRoom, AtGuard at_guard) {
    static const bool installed = [at_guard] {
        guard_check = at_guard;
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGSEGV, &action, &previous_segv) == 0;
    }();
    (void)installed;
}

void WriteErrorAndExit(const char* text, int length, int status) {
    (void)!write(STDERR_FILENO, text, static_cast<std::size_t>(length));
    _exit(status);
}

}  // namespace korvel::platform
