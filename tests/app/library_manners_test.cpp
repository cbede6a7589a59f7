// What a program that links the library can rely on: failures come back to
// it, never as a death by signal or a line on its standard error, and its
// signal state is left as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/capture.hpp"
#include "support/faulty_stream.hpp"

namespace bloomtile {
namespace {

using testing::constant_source;
using testing::same_text;

// The thread's signal state as far as the library may touch it.
struct SignalState {
  sigset_t mask;
  sigset_t pending;
  struct sigaction pipe_action;
  struct sigaction xfsz_action;
};

SignalState signal_state() {
  SignalState s{};
  pthread_sigmask(SIG_SETMASK, nullptr, &s.mask);
  sigpending(&s.pending);
  sigaction(SIGPIPE, nullptr, &s.pipe_action);
  sigaction(SIGXFSZ, nullptr, &s.xfsz_action);
  return s;
}

void expect_same_state(const SignalState& a, const SignalState& b) {
  for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGALRM}) {
    EXPECT_EQ(sigismember(&a.mask, signal), sigismember(&b.mask, signal)) << "mask, " << signal;
    EXPECT_EQ(sigismember(&a.pending, signal), sigismember(&b.pending, signal))
        << "pending, " << signal;
  }
  EXPECT_EQ(a.pipe_action.sa_handler, b.pipe_action.sa_handler);
  EXPECT_EQ(a.xfsz_action.sa_handler, b.xfsz_action.sa_handler);
}

// A stream into a pipe whose reader has gone.
std::FILE* closed_pipe() {
  int ends[2];
  if (pipe(ends) != 0) return nullptr;
  close(ends[0]);
  return fdopen(ends[1], "w");
}

// With SIGPIPE at its default disposition, a write into a closed pipe would
// end this test's process; run() returns EPIPE instead, prints nothing, and
// leaves the mask, the pending set and the handlers as they were.
TEST(LibraryManners, ClosedPipeIsEpipeAndTheCallerKeepsRunning) {
  ASSERT_NE(std::signal(SIGPIPE, SIG_DFL), SIG_ERR);
  std::FILE* out = closed_pipe();
  ASSERT_NE(out, nullptr);
  const SignalState before = signal_state();
  ::testing::internal::CaptureStderr();
  const std::error_code run_error = run(out, constant_source(0.5));
  const std::error_code write_error = write_ppm(out, render(constant_source(0.5)));
  const std::string printed = ::testing::internal::GetCapturedStderr();
  const SignalState after = signal_state();
  std::fclose(out);
  EXPECT_EQ(run_error, std::error_code(EPIPE, std::generic_category()));
  EXPECT_EQ(write_error, std::error_code(EPIPE, std::generic_category()));
  EXPECT_EQ(printed, "");
  expect_same_state(before, after);
}

// A SIGPIPE the caller already had pending (blocked) is the caller's: it
// stays pending, and the caller's mask still blocks it.
TEST(LibraryManners, ACallersPendingSigpipeStaysPending) {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t previous;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe_only, &previous), 0);
  ASSERT_EQ(pthread_kill(pthread_self(), SIGPIPE), 0);
  std::FILE* out = closed_pipe();
  ASSERT_NE(out, nullptr);
  const SignalState before = signal_state();
  ASSERT_EQ(sigismember(&before.pending, SIGPIPE), 1);
  EXPECT_EQ(run(out, constant_source(0.5)), std::error_code(EPIPE, std::generic_category()));
  const SignalState after = signal_state();
  std::fclose(out);
  expect_same_state(before, after);
  // Taken back, so that the test leaves nothing behind.
  const timespec no_wait{};
  EXPECT_EQ(sigtimedwait(&pipe_only, nullptr, &no_wait), SIGPIPE);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// How often the handler below ran.
volatile sig_atomic_t handled = 0;

// The caller's handler for `signal`, unblocked, for as long as it lives.
class CountingHandler {
 public:
  explicit CountingHandler(int signal) : signal_(signal) {
    handled = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { handled = handled + 1; };
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &previous_);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal_);
    pthread_sigmask(SIG_UNBLOCK, &one, &previous_mask_);
  }
  ~CountingHandler() {
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    sigaction(signal_, &previous_, nullptr);
  }
  CountingHandler(const CountingHandler&) = delete;
  CountingHandler& operator=(const CountingHandler&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
  sigset_t previous_mask_{};
};

// A stream that takes every byte and, at its first write, sends `signal` to
// the process, as another process would.
struct SignalledSink {
  int signal;
  std::string received;
  int handled_meanwhile = -1;

  static ssize_t write(void* cookie, const char* data, std::size_t size) {
    auto& self = *static_cast<SignalledSink*>(cookie);
    if (self.handled_meanwhile < 0) {
      // To the process, as another process sends it.
      if (kill(getpid(), self.signal) != 0) return 0;
      self.handled_meanwhile = handled;
    }
    self.received.append(data, size);
    return static_cast<ssize_t>(size);
  }
};

// A SIGPIPE or SIGXFSZ that another process sends while run() writes is the
// caller's, not the library's, when no write of the library failed: it is
// held while the writes go on and reaches the caller's handler as run()
// returns.
TEST(LibraryManners, ASignalAnotherProcessSendsReachesTheCallersHandler) {
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    const CountingHandler handler(signal);
    SignalledSink sink{signal, {}};
    cookie_io_functions_t functions{};
    functions.write = &SignalledSink::write;
    std::FILE* out = fopencookie(&sink, "w", functions);
    ASSERT_NE(out, nullptr);
    const SignalState before = signal_state();
    const std::error_code error = run(out, constant_source(0.5));
    const int handled_after = handled;
    const SignalState after = signal_state();
    std::fclose(out);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(sink.handled_meanwhile, 0) << "signal " << signal << " was not held while writing";
    EXPECT_EQ(handled_after, 1) << "signal " << signal << " did not reach the handler";
    expect_same_state(before, after);
  }
}

