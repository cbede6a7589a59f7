#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <bloomtile/bloomtile.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/palette.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/faulty_stream.hpp"
#include "support/straightforward.hpp"

namespace bloomtile {
namespace {

using testing::capture_run;
using testing::constant_source;
using testing::random_draws;
using testing::replay_source;
using testing::same_text;

// Splits the pixel lines and returns the largest value.
int largest_value(const std::string& image) {
  // The header "P3\n300 300\n255\n" takes 3 + 8 + 4 = 15 characters. Skipping it keeps its own 300
  // and 255 out of the maximum.
  std::istringstream in(image.substr(15));
  // The result stays -1 when no number follows the header.
  int largest = -1, value = 0;
  while (in >> value) largest = std::max(largest, value);
  return largest;
}

TEST(Run, WritesACompleteImageAndSucceeds) {
  testing::RunResult result;
  ::testing::internal::CaptureStderr();
  result = capture_run(constant_source(0.5));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(result.error) << result.error.message();
  EXPECT_EQ(result.image.substr(0, 15), "P3\n300 300\n255\n");
  // One line for each of the 300 * 300 = 90000 pixels, plus the three header lines.
  EXPECT_EQ(std::count(result.image.begin(), result.image.end(), '\n'), 90003);
  EXPECT_EQ(result.image.back(), '\n');
}

TEST(Run, MakesExactlyOneHundredDraws) {
  int draws = 0;
  capture_run([&draws] {
    ++draws;
    return 0.7;
  });
  EXPECT_EQ(draws, 100);
}

TEST(Run, DifferentDrawsGiveDifferentImagesOfTheSameShape) {
  const std::string a = capture_run(replay_source(random_draws(1))).image;
  const std::string b = capture_run(replay_source(random_draws(2))).image;
  EXPECT_NE(a, b);
  // Without this, an empty image could pass the line count below with zero lines on both sides.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), std::count(b.begin(), b.end(), '\n'));
}

// A mean of palette colours cannot exceed the palette's largest component.
TEST(Run, NoWrittenValueExceedsTheBrightestPaletteComponent) {
  for (const unsigned seed : {3u, 4u, 5u}) {
    EXPECT_LE(largest_value(capture_run(replay_source(random_draws(seed))).image), kLargestComponent) << seed;
  }
}

// The PPM text of an Image, written out plainly.
std::string ppm_of(const Image& image) {
  std::string text =
      "P3\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  // Steps by whole pixels and reads i + 1 and i + 2, so the number of components must be a
  // multiple of three.
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    text += std::to_string(image.pixels[i]) + " " + std::to_string(image.pixels[i + 1]) + " " +
            std::to_string(image.pixels[i + 2]) + "\n";
  }
  return text;
}

TEST(Render, GivesThePixelsThatRunWrites) {
  for (const unsigned seed : {6u, 7u}) {
    const std::vector<double> draws = random_draws(seed);
    // Both calls replay the same draws, each from its own source, since the first call would leave
    // a shared one used up.
    const Image image = render(replay_source(draws));
    EXPECT_EQ(image.width, 300);
    EXPECT_EQ(image.height, 300);
    // An ASSERT, because ppm_of below indexes the pixels in threes and relies on this size.
    ASSERT_EQ(image.pixels.size(), 300u * 300u * 3u);
    EXPECT_TRUE(same_text(ppm_of(image), capture_run(replay_source(draws)).image)) << seed;
  }
}

// ---------------------------------------------------------------------------
// The library's contract: bad input is refused before anything is written.

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One case of a source that yields an unacceptable value, with the exact text the exception must
// carry.
struct RefusedDraw {
  const char* name;
  double value;
  int position;  // the only bad draw, from 1; 0 for every draw
  std::string message;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const RefusedDraw& c, std::ostream* os) { *os << c.name; }

class RefusedDraws : public ::testing::TestWithParam<RefusedDraw> {};

RandomSource with_bad_draw(const RefusedDraw& c) {
  // The count lives in the closure, so each source made here starts again at draw 1. With position
  // 37 and value -0.25, draws 1 to 36 give 0.5 and draw 37 gives -0.25; with position 0 the first
  // draw is already bad, which is why those cases expect "draw 1".
  return [c, taken = 0]() mutable {
    ++taken;
    return c.position == 0 || taken == c.position ? c.value : 0.5;
  };
}

TEST_P(RefusedDraws, RunThrowsNamingTheDrawAndWritesNothing) {
  const RefusedDraw& c = GetParam();
  std::string what;
  // The exception is caught inside the callback, so that the capture completes and what was
  // written can still be examined. If nothing is thrown, the message stays empty and the
  // comparison below fails.
  const std::string written = testing::captured_output([&](std::FILE* out) {
    try {
      static_cast<void>(run(out, with_bad_draw(c)));
    } catch (const std::invalid_argument& e) {
      what = e.what();
    }
  });
  EXPECT_EQ(what, c.message);
  EXPECT_EQ(written.size(), 0u);
  EXPECT_THROW(render(with_bad_draw(c)), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedDraws,
    ::testing::Values(
        RefusedDraw{"NaNEveryDraw", kNaN, 0, "draw 1 of 100 is nan, not in [0, 1)"},
        RefusedDraw{"InfinityAsDrawTwo", kInf, 2, "draw 2 of 100 is inf, not in [0, 1)"},
        RefusedDraw{"MinusInfinity", -kInf, 0, "draw 1 of 100 is -inf, not in [0, 1)"},
        RefusedDraw{"OneIsPastTheEnd", 1.0, 0, "draw 1 of 100 is 1, not in [0, 1)"},
        RefusedDraw{"TwoAsTheLastDraw", 2.0, 100, "draw 100 of 100 is 2, not in [0, 1)"},
        RefusedDraw{"Negative", -0.25, 37, "draw 37 of 100 is -0.25, not in [0, 1)"},
        RefusedDraw{"HugeAsDrawTwo", 1e14, 2, "draw 2 of 100 is 1e+14, not in [0, 1)"},
        RefusedDraw{"Huger", 1e15, 0, "draw 1 of 100 is 1e+15, not in [0, 1)"},
        RefusedDraw{"NaNAsAnAngle", kNaN, 69, "draw 69 of 100 is nan, not in [0, 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Run, TheLargestDrawBelowOneAndMinusZeroAreAccepted) {
  // nextafter gives 1 - 2^-53, the closest double below the excluded end of [0, 1).
  EXPECT_FALSE(capture_run(constant_source(std::nextafter(1.0, 0.0))).error);
  // Minus zero compares equal to zero, so it lies in the range although its sign bit is set.
  EXPECT_FALSE(capture_run(constant_source(-0.0)).error);
}

TEST(Run, RefusesANullStreamAndAnEmptySourceBeforeDrawing) {
  int draws = 0;
  const RandomSource counted = [&draws] {
    ++draws;
    return 0.5;
  };
  EXPECT_THROW(static_cast<void>(run(nullptr, counted)), std::invalid_argument);
  // The null stream is refused before the source is asked even once, so the caller's generator has
  // not advanced.
  EXPECT_EQ(draws, 0);
  const std::string written = testing::captured_output([](std::FILE* out) {
    EXPECT_THROW(static_cast<void>(run(out, RandomSource{})), std::invalid_argument);
  });
  EXPECT_EQ(written, "");
  EXPECT_THROW(render(RandomSource{}), std::invalid_argument);
}

// Deliberately unrelated to std::exception: a handler for that type on the way out would not catch
// it, and the code shows that the same object's value arrives.
struct SourceFailure {
  int code;
};

TEST(Run, AnExceptionFromTheSourcePassesThroughAndNothingIsWritten) {
  int code = 0;
  const std::string written = testing::captured_output([&](std::FILE* out) {
    try {
      static_cast<void>(run(out, [taken = 0]() mutable {
        // Draws 1 to 49 succeed and the 50th of the hundred throws, so the failure comes in the
        // middle of the drawing, not at its start.
        if (++taken == 50) throw SourceFailure{42};
        return 0.5;
      }));
    } catch (const SourceFailure& failure) {
      code = failure.code;
    }
  });
  EXPECT_EQ(code, 42);
  EXPECT_EQ(written, "");
}

// ---------------------------------------------------------------------------
// Writing.

// run() into /dev/full: the first write fails, and the library prints
// nothing of it.
TEST(Run, WriteFailureIsReturnedAndNothingPrinted) {
  // On Linux every write to this device fails with ENOSPC, which gives a full disk without filling
  // one.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  ::testing::internal::CaptureStderr();
  const std::error_code error = run(full, constant_source(0.5));
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(err, "");
}

// Two failures that both come down to memory: no canvas (nothing drawn or
// written) and a write that the system refused with ENOMEM. Only the first
// is RunError::kNoCanvas, which the program reports as out of memory; both
// match the condition std::errc::not_enough_memory.
TEST(Run, NoCanvasAndAWriteFailingWithEnomemAreToldApart) {
  testing::FaultyStream stream({.fail_call = 1, .fail_errno = ENOMEM});
  const std::error_code write_error = run(stream.file(), constant_source(0.5));
  EXPECT_EQ(write_error, std::error_code(ENOMEM, std::generic_category()));
  EXPECT_NE(write_error, RunError::kNoCanvas);
  EXPECT_EQ(write_error, std::errc::not_enough_memory);

  if (const char* why = testing::address_limits_unusable()) GTEST_SKIP() << why;
  // Room for anything but the canvas.
  const std::size_t mapped = testing::mapped_bytes();
  const int status = testing::status_of_child([mapped] {
    std::FILE* out = std::fopen("/dev/null", "w");
    const rlim_t room = mapped + (std::size_t{256} << 10);
    const rlimit limit{room, room};
    if (out == nullptr || setrlimit(RLIMIT_AS, &limit) != 0) return 9;
    int draws = 0;
    // A renderer of its own: the thread's, which run() takes, holds its
    // canvas since the call above.
    Renderer renderer;
    const std::error_code error = renderer.run(out, [&draws] {
      ++draws;
      return 0.5;
    });
    if (error != RunError::kNoCanvas) return 1;
    if (error != std::errc::not_enough_memory) return 2;
    if (error == std::error_code(ENOMEM, std::generic_category())) return 3;
    if (draws != 0 || std::ftell(out) != 0) return 4;
    return error.message() == "no memory for the canvas" ? 0 : 5;
  });
  EXPECT_EQ(status, 0) << "1: not kNoCanvas; 2: not a lack of memory; 3: the same as a write's "
                          "ENOMEM; 4: drew or wrote; 5: another message";
}

// A host program whose signal handler does not ask for restarted calls, and
// a reader slower than the writer: run()'s writes to the pipe are
// interrupted again and again, and every byte must still arrive once.
TEST(Run, WritesInterruptedBySignalsAreResumed) {
  const std::vector<double> draws = random_draws(8);
  // Made before the timer starts, so that the reference image is not itself produced under
  // interruption.
  const std::string expected = capture_run(replay_source(draws)).image;

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::string received;
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  // The image is at least 90000 lines of 6 bytes, 540000 bytes, far more than the 64 KiB a Linux
  // pipe holds by default. With 200 microseconds of sleep after each read the pipe fills up, and
  // the writer is blocked when signals arrive. An interrupted read would return -1 and end this
  // loop early, hence the blocked signal.
  std::thread reader([&] {
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the writer takes the signals
    char chunk[4096];
    for (;;) {
      const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
      if (got <= 0) break;
      received.append(chunk, static_cast<std::size_t>(got));
      usleep(200);
    }
  });

  // Static, because a lambda that captures nothing is needed for the conversion to a plain handler
  // pointer; volatile sig_atomic_t is the type a handler may write.
  static volatile sig_atomic_t alarms = 0;
  struct sigaction action {};
  action.sa_handler = [](int) { alarms = alarms + 1; };
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked write returns EINTR
  struct sigaction previous {};
  sigaction(SIGALRM, &action, &previous);
  const itimerval every_half_millisecond{{0, 500}, {0, 500}};
  setitimer(ITIMER_REAL, &every_half_millisecond, nullptr);

  std::FILE* out = fdopen(pipe_ends[1], "w");
  const std::error_code error = run(out, replay_source(draws));
  // A zero timer value disarms the timer. This comes before the old handler is restored, because
  // an alarm under the default disposition would end the process.
  const itimerval stop{};
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  // Closing the write end gives the reader its end of file. Joining first would wait forever.
  std::fclose(out);
  reader.join();
  close(pipe_ends[0]);

  EXPECT_FALSE(error) << error.message();
  // Guards the test itself: with no alarm delivered, nothing would have been interrupted.
  EXPECT_GT(alarms, 0);
  EXPECT_TRUE(same_text(received, expected));
}

// A parent that made the pipe non-blocking, and a reader slower than the
// writer: the full pipe is waited for, and every byte arrives once.
TEST(Run, ANonBlockingPipeIsWaitedForAndGetsEveryByte) {
  const std::vector<double> draws = random_draws(9);
  const std::string expected = capture_run(replay_source(draws)).image;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // The existing flags are read and kept. The two ends of a pipe have separate status flags, so
  // the reader still blocks on an empty pipe and its loop ends at end of file, not at EAGAIN.
  ASSERT_EQ(fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK), 0);
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(got));
      usleep(100);
    }
  });
  std::FILE* out = fdopen(pipe_ends[1], "w");
  const std::error_code error = run(out, replay_source(draws));
  std::fclose(out);
  reader.join();
  close(pipe_ends[0]);
  EXPECT_FALSE(error) << error.message();
  EXPECT_TRUE(same_text(received, expected));
}

