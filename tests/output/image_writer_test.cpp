#include "output/image_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/palette.hpp"
#include "support/capture.hpp"
#include "support/guarded_buffer.hpp"
#include "support/faulty_stream.hpp"

namespace bloomtile {
namespace {

using testing::same_text;

std::error_code write_to(std::FILE* out, const Canvas& canvas) {
  std::vector<std::uint8_t> buffer(kWriteChunk);
  return write_image(out, canvas, buffer);
}

std::string written(const Canvas& canvas) {
  return testing::captured_output([&](std::FILE* out) { EXPECT_FALSE(write_to(out, canvas)); });
}

std::string line(const std::string& image, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = image.find('\n', start) + 1;
  return image.substr(start, image.find('\n', start) - start);
}

// Paints the 16 samples of pixel (i, x) with `color`.
void paint_pixel(Canvas& canvas, int i, int x, Color color) {
  for (int k = 0; k < 4; ++k) canvas.write_run(4 * i + k, 4 * x, 4 * x + 4, color);
}

TEST(WriteImage, HeaderThenOneLinePerPixelAndNothingAfter) {
  const std::string image = written(Canvas{});
  EXPECT_EQ(image.substr(0, 15), "P3\n300 300\n255\n");
  EXPECT_EQ(std::count(image.begin(), image.end(), '\n'), 90003);
  EXPECT_EQ(image.size(), 15u + 90000u * 12u);
  EXPECT_EQ(image.back(), '\n');
  EXPECT_EQ(image.substr(15, 24), "124 194 169\n124 194 169\n");
}

// Sums of 16 samples divided with truncation, in plain decimal: one black
// sample among 15 background ones gives (1860, 2910, 2535) / 16, that is
// 116.25, 181.875 and 158.4375, written as 116 181 158.
TEST(WriteImage, TruncatedMeansInPlainDecimalsInRowMajorOrder) {
  Canvas canvas;
  canvas.write_run(0, 0, 1, kBlack);
  paint_pixel(canvas, 0, 1, Color{0, 1, 255});
  paint_pixel(canvas, 0, 2, Color{0, 0, 0});
  paint_pixel(canvas, 0, 299, Color{1, 2, 99});     // end of the first row
  paint_pixel(canvas, 1, 0, Color{255, 255, 255});  // start of the second
  paint_pixel(canvas, 299, 299, Color{10, 100, 1});
  const std::string image = written(canvas);
  EXPECT_EQ(line(image, 3), "116 181 158");
  EXPECT_EQ(line(image, 4), "0 1 255");
  EXPECT_EQ(line(image, 5), "0 0 0");
  EXPECT_EQ(line(image, 6), "124 194 169");
  EXPECT_EQ(line(image, 3 + 299), "1 2 99");
  EXPECT_EQ(line(image, 3 + 300), "255 255 255");
  EXPECT_EQ(line(image, 3 + 89999), "10 100 1");
  EXPECT_EQ(image.size(), 15u + 12u * (90000u - 6u) + 12u + 8u + 6u + 7u + 12u + 9u);
}

TEST(WriteImage, ReportsTheSystemsReasonForAFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  const std::error_code error = write_to(full, Canvas{});
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(error.message(), "No space left on device");
}

// A varied image, so that a lost or repeated chunk shows: every pixel its
// own colour of the palette's, every value three digits, so the image is
// 15 + 90000 * 12 bytes.
const Canvas& varied() {
  static const Canvas canvas = [] {
    Canvas c;
    std::mt19937 rng(12);
    std::vector<Color> colours;
    for (int k = 0; k < 200; ++k) {
      colours.push_back({100 + static_cast<int>(rng() % 156), 100 + static_cast<int>(rng() % 156),
                         100 + static_cast<int>(rng() % 156)});
    }
    for (int i = 0; i < kOutputSize; ++i) {
      for (int x = 0; x < kOutputSize; ++x) paint_pixel(c, i, x, colours[rng() % colours.size()]);
    }
    return c;
  }();
  return canvas;
}

// A stream's sink that fails for good at a chosen byte has received exactly
// the bytes before it, and the reason comes back.
struct PrefixCase {
  const char* name;
  testing::Faults faults;
};
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class FailsForGood : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(FailsForGood, ExactlyThePrefixAndTheReason) {
  const std::string expected = written(varied());
  ASSERT_EQ(expected.size(), 15u + 90000u * 12u);
  testing::FaultyStream stream(GetParam().faults);
  const std::error_code error = write_to(stream.file(), varied());
  const std::size_t fail_at = GetParam().faults.fail_at;
  EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
  EXPECT_EQ(stream.received().size(), fail_at);
  EXPECT_TRUE(same_text(stream.received(), expected.substr(0, fail_at)));
}

INSTANTIATE_TEST_SUITE_P(Sinks, FailsForGood,
                         ::testing::Values(PrefixCase{"AtTheFirstByte", {.fail_at = 0}},
                                           PrefixCase{"MidChunk", {.fail_at = 100'003}},
                                           PrefixCase{"AtTheLastByte",
                                                      {.fail_at = 15 + 90000 * 12 - 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every buffering a stream without a file descriptor can have, and a write
// that fails (EIO or EINTR, returning 0 or the forbidden -1) or takes half,
// at the first write, a middle one or the last (the final flush, for a
// buffered stream). Such a write cannot be resumed exactly: whatever
// happens, success must mean exactly the image's bytes, and a failure must
// be returned whenever bytes were refused.
enum class Where { kFirst, kMiddle, kLast };

struct StreamCase {
  std::string name;
  testing::Buffering buffering;
  std::size_t buffer_size;
  int fail_errno;  // 0: the write takes half instead
  bool minus_one;
  Where where;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

std::vector<StreamCase> stream_cases() {
  using testing::Buffering;
  const struct {
    const char* name;
    Buffering buffering;
    std::size_t size;
  } bufferings[] = {{"Unbuffered", Buffering::kUnbuffered, 0},
                    {"LineBuffered", Buffering::kLine, 0},
                    {"DefaultBuffer", Buffering::kDefault, 0},
                    {"ImageSizedBuffer", Buffering::kFull, 2 << 20}};
  const struct {
    const char* name;
    int fail_errno;
    bool minus_one;
  } faults[] = {{"EioReturning0", EIO, false},
                {"EioReturningMinusOne", EIO, true},
                {"EintrReturning0", EINTR, false},
                {"EintrReturningMinusOne", EINTR, true},
                {"ShortCount", 0, false}};
  const struct {
    const char* name;
    Where where;
  } places[] = {{"AtTheFirstWrite", Where::kFirst},
                {"AtAMiddleWrite", Where::kMiddle},
                {"AtTheLastWrite", Where::kLast}};
  std::vector<StreamCase> cases;
  for (const auto& b : bufferings) {
    for (const auto& f : faults) {
      for (const auto& w : places) {
        cases.push_back({std::string(b.name) + f.name + w.name, b.buffering, b.size, f.fail_errno,
                         f.minus_one, w.where});
      }
    }
  }
  return cases;
}

class StreamFaults : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamFaults, SuccessOnlyWithEveryByte) {
  const StreamCase& c = GetParam();
  const std::string expected = written(varied());
  // The same stream without a fault: every byte, and the number of writes.
  testing::FaultyStream clean({}, c.buffering, c.buffer_size);
  ASSERT_FALSE(write_to(clean.file(), varied()));
  ASSERT_TRUE(same_text(clean.received(), expected));
  const int calls = clean.calls();
  ASSERT_GE(calls, 1);

  testing::Faults faults;
  faults.fail_call = c.where == Where::kFirst    ? 1
                     : c.where == Where::kMiddle ? (calls + 1) / 2
                                                 : calls;
  faults.fail_errno = c.fail_errno;
  faults.fail_returns_minus_one = c.minus_one;
  // After a -1, glibc's count is off by SIZE_MAX: it goes on reading past
  // the data it was given for as long as the sink takes bytes, so a sink
  // that returns -1 once and then works makes glibc itself read out of
  // bounds, whoever calls fwrite. Such a sink is tried failing for good.
  faults.fail_for_good = c.minus_one;
  testing::FaultyStream stream(faults, c.buffering, c.buffer_size);
  const std::error_code error = write_to(stream.file(), varied());
  // What arrived when write_image returned; closing may add whatever glibc
  // still holds, which is the caller's business once it has the error.
  const std::string received = stream.received();
  // (After a -1, glibc may pass on bytes out of place within the same
  // fwrite: only the failure can be promised.)
  if (!error) {
    EXPECT_TRUE(same_text(received, expected)) << "success without every byte";
  } else if (!c.minus_one) {
    EXPECT_EQ(expected.compare(0, received.size(), received), 0) << "not a prefix of the image";
  }
  if (c.fail_errno != 0) {
    ASSERT_TRUE(error) << "a refused write passed as success";
    if (!c.minus_one) {
      EXPECT_EQ(error, std::error_code(c.fail_errno, std::generic_category()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sinks, StreamFaults, ::testing::ValuesIn(stream_cases()),
                         [](const auto& info) { return info.param.name; });

// An unbuffered sink whose writes fail with ENOSPC from the first on, each
// returning the forbidden -1. glibc's fwrite then counts every byte as
// written, and only the stream's error flag tells: the writer must stop at
// that fwrite with its reason, not go on through every chunk of the image
// to find a reasonless error at the end. (A sink that took bytes again
// after a -1 would have glibc read past the data it was given.)
TEST(WriteImage, AnErrorFlagBehindAFullCountStopsTheWriterWithItsReason) {
  const std::size_t chunks = written(varied()).size() / kWriteChunk + 1;
  testing::FaultyStream stream({.fail_call = 1,
                                .fail_errno = ENOSPC,
                                .fail_returns_minus_one = true,
                                .fail_for_good = true});
  const std::error_code error = write_to(stream.file(), varied());
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_LT(static_cast<std::size_t>(stream.calls()), chunks) << "the writer went on";
}

// The caller's own bytes, left unflushed in a stream with a file
// descriptor, come before the image.
TEST(WriteImage, CallersBufferedBytesComeFirst) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("the caller's own line\n", file);
  ASSERT_FALSE(write_to(file, Canvas{}));
  std::rewind(file);
  std::string text;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    text.append(chunk, got);
  std::fclose(file);
  EXPECT_TRUE(same_text(text, "the caller's own line\n" + written(Canvas{})));
}

// A stream with a file descriptor that still holds the caller's bytes, into
// a full pipe, where a signal (its handler without SA_RESTART) interrupts
// the flush of those bytes. glibc then drops what it could not write; the
// writer must not go on as if nothing happened: either the caller's bytes
// arrive before the image, or the interruption comes back as the error.
TEST(WriteImage, InterruptedFlushOfTheCallersBytesIsNeverSilent) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Fill the pipe, so that the next write blocks until the reader starts.
  const int flags = fcntl(ends[1], F_GETFL);
  fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t n; (n = ::write(ends[1], filler.data(), filler.size())) > 0;)
    filled += static_cast<std::size_t>(n);
  fcntl(ends[1], F_SETFL, flags);

  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  std::string received;
  std::thread reader([&] {
    pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);  // the writer takes the signal
    usleep(200'000);
    char chunk[65536];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
      received.append(chunk, static_cast<std::size_t>(got));
  });
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGALRM, &action, &previous);
  const itimerval once{{0, 0}, {0, 20'000}};
  setitimer(ITIMER_REAL, &once, nullptr);

  std::FILE* out = fdopen(ends[1], "w");
  std::fputs("the caller's own line\n", out);
  const std::error_code error = write_to(out, Canvas{});
  std::fclose(out);
  reader.join();
  close(ends[0]);
  sigaction(SIGALRM, &previous, nullptr);

  if (error) {
    EXPECT_EQ(error, std::error_code(EINTR, std::generic_category()));
  } else {
    EXPECT_TRUE(same_text(
        received, std::string(filled, 'f') + "the caller's own line\n" + written(Canvas{})));
  }
}

// fmemopen keeps the buffer's last byte for a NUL: a buffer exactly the
// image's size ends with a NUL where the final newline belongs, and nothing
// reports it (as the header warns); one byte more holds the whole image.
TEST(WriteImage, FmemopenNeedsOneByteMoreThanTheImage) {
  const std::string expected = written(varied());
  for (const std::size_t extra : {0u, 1u}) {
    std::vector<char> memory(expected.size() + extra, 'x');
    std::FILE* file = fmemopen(memory.data(), memory.size(), "w");
    ASSERT_NE(file, nullptr);
    const std::error_code error = write_to(file, varied());
    std::fclose(file);
    EXPECT_FALSE(error);
    const std::string got(memory.data(), expected.size());
    if (extra == 0) {
      EXPECT_EQ(got.back(), '\0');
      EXPECT_TRUE(
          same_text(got.substr(0, got.size() - 1), expected.substr(0, expected.size() - 1)));
    } else {
      EXPECT_TRUE(same_text(got, expected));
    }
  }
}

// The text buffer is filled a row at a time, and each line is stored as a
// 16-byte copy, up to 10 bytes past its text: a row may start only where
// the whole row and that overshoot still fit. At each size, rows of shorter
// lines bring the text to exactly 12 bytes a pixel short of the chunk's
// end, then comes a row of 12-byte lines whose last pixel, unlike its
// neighbours, is copied alone: its 16 bytes end 4 past the row, so the row
// fits only with the overshoot's room kept. The buffer ends at an
// inaccessible page, so an overrun is a crash.
class RowAtTheChunksEnd : public ::testing::TestWithParam<int> {};

// A colour whose line "r g b\n" is `length` bytes, 6 to 12.
Color color_of_length(int length) {
  const int values[] = {0, 5, 50, 150};  // 1, 1, 2 and 3 digits
  int digits = length - 3;
  int c[3];
  for (int k = 0; k < 3; ++k) {
    const int d = std::min(3, digits - (2 - k));
    c[k] = values[d];
    digits -= d;
  }
  return {c[0], c[1], c[2]};
}

TEST_P(RowAtTheChunksEnd, ARowNeverRunsPastTheBuffer) {
  const int factor = GetParam();
  const int size = reduced_size(factor);
  const testing::GuardedBuffer buffer(kWriteChunk);
  ASSERT_FALSE(buffer.bytes().empty());

  const std::size_t header =
      ("P3\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n").size();
  const std::size_t row = 12 * static_cast<std::size_t>(size);
  // The text before the row at the chunk's end, over the fewest rows whose
  // pixels' lines can be 6 to 12 bytes long: `base` bytes each, one more
  // for the first `longer`.
  const std::size_t before = kWriteChunk - row - header;
  const std::size_t rows = (before + row - 1) / row;
  const std::size_t pixels = rows * static_cast<std::size_t>(size);
  const std::size_t base = before / pixels, longer = before % pixels;
  ASSERT_GE(base, 6u);
  ASSERT_LE(base + (longer > 0), 12u);

  // The background's line, "124 194 169\n", is 12 bytes.
  Canvas canvas;
  const auto paint = [&](std::size_t i, int x, Color color) {
    const int r = static_cast<int>(i) * factor;
    for (int k = 0; k < factor; ++k)
      canvas.write_run(r + k, factor * x, factor * x + factor, color);
  };
  for (std::size_t n = 0; n < pixels; ++n) {
    const int length = static_cast<int>(base + (n < longer));
    paint(n / static_cast<std::size_t>(size), static_cast<int>(n % static_cast<std::size_t>(size)),
          color_of_length(length));
  }
  paint(rows, size - 1, Color{255, 255, 255});

  std::error_code error;
  const std::string text = testing::captured_output(
      [&](std::FILE* out) { error = write_image(out, canvas, buffer.bytes(), factor); });
  EXPECT_FALSE(error);
  ASSERT_EQ(text.size(), header + before + row * (static_cast<std::size_t>(size) - rows));
  EXPECT_EQ(text.substr(header + before + row - 12, 12), "255 255 255\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, RowAtTheChunksEnd, ::testing::Values(4, 3, 2, 1),
                         [](const auto& info) {
                           return "Size" + std::to_string(reduced_size(info.param));
                         });

}  // namespace
}  // namespace bloomtile
