#include "platform/memory.h"

#include <cstdlib>
#include <new>
#include <utility>

#include <windows.h>

namespace scenario {

// A large block is committed from the system in plain pages, which it hands
// out zeroed; large pages there need a privilege that users do not hold.
// Its start is aligned to the allocation granularity (64 kB), not to 2 MB.

ZeroedBuffer::ZeroedBuffer(std::size_t size) {
  if (size < mapped_from_size) {
    p_ = static_cast<char*>(std::calloc(size == 0 ? 1 : size, 1));
    if (p_ == nullptr) throw std::bad_alloc();
    return;
  }
  void* m = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (m == nullptr) throw std::bad_alloc();
  p_ = static_cast<char*>(m);
  mapped_ = size;
}

ZeroedBuffer::~ZeroedBuffer() { release(); }

ZeroedBuffer::ZeroedBuffer(ZeroedBuffer&& other) noexcept
    : p_(std::exchange(other.p_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedBuffer& ZeroedBuffer::operator=(ZeroedBuffer&& other) noexcept {
  if (this != &other) {
    release();
    p_ = std::exchange(other.p_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void ZeroedBuffer::release() noexcept {
  if (p_ == nullptr) return;
  if (mapped_ > 0) {
    ::VirtualFree(p_, 0, MEM_RELEASE);
  } else {
    std::free(p_);
  }
  p_ = nullptr;
  mapped_ = 0;
}

}  // namespace scenario
