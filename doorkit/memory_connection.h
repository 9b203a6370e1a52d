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
      : m_PassTime(std::move(passTime)) {}

  void QueueInput(std::string_view bytes) { m_Input.append(bytes); }
  // Bytes the caller sends once the next output has arrived: an answer to it.
  void QueueAnswer(std::string_view bytes) { m_Answer.append(bytes); }
  void Close() { m_Closed = true; }
  // What was written since the last call.
  std::string TakeOutput();
  const std::string& output() const { return m_Output; }
  // How many writes reached the connection.
  int writes() const { return m_Writes; }
  bool closed() const { return m_Closed; }

  int PollFd() const override { return -1; }
  void AwaitInput(int timeoutMs, bool forKey) override;
  int ReadAvailable(char* buffer, int size) override;
  long WriteSome(std::string_view data) override;
  bool Remote() const override { return true; }
  void HangUp() override { m_Closed = true; }

 private:
  std::function<void(int)> m_PassTime;
  bool m_Closed = false;
  std::string m_Input;
  std::size_t m_InputPos = 0;
  std::string m_Answer;
  std::string m_Output;
  int m_Writes = 0;
};
