// Stands in for a program that hides its standard error, as the door does during a call: it
// sends it to /dev/null, then overflows a signed integer, which the undefined-behaviour
// sanitizer reports. It writes nothing itself.

#include <fcntl.h>
#include <unistd.h>

#include <climits>

int main(int argc, char**) {
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDERR_FILENO);
  volatile int largest = INT_MAX;
  const int sum = largest + argc;
  return sum == 0 ? 1 : 0;
}
