/*
 * Reads the process's own mapped size from /proc, runs a function in a forked child and reduces
 * its end to one integer, and decides from build macros, the environment and that size whether
 * address-space limits can be tested.
 */
#include "support/child.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bloomtile::testing {

std::size_t mapped_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  // The first field of statm is the total program size in pages, hence the scaling by page size.
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const int read = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

int status_of_child(const std::function<int()>& body) {
  // Empties the stdio buffers first, or the child would inherit pending output and could write it
  // again.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  // _exit skips atexit handlers and stdio flushing, and keeps only the low 8 bits: a body
  // returning 256 reports 0.
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A child killed by SIGKILL (9) gives 137, as would a body returning 137; -1 is left for a
  // failed fork or wait.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#if defined(__SANITIZE_ADDRESS__)
#define BLOOMTILE_TESTING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOOMTILE_TESTING_ASAN 1
#endif
#endif

const char* address_limits_unusable() {
#ifdef BLOOMTILE_TESTING_ASAN
  return "built with AddressSanitizer, whose shadow memory takes more address space than the "
         "limit this test sets";
#else
  if (std::getenv("BLOOMTILE_EMULATED") != nullptr) {
    return "run under an emulator (BLOOMTILE_EMULATED): qemu-user does not pass an "
           "address-space limit (RLIMIT_AS) on to the host, where it would limit the emulator "
           "itself, so the limit this test sets takes no effect";
  }
  if (mapped_bytes() == 0) {
    return "/proc/self/statm does not say how much the program maps, which the limit is set above";
  }
  return nullptr;
#endif
}

}  // namespace bloomtile::testing
