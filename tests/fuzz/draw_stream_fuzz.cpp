// A whole stream of draws to the image: the input is read as 100 draws, and
// the image they make is drawn, written and encoded at 300 and 400 pixels.
// Checked: a stream with a draw outside [0, 1) is refused with
// std::invalid_argument naming the first such draw, and nothing is written;
// otherwise every draw is taken exactly once per image, the fused writer of
// run() writes the text that write_ppm() writes of render()'s image, that
// text is the documented PPM of the pixels, and the PNG decodes to them.
//
// The input: eight bytes a draw, little-endian, 800 in all; a shorter input
// is repeated to 800 bytes, so that every draw varies whatever its length
// (the empty input is 100 zeros), and bytes past 800 are not read. A word u is the draw
// (u >> 11) * 2^-53, the conversion seeded_source() makes of its words, so
// that every value it can give is reachable and a file of its words replays
// a seed. When the low 11 bits are all ones the word names a value that
// conversion never gives instead: one of the table below, or u's own bits
// as a double (NaN, infinities, negatives, 1 and above, subnormals, and
// the fine values below 0.5 that are not multiples of 2^-53).
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_checks.hpp"

namespace bloomtile::fuzz {
namespace {

constexpr std::size_t kWordBytes = 8;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// 15 values at and beside the edges of [0, 1); the 16th choice is u's bits.
// clang-format off
constexpr double kEdgeValues[15] = {
    kNaN, -kNaN, kInf, -kInf, 1.0, 0x1.0000000000001p+0,  // refused
    -0.0,                                                 // accepted: it compares equal to 0
    -0x1p-1074, -1.0, 2.0,                                // refused
    0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp-1, 0x1p-60,  // accepted
    std::numeric_limits<double>::max()};                  // refused
// clang-format on

double draw_from_word(std::uint64_t u) {
  if ((u & 0x7ff) != 0x7ff) return static_cast<double>(u >> 11) * 0x1p-53;
  const std::uint64_t choice = (u >> 11) & 0xf;
  if (choice < 15) return kEdgeValues[choice];
  double value;
  std::memcpy(&value, &u, sizeof value);
  return value;
}

struct Stream {
  double draws[kDrawCount];
  int refused = 0;  // the first draw (1-100) outside [0, 1), or 0
};

Stream stream_from(const std::uint8_t* data, std::size_t size) {
  Stream stream{};
  for (int i = 0; i < kDrawCount; ++i) {
    std::uint64_t u = 0;
    for (std::size_t b = 0; b < kWordBytes; ++b) {
      const std::size_t at = static_cast<std::size_t>(i) * kWordBytes + b;
      if (size > 0) u |= std::uint64_t{data[at % size]} << (8 * b);
    }
    stream.draws[i] = draw_from_word(u);
    const bool accepted = stream.draws[i] >= 0.0 && stream.draws[i] < 1.0;
    if (!accepted && stream.refused == 0) stream.refused = i + 1;
  }
  return stream;
}

// A source over the stream that counts its calls (past the 100th it starts
// again, so that an extra call is counted, not read out of bounds).
struct Replay {
  const Stream& stream;
  int calls = 0;
  RandomSource source() {
    return [this] { return stream.draws[calls++ % kDrawCount]; };
  }
};

void expect_refusal(const Stream& stream, const std::string& what, auto&& call) {
  const std::string named = "draw " + std::to_string(stream.refused) + " of 100 is ";
  try {
    call();
  } catch (const std::invalid_argument& e) {
    const std::string message = e.what();
    if (message.rfind(named, 0) != 0 ||
        message.find(", not in [0, 1)") == std::string::npos) {
      fault(what + " refused draw " + std::to_string(stream.refused) + " as \"" + message + "\"");
    }
    return;
  }
  fault(what + " accepted a stream whose draw " + std::to_string(stream.refused) +
        " lies outside [0, 1)");
}

void check_refused(const Stream& stream) {
  Replay replay{stream};
  for (int size : {300, 400}) {
    expect_refusal(stream, "render at " + std::to_string(size), [&] {
      replay.calls = 0;
      (void)render(replay.source(), size);
    });
  }
  // What a refused run() wrote before its refusal: nothing, it promises.
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_written(data, size);
  expect_refusal(stream, "run", [&] {
    replay.calls = 0;
    (void)run(out, replay.source());
  });
  const Written left = finish_written(out, data, size, {});
  if (!left.bytes.empty()) {
    fault("a refused run wrote " + std::to_string(left.bytes.size()) + " bytes");
  }
}

Image rendered(Replay& replay, int size) {
  replay.calls = 0;
  Image image = render(replay.source(), size);
  if (replay.calls != kDrawCount) {
    fault("render at " + std::to_string(size) + " took " + std::to_string(replay.calls) + " draws");
  }
  if (image.width != size || image.height != size ||
      image.pixels.size() !=
          std::size_t{3} * static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    fault("render at " + std::to_string(size) + " made " + std::to_string(image.width) + " x " +
          std::to_string(image.height) + " with " + std::to_string(image.pixels.size()) + " bytes");
  }
  return image;
}

void check_text(const Written& text, const std::string& expected, const std::string& what) {
  if (text.error) fault(what + " failed: " + text.error.message());
  if (text.bytes == expected) return;
  std::size_t at = 0;
  while (at < text.bytes.size() && at < expected.size() && text.bytes[at] == expected[at]) ++at;
  fault(what + " differs from the pixels' PPM at byte " + std::to_string(at) + " of " +
        std::to_string(expected.size()) + " (written " + std::to_string(text.bytes.size()) + ")");
}

void check_image(Replay& replay, int size) {
  const Image image = rendered(replay, size);
  const std::string ppm = expected_ppm(image);
  const std::string at_size = " at " + std::to_string(size);
  check_text(written([&](std::FILE* out) { return write_ppm(out, image); }), ppm,
             "write_ppm" + at_size);
  if (size == kDefaultSize) {
    // run() draws and writes in one pass, without render()'s image.
    replay.calls = 0;
    const Written text = written([&](std::FILE* out) { return run(out, replay.source()); });
    if (replay.calls != kDrawCount) fault("run took " + std::to_string(replay.calls) + " draws");
    check_text(text, ppm, "run");
  }
  if (std::string why = png_fault(encode_png(image), image); !why.empty()) {
    fault("encode_png" + at_size + ": " + why);
  }
}

}  // namespace
}  // namespace bloomtile::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bloomtile::fuzz;
  const Stream stream = stream_from(data, size);
  if (stream.refused != 0) {
    check_refused(stream);
    return 0;
  }
  Replay replay{stream};
  check_image(replay, 300);
  check_image(replay, 400);
  return 0;
}
