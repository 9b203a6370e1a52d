#pragma once
// Internal consistency checks of the league module: a failure means a caller broke a contract.
// The message names the source DOOR\INTERBBS and the expression in the module's member names
// (m_paNode, lpszSystemConfig), whatever the C++ spelling is.

#include "datastore/assertion.h"

inline constexpr const char* kInterBbsSource = "DOOR\\INTERBBS";

#define INTERBBS_ASSERT(condition, expression) QUILL_ASSERT(condition, expression, kInterBbsSource)
