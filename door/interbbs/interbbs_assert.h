#pragma once
// Internal consistency checks of the league module: a failure means a caller broke a contract.
// The message names the source DOOR\INTERBBS and the expression as the sysop documentation
// quotes it.

#include "datastore/assertion.h"

inline constexpr const char* kInterBbsSource = "DOOR\\INTERBBS";

#define INTERBBS_ASSERT(condition, expression) QUILL_ASSERT(condition, expression, kInterBbsSource)
