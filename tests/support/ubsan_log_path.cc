// Preloaded into the programs a test runs, in the sanitized build only. With GCC, the
// undefined-behaviour sanitizer beside the address sanitizer is a runtime of its own that
// ignores the log_path of UBSAN_OPTIONS and writes to standard error, which a door sends to
// /dev/null. This hands that runtime the log_path, so its reports land where the test looks.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The log_path=... entry of a colon-separated option list, or empty.
std::string LogPath(const char* options) {
  std::string path;
  for (const char* at = options; at != nullptr && *at != '\0';) {
    const char* end = std::strchr(at, ':');
    const std::size_t length =
        end == nullptr ? std::strlen(at) : static_cast<std::size_t>(end - at);
    const std::string entry(at, length);
    if (entry.rfind("log_path=", 0) == 0)
      path = entry.substr(9);
    at = end == nullptr ? nullptr : end + 1;
  }
  return path;
}

__attribute__((constructor)) void HandLogPathToUbsan() {
  const std::string path = LogPath(std::getenv("UBSAN_OPTIONS"));
  void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (path.empty() || ubsan == nullptr)
    return;
  using SetReportPath = void (*)(const char*);
  if (auto set = reinterpret_cast<SetReportPath>(dlsym(ubsan, "__sanitizer_set_report_path")))
    set(path.c_str());
  dlclose(ubsan);
}

}  // namespace
