#pragma once
// A connection in memory, for tests: input is queued by the test, output collected.

#include <string>
#include <string_view>

#include "doorkit/connection.h"

class MemoryConnection : public Connection {
 public:
  void QueueInput(std::string_view bytes) { input_.append(bytes); }
  // Bytes the caller sends once the next output has arrived: an answer to it.
  void QueueAnswer(std::string_view bytes) { answer_.append(bytes); }
  void Close() { closed_ = true; }
  // What was written since the last call.
  std::string TakeOutput();
  const std::string& output() const { return output_; }
  bool closed() const { return closed_; }

  int PollFd() const override { return -1; }
  int ReadAvailable(char* buffer, int size) override;
  bool Write(std::string_view data) override;
  bool Remote() const override { return true; }
  void HangUp() override { closed_ = true; }

 private:
  bool closed_ = false;
  std::string input_;
  std::size_t inputPos_ = 0;
  std::string answer_;
  std::string output_;
};
