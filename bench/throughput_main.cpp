// Tiles a second: one thread, N threads of one process and N processes,
// all rendering distinct seeds at once, for a server's or a batch's pool of
// threads. Threads and processes alternate, round after round, so that a
// change in the machine's other load reaches both alike; each round's
// ratio of threads to processes is printed, then the median. The load
// average comes first: the figures mean something only on an idle machine.
//
//   bloomtile_throughput [--threads N] [--seconds S] [--rounds R] [--sizes 300,1200]
//
// N is the CPUs this process may run on, less one, unless told; S, the time
// of each measurement, 1 second; R, 5 rounds. Threads draw each with a
// Renderer of their own, into an Image kept from tile to tile, and, in the
// second measurement of each round, with the free render(); each process
// draws with render() in its one thread.
//
// Built without the renderer (-DBLOOMTILE_THROUGHPUT_RENDER_ONLY), it
// measures render() alone, for a library from before the Renderer, from
// its checkout OLD built in OLD_BUILD (docs/performance.md has the lines):
//   g++ -std=c++20 -O3 -DNDEBUG -DBLOOMTILE_THROUGHPUT_RENDER_ONLY -static
//     -I OLD/include -I OLD_BUILD/include bench/throughput_main.cpp
//     OLD_BUILD/libbloomtile.a -o throughput-old

#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bloomtile/bloomtile.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double seconds_since(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) * 1e-9;
}

// A moment `delay` seconds from now, for every worker to start at once.
timespec moment_after(double delay) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const long nanoseconds = t.tv_nsec + static_cast<long>(delay * 1e9);
  t.tv_sec += nanoseconds / 1000000000;
  t.tv_nsec = nanoseconds % 1000000000;
  return t;
}

enum class Way { kRenderer, kRender };

// What one worker made: tiles, in seconds from the common start to the end
// of its last tile.
struct Made {
  long tiles = 0;
  double seconds = 0;
  std::uint64_t check = 0;  // a byte of each tile, so that none is left out
};

// Tiles of distinct seeds, one after another, from `start` until `seconds`
// have passed.
Made make_tiles(Way way, int worker, int size, const timespec& start, double seconds) {
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &start, nullptr);
  Made made;
  const std::uint64_t first_seed = static_cast<std::uint64_t>(worker + 1) << 32;
#if defined(BLOOMTILE_THROUGHPUT_RENDER_ONLY)
  static_cast<void>(way);
  for (double t = 0; t < seconds; t = seconds_since(start)) {
    const bloomtile::Image image =
        bloomtile::render(bloomtile::seeded_source(first_seed + made.tiles), size);
    made.check += image.pixels[made.check % image.pixels.size()];
    ++made.tiles;
  }
#else
  bloomtile::Renderer renderer;
  bloomtile::Image kept;
  for (double t = 0; t < seconds; t = seconds_since(start)) {
    const bloomtile::RandomSource source = bloomtile::seeded_source(first_seed + made.tiles);
    if (way == Way::kRenderer) {
      renderer.render_into(kept, source, size);
      made.check += kept.pixels[made.check % kept.pixels.size()];
    } else {
      const bloomtile::Image image = bloomtile::render(source, size);
      made.check += image.pixels[made.check % image.pixels.size()];
    }
    ++made.tiles;
  }
#endif
  made.seconds = seconds_since(start);
  return made;
}

double rate(const std::vector<Made>& made) {
  double tiles_a_second = 0;
  for (const Made& m : made) tiles_a_second += static_cast<double>(m.tiles) / m.seconds;
  return tiles_a_second;
}

volatile std::uint64_t g_check;  // where the checks go, read by nobody

