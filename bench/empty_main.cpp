// An empty program, linked as bloomtile is: its one stamp, at main, on
// standard error, for bloomtile_phases to compare start-up with.
#include <cstdio>
#include <ctime>

int main() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
  return 0;
}
