// Standard output for a host without a C runtime: kernel32's WriteFile on the standard handle.
#ifndef KORVEL_TESTS_MSVC_HOST_CONSOLE_H
#define KORVEL_TESTS_MSVC_HOST_CONSOLE_H

extern "C" {
// The two kernel32 functions the host needs, declared as windows.h does (no SDK here).
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long size,
                                              unsigned long* written, void* overlapped);
}

class Console {
  public:
    void Write(const char* text) {
        unsigned long size = 0;
        while (text[size] != 0) {
            ++size;
        }
        unsigned long written = 0;
        WriteFile(out_, text, size, &written, nullptr);
    }

  private:
    static constexpr unsigned long STD_OUTPUT = static_cast<unsigned long>(-11);
    void* out_ = GetStdHandle(STD_OUTPUT);
};

#endif
