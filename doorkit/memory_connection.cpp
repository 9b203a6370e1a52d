#include "doorkit/memory_connection.h"

#include <algorithm>
#include <cstring>

std::string MemoryConnection::TakeOutput() {
  std::string taken;
  taken.swap(m_Output);
  return taken;
}

void MemoryConnection::AwaitInput(int timeoutMs, bool forKey) {
  if (m_Closed || m_InputPos < m_Input.size())
    return;
  if (forKey)
    m_Closed = true;
  else if (m_PassTime && timeoutMs > 0)
    m_PassTime(timeoutMs);
}

int MemoryConnection::ReadAvailable(char* buffer, int size) {
  if (m_Closed)
    return -1;
  std::size_t waiting = m_Input.size() - m_InputPos;
  if (waiting == 0)
    return 0;
  std::size_t n = std::min(waiting, static_cast<std::size_t>(size));
  std::memcpy(buffer, m_Input.data() + m_InputPos, n);
  m_InputPos += n;
  return static_cast<int>(n);
}

long MemoryConnection::WriteSome(std::string_view data) {
  if (m_Closed)
    return -1;
  m_Output.append(data);
  ++m_Writes;
  m_Input.append(m_Answer);
  m_Answer.clear();
  return static_cast<long>(data.size());
}
