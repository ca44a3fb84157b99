// Buffers for the texts the library writes without knowing their size. Each is zero-filled and
// ends right at an inaccessible span, so a text longer than the room stops the tool with a
// message naming the buffer instead of corrupting memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace korvel::tool {

// Thrown when a buffer's pages cannot be had: the address space or the memory ran out.
class BufferUnavailable : public std::bad_alloc {
  public:
    explicit BufferUnavailable(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

class GuardedBuffer {
  public:
    // `room` bytes, all zero, for the text that `what` names ("survey", "version"), or as many
    // as the address space holds down to `least_room`; throws BufferUnavailable when even
    // those cannot be had.
    GuardedBuffer(std::size_t room, const char* what, std::size_t least_room = SIZE_MAX);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    char* Data() const { return data_; }

  private:
    void* mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    char* data_ = nullptr;
    std::size_t room_ = 0;
};

}  // namespace korvel::tool