double in_threads(Way way, int count, int size, double seconds) {
  std::vector<Made> made(static_cast<std::size_t>(count));
  std::vector<std::thread> threads;
  const timespec start = moment_after(0.02);
  for (int w = 0; w < count; ++w) {
    threads.emplace_back([=, &made] {
      made[static_cast<std::size_t>(w)] = make_tiles(way, w, size, start, seconds);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Made& m : made) g_check = g_check + m.check;
  return rate(made);
}

double in_processes(int count, int size, double seconds) {
  int results[2];
  if (pipe(results) != 0) std::exit(1);
  // The forks take a few milliseconds; every child waits for the same moment.
  const timespec start = moment_after(0.05 + 0.002 * count);
  std::vector<pid_t> children;
  for (int w = 0; w < count; ++w) {
    const pid_t pid = fork();
    if (pid < 0) std::exit(1);
    if (pid == 0) {
      close(results[0]);
      const Made made = make_tiles(Way::kRender, w, size, start, seconds);
      // Fewer bytes than PIPE_BUF: each child's result arrives whole.
      _exit(write(results[1], &made, sizeof made) == sizeof made ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(results[1]);
  std::vector<Made> made;
  Made one;
  while (read(results[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one)) made.push_back(one);
  close(results[0]);
  for (const pid_t pid : children) waitpid(pid, nullptr, 0);
  if (made.size() != children.size()) {
    std::fprintf(stderr, "a child process failed\n");
    std::exit(1);
  }
  for (const Made& m : made) g_check = g_check + m.check;
  return rate(made);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usable_cpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: bloomtile_throughput [--threads N] [--seconds S] [--rounds R] "
               "[--sizes 300,1200]\n");
  std::exit(64);
}

}  // namespace

int main(int argc, char** argv) {
  const int cpus = usable_cpus();
  int workers = std::max(1, cpus - 1);
  double seconds = 1.0;
  int rounds = 5;
  std::vector<int> sizes = {300, 1200};
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 == argc) usage();
    const char* value = argv[++i];
    if (option == "--threads") {
      workers = std::atoi(value);
    } else if (option == "--seconds") {
      seconds = std::atof(value);
    } else if (option == "--rounds") {
      rounds = std::atoi(value);
    } else if (option == "--sizes") {
      sizes.clear();
      for (const char* p = value; *p != '\0';) {
        char* end = nullptr;
        sizes.push_back(static_cast<int>(std::strtol(p, &end, 10)));
        if (end == p) usage();
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      usage();
    }
  }
  if (workers < 1 || seconds <= 0 || rounds < 1 || sizes.empty()) usage();

  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("load average before the run (/proc/loadavg): %s\n", load.c_str());
  std::printf("%d CPUs; N = %d threads or processes; %.2f s a measurement; %d rounds\n", cpus,
              workers, seconds, rounds);
#if defined(BLOOMTILE_THROUGHPUT_RENDER_ONLY)
  std::printf("(render() alone: built without the Renderer)\n");
  const std::vector<Way> ways = {Way::kRender};
  const char* const names[] = {"", "render()"};
#else
  const std::vector<Way> ways = {Way::kRenderer, Way::kRender};
  const char* const names[] = {"Renderer", "render()"};
#endif
  std::fflush(stdout);
  for (const int size : sizes) {
    for (const Way way : ways) {
      // In a thread of its own, so that the process's main thread never
      // draws, and the forked children inherit no canvas.
      double one = 0;
      std::thread([&] { one = in_threads(way, 1, size, seconds); }).join();
      std::printf("%4d px  one thread, %-8s  %8.0f tiles/s\n", size,
                  names[static_cast<int>(way)], one);
    }
    std::vector<std::vector<double>> ratios(ways.size());
    for (int round = 1; round <= rounds; ++round) {
      std::printf("%4d px  round %d:", size, round);
      std::vector<double> threads;
      for (const Way way : ways) {
        threads.push_back(in_threads(way, workers, size, seconds));
        std::printf("  %d threads, %s %.0f;", workers, names[static_cast<int>(way)],
                    threads.back());
      }
      const double processes = in_processes(workers, size, seconds);
      std::printf("  %d processes %.0f tiles/s; ratios", workers, processes);
      for (std::size_t k = 0; k < ways.size(); ++k) {
        ratios[k].push_back(threads[k] / processes);
        std::printf(" %.3f", ratios[k].back());
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    for (std::size_t k = 0; k < ways.size(); ++k) {
      std::printf("%4d px  median ratio, threads with %s / processes: %.3f\n", size,
                  names[static_cast<int>(ways[k])], median(ratios[k]));
    }
  }
  return 0;
}
