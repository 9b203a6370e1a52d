#pragma once
// A connection in memory, for tests: input is queued by the test, output collected. When the
// kit waits for a key and nothing is queued, the typed keys have run out and the caller hangs
// up; any other wait lets the time waited pass, as the test's clock decides.

#include <functional>
#include <string>
#include <string_view>

#include "doorkit/connection.h"

class MemoryConnection : public Connection {
 public:
  // passTime is called with the milliseconds of each wait that finds no input.
  explicit MemoryConnection(std::function<void(int milliseconds)> passTime = nullptr)
      : passTime_(std::move(passTime)) {}

  void QueueInput(std::string_view bytes) { input_.append(bytes); }
  // Bytes the caller sends once the next output has arrived: an answer to it.
  void QueueAnswer(std::string_view bytes) { answer_.append(bytes); }
  void Close() { closed_ = true; }
  // What was written since the last call.
  std::string TakeOutput();
  const std::string& output() const { return output_; }
  // How many writes reached the connection.
  int writes() const { return writes_; }
  bool closed() const { return closed_; }

  int PollFd() const override { return -1; }
  void AwaitInput(int timeoutMs, bool forKey) override;
  int ReadAvailable(char* buffer, int size) override;
  long WriteSome(std::string_view data) override;
  bool Remote() const override { return true; }
  void HangUp() override { closed_ = true; }

 private:
  std::function<void(int)> passTime_;
  bool closed_ = false;
  std::string input_;
  std::size_t inputPos_ = 0;
  std::string answer_;
  std::string output_;
  int writes_ = 0;
};