// Both at once: the reader sends the process SIGPIPE, then goes away, so
// that run()'s own write fails with EPIPE and raises one more. run()
// consumes its own; the other reaches the handler, once.
TEST(LibraryManners, ASignalSentBeforeTheLibrarysOwnReachesTheHandlerOnce) {
  const CountingHandler handler(SIGPIPE);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread reader([&ends] {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);  // held for the writer
    char chunk[65536];
    if (read(ends[0], chunk, sizeof chunk) > 0) {
      kill(getpid(), SIGPIPE);
    }
    close(ends[0]);
  });
  std::FILE* out = fdopen(ends[1], "w");
  ASSERT_NE(out, nullptr);
  const std::error_code error = run(out, constant_source(0.5));
  const int handled_after = handled;
  reader.join();
  std::fclose(out);
  EXPECT_EQ(error, std::error_code(EPIPE, std::generic_category()));
  EXPECT_EQ(handled_after, 1);
}

// A stream whose error flag is set may have lost bytes before: every kind
// is refused alike, with nothing written. (Reading a stream open only for
// writing sets its flag.)
TEST(LibraryManners, AStreamAlreadyInErrorIsRefused) {
  char path[] = "/tmp/bloomtile-in-error-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  std::FILE* file = fdopen(fd, "w");
  ASSERT_NE(file, nullptr);
  testing::FaultyStream cookie({});
  for (std::FILE* out : {file, cookie.file()}) {
    ASSERT_EQ(std::fgetc(out), EOF);
    ASSERT_TRUE(std::ferror(out));
    EXPECT_EQ(run(out, constant_source(0.5)), std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(write_ppm(out, Image{1, 1, {1, 2, 3}}),
              std::error_code(EIO, std::generic_category()));
  }
  std::fflush(file);
  EXPECT_EQ(lseek(fd, 0, SEEK_END), 0) << "bytes went to the file";
  std::fclose(file);
  EXPECT_EQ(cookie.received(), "");
}

// A file-size limit: EFBIG, not a death by SIGXFSZ. In a child process, so
// that the limit stays there.
TEST(LibraryManners, FileSizeLimitIsEfbig) {
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{4096, 4096};
    std::FILE* out = std::tmpfile();
    if (out == nullptr || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    const std::error_code error = run(out, constant_source(0.5));
    _exit(error == std::error_code(EFBIG, std::generic_category()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// write_ppm() of render()'s image is run()'s text, byte for byte.
TEST(WritePpm, WritesWhatRunWrites) {
  for (const std::uint64_t seed : {0u, 1u, 2026u}) {
    const std::string from_run = testing::capture_run(seeded_source(seed)).image;
    std::error_code error;
    const std::string from_image = testing::captured_output(
        [&](std::FILE* out) { error = write_ppm(out, render(seeded_source(seed))); });
    EXPECT_FALSE(error);
    EXPECT_TRUE(same_text(from_image, from_run)) << "seed " << seed;
  }
}

TEST(WritePpm, WritesAnyWellFormedImage) {
  const Image image{3, 2, {0, 0, 0, 255, 255, 255, 1, 2, 3, 1, 2, 3, 10, 100, 200, 0, 0, 0}};
  std::error_code error;
  const std::string text =
      testing::captured_output([&](std::FILE* out) { error = write_ppm(out, image); });
  EXPECT_FALSE(error);
  EXPECT_EQ(text, "P3\n3 2\n255\n0 0 0\n255 255 255\n1 2 3\n1 2 3\n10 100 200\n0 0 0\n");
}

TEST(WritePpm, RefusesWhatIsNotAnImageBeforeWriting) {
  const Image refused[] = {
      {0, 0, {}},
      {0, 3, {}},  // no pixels, as 3 x 0 x 3 bytes would be
      {3, 0, {}},
      {-1, -3, std::vector<std::uint8_t>(9)},
      {2, 2, std::vector<std::uint8_t>(11)},
      {2, 2, std::vector<std::uint8_t>(13)},
      {1 << 30, 1 << 30, std::vector<std::uint8_t>(12)},  // the product overflows 32 bits
  };
  for (const Image& image : refused) {
    const std::string text = testing::captured_output([&](std::FILE* out) {
      EXPECT_THROW(static_cast<void>(write_ppm(out, image)), std::invalid_argument);
    });
    EXPECT_EQ(text, "") << image.width << " x " << image.height;
  }
  EXPECT_THROW(static_cast<void>(write_ppm(nullptr, Image{1, 1, {0, 0, 0}})),
               std::invalid_argument);
}

// Calls from many threads at once, each with its own source and stream,
// give what the same calls give one after another.
TEST(LibraryManners, ThreadsAtOnceGiveTheSameImages) {
  constexpr int kThreads = 8;
  std::vector<std::string> expected, got(kThreads);
  for (int i = 0; i < kThreads; ++i)
    expected.push_back(testing::capture_run(seeded_source(100 + i)).image);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back(
        [i, &got] { got[i] = testing::capture_run(seeded_source(100 + i)).image; });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(same_text(got[i], expected[i])) << "thread " << i;
}

}  // namespace
}  // namespace bloomtile
