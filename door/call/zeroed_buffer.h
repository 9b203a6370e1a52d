#pragma once
// Zero-filled buffers of a call and of its screens, reserved without throwing: running out of
// memory is a result, so start-up can end the call with its own message.

#include <new>
#include <stdexcept>
#include <vector>

namespace zeroed_buffer_detail {

// Runs allocate; false when memory ran out on the way.
template <typename Allocation>
bool Allocated(Allocation allocate) {
  try {
    allocate();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace zeroed_buffer_detail

// Replaces the contents of buffer by count zero elements; false (buffer as it was) when memory
// ran out.
template <typename T>
bool ReserveZeroed(std::vector<T>& buffer, std::size_t count) {
  return zeroed_buffer_detail::Allocated([&] {
    std::vector<T> fresh(count, T{});
    buffer.swap(fresh);
  });
}

// Makes buffer hold at least count elements, the new ones zero; false when memory ran out.
template <typename T>
bool GrowZeroed(std::vector<T>& buffer, std::size_t count) {
  return zeroed_buffer_detail::Allocated([&] {
    if (buffer.size() < count) {
      buffer.resize(count);
    }
  });
}

// Gives the buffer's memory back.
template <typename T>
void ReleaseBuffer(std::vector<T>& buffer) {
  std::vector<T>().swap(buffer);
}
