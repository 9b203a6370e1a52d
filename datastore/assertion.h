#pragma once
// Internal consistency checks of the data files: a failure means a caller broke a contract
// (skipped Initialise, passed a bad index). The program stops with status 3 after writing
// "Assertion failed: <expression>, file <source>, line <n>" on standard error.

[[noreturn]] void AssertionFailed(const char* expression, const char* source, int line);

// The expression text is given separately so that the message names the members as the data
// files' code calls them ("m_pUser != NULL") whatever the C++ spelling is.
#define QUILL_ASSERT(condition, expression, source)  \
  do {                                               \
    if (!(condition))                                \
      AssertionFailed(expression, source, __LINE__); \
  } while (0)
