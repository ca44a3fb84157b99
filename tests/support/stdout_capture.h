// Captures what the process writes to standard output (the library's log lines) while alive.
#pragma once

#include <string>
#include <vector>

namespace korvel::test {

class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written since construction (or the last Clear), as text.
    std::string Text();
    // The same, split into lines without their line ends.
    std::vector<std::string> Lines();
    // Forgets what was written so far.
    void Clear();

  private:
    int saved_stdout_ = -1;
    int capture_fd_ = -1;
};

}  // namespace korvel::test
