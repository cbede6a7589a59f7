// The phases of one run, stamped inside one process, and a launcher that
// times them over many processes. bench/phases.py runs and summarises it.
//
//   bloomtile_phases run SEED [small]
//     One run of the program's steps at 300 pixels, the image to standard
//     output. On standard error, CLOCK_MONOTONIC stamps in ns: at main, after
//     the canvas is made, after every 4 KiB page of it and of the write
//     buffer is touched once (so that the drawing takes no page faults), after
//     the drawing, after the write. With `small`, the canvas's memory is
//     advised MADV_NOHUGEPAGE first: 4 KiB pages in place of one 2 MiB page.
//   bloomtile_phases launch TURNS COMMAND...
//     TURNS times, each COMMAND (a program and its arguments, split at
//     spaces; SEED stands for the turn's seed) spawned in turn with its
//     output to /dev/null. One line per process: the command's index, the
//     time from just before posix_spawn to its first stamp, the times
//     between its stamps, and from its last stamp to waitpid's return.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "core/canvas.hpp"
#include "core/random_source.hpp"
#include "output/image_writer.hpp"
#include "pattern/layout.hpp"
#include "raster/fill.hpp"
#include "raster/scene_fill.hpp"

extern char** environ;

namespace {

long long now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int run(std::uint64_t seed, bool small_pages) {
  using namespace bloomtile;
  const long long at_main = now();
  const RandomSource source = seeded_source(seed);
  const RandomSource checked = checked_source(source);
  Canvas canvas(kWriteChunk, std::nothrow);
  if (!canvas.has_memory()) return 1;
  const long long made = now();
  std::uint8_t* const first = canvas.row_samples(0);
  const std::size_t bytes = Canvas::kBytes + kWriteChunk;
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  if (small_pages) {
    madvise(first, (bytes + kLargePage - 1) / kLargePage * kLargePage, MADV_NOHUGEPAGE);
  }
  for (std::size_t i = 0; i < bytes; i += 4096) static_cast<volatile std::uint8_t*>(first)[i] = 0;
  const long long touched = now();
  fill_scene(canvas, build_scene(checked), role_colors(default_palette()), FillPath::kCertified);
  const long long drawn = now();
  const std::error_code error = write_image(stdout, canvas, canvas.extra(), kSupersample);
  const long long written = now();
  std::fprintf(stderr, "%lld %lld %lld %lld %lld\n", at_main, made, touched, drawn, written);
  return error ? 2 : 0;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words(1);
  for (const char c : text) {
    if (c == ' ') {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  return words;
}

// One process of `words`; false if it could not be run or failed.
bool launch_one(std::size_t index, std::vector<std::string> words, const std::string& seed) {
  std::vector<char*> args;
  for (std::string& w : words) {
    if (w == "SEED") w = seed;
    args.push_back(w.data());
  }
  args.push_back(nullptr);
  int stamps[2];
  if (pipe(stamps) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, stamps[1], 2);
  posix_spawn_file_actions_addclose(&actions, stamps[0]);
  pid_t pid;
  const long long spawned = now();
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(stamps[1]);
  int status = 0;
  if (failed == 0) waitpid(pid, &status, 0);
  const long long ended = now();
  char text[512] = {};
  const ssize_t got = read(stamps[0], text, sizeof text - 1);
  close(stamps[0]);
  if (failed != 0 || got <= 0 || status != 0) return false;
  std::printf("%zu", index);
  long long last = spawned;
  for (char* p = text; *p != '\0' && *p != '\n';) {
    char* end;
    const long long stamp = std::strtoll(p, &end, 10);
    if (end == p) break;
    std::printf(" %lld", stamp - last);
    last = stamp;
    p = end;
  }
  std::printf(" %lld\n", ended - last);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
    return run(std::strtoull(argv[2], nullptr, 10), argc >= 4 && std::strcmp(argv[3], "small") == 0);
  }
  if (argc >= 4 && std::strcmp(argv[1], "launch") == 0) {
    const int turns = std::atoi(argv[2]);
    for (int turn = 0; turn < turns; ++turn) {
      for (int i = 3; i < argc; ++i) {
        if (!launch_one(static_cast<std::size_t>(i - 3), words_of(argv[i]),
                        std::to_string(1000 + turn))) {
          std::fprintf(stderr, "bloomtile_phases: %s failed\n", argv[i]);
          return 1;
        }
      }
    }
    return 0;
  }
  std::fputs("usage: bloomtile_phases run SEED [small] | launch TURNS COMMAND...\n", stderr);
  return 2;
}
