// The floor: what any program that writes this image must do, and nothing
// more. It touches a 1200 x 1200 one-byte canvas in a large page, formats
// 90,000 pixel lines from a digit table and writes them through one reused
// 64 KiB buffer. compare_runs.py times bloomtile against it.
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "core/constants.hpp"
#include "core/page_buffer.hpp"
#include "output/decimal_text.hpp"

namespace {

bool write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(1, data, size);
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

char buffer[64 * 1024];

}  // namespace

int main() {
  using namespace bloomtile;
  PageBuffer canvas(std::size_t{kCanvasSize} * kCanvasSize);
  std::memset(canvas.data(), 1, canvas.size());  // every sample written once
  constexpr char kHeader[] = "P3\n300 300\n255\n";
  std::size_t used = sizeof kHeader - 1;
  std::memcpy(buffer, kHeader, used);
  const unsigned char ground[3] = {123, 193, 168};
  for (int i = 0; i < kOutputSize; ++i) {
    for (int x = 0; x < kOutputSize; ++x) {
      // One sample of each block read back, so that no line is the same
      // text as the one before for the compiler.
      const unsigned char v = canvas.data()[std::size_t{4} * i * kCanvasSize + 4 * x];
      for (int k = 0; k < 3; ++k) {
        const DecimalText& d = kDecimalTexts[static_cast<unsigned char>(ground[k] + v)];
        std::memcpy(buffer + used, d.text.data(), 4);
        used += d.size + 1;
      }
      buffer[used - 1] = '\n';
      if (used > sizeof buffer - 16) {
        if (!write_all(buffer, used)) return 2;
        used = 0;
      }
    }
  }
  return write_all(buffer, used) ? 0 : 2;
}
