#include "doorkit/memory_connection.h"

#include <algorithm>
#include <cstring>

std::string MemoryConnection::TakeOutput() {
  std::string taken;
  taken.swap(output_);
  return taken;
}

void MemoryConnection::AwaitInput(int timeoutMs, bool forKey) {
  if (closed_ || inputPos_ < input_.size())
    return;
  if (forKey)
    closed_ = true;
  else if (passTime_ && timeoutMs > 0)
    passTime_(timeoutMs);
}

int MemoryConnection::ReadAvailable(char* buffer, int size) {
  if (closed_)
    return -1;
  std::size_t waiting = input_.size() - inputPos_;
  if (waiting == 0)
    return 0;
  std::size_t n = std::min(waiting, static_cast<std::size_t>(size));
  std::memcpy(buffer, input_.data() + inputPos_, n);
  inputPos_ += n;
  return static_cast<int>(n);
}

long MemoryConnection::WriteSome(std::string_view data) {
  if (closed_)
    return -1;
  output_.append(data);
  ++writes_;
  input_.append(answer_);
  answer_.clear();
  return static_cast<long>(data.size());
}