// The drawing needs little stack: a host's small threads can run it.
TEST(Run, CompletesInAThreadWithA64KiBStack) {
  // Plain pthreads, since std::thread offers no way to choose the stack size.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // (Or the platform's least, 128 KiB on 64-bit ARM.)
  const std::size_t stack = std::max<std::size_t>(64 * 1024, PTHREAD_STACK_MIN);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack), 0);
  // Carries the result out of the thread through its argument. It lives in this function's frame,
  // so the thread must be joined before the function returns.
  struct Job {
    testing::RunResult result;
  } job;
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* arg) -> void* {
                  static_cast<Job*>(arg)->result = capture_run(constant_source(0.25));
                  return nullptr;
                },
                &job),
            0);
  // After the join the thread's writes to job are visible here, and reading the result is no race.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_FALSE(job.result.error);
  EXPECT_TRUE(same_text(job.result.image, capture_run(constant_source(0.25)).image));
}

// ---------------------------------------------------------------------------
// Whole images from the program and from the straightforward algorithms,
// byte for byte, for many sequences of draws (ten per shard, so that the
// shards run side by side).
class SameAsStraightforward : public ::testing::TestWithParam<unsigned> {};

std::string straightforward_image(const RandomSource& next_uniform) {
  // The expectation runs inside the capture, so a failing reference run is reported as such and
  // not just as a differing image.
  return testing::captured_output(
      [&](std::FILE* out) { EXPECT_EQ(straightforward::run(out, next_uniform), 0); });
}

TEST_P(SameAsStraightforward, ImagesAreByteIdentical) {
  // Shard 3, for example, takes seeds 30 to 39 and so draws from 1030 to 1039. The ASSERT below
  // ends a shard at its first differing image.
  for (unsigned seed = 10 * GetParam(); seed < 10 * GetParam() + 10; ++seed) {
    const std::vector<double> draws = random_draws(1000 + seed);
    const std::string fast = capture_run(replay_source(draws)).image;
    ASSERT_TRUE(same_text(fast, straightforward_image(replay_source(draws))))
        << "draws from seed " << 1000 + seed;
  }
}

// The end of Range is excluded: shards 0 to 4 give 50 sequences, from seeds 1000 to 1049, with no
// overlap.
INSTANTIATE_TEST_SUITE_P(Shards, SameAsStraightforward, ::testing::Range(0u, 5u));

}  // namespace
}  // namespace bloomtile
