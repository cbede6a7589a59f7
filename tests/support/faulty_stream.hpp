#pragma once

#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace bloomtile::testing {

// How the sink behind a FaultyStream misbehaves. Calls of its write
// function are counted from 1.
struct Faults {
  std::size_t fail_at = std::numeric_limits<std::size_t>::max();  // then EIO for good
  // One chosen write: it fails with `fail_errno` and takes nothing, or with
  // `fail_errno` 0, takes only half of what it is given.
  int fail_call = 0;  // 0 for none
  int fail_errno = 0;
  bool fail_returns_minus_one = false;  // what fopencookie(3) forbids, and careless code does
  bool fail_for_good = false;           // every write from `fail_call` on fails
};

// How the stream buffers, as setvbuf sets it. kDefault leaves glibc's own
// choice (4 or 8 KiB); kFull holds `buffer_size` bytes in a buffer the
// stream owns.
enum class Buffering { kUnbuffered, kLine, kDefault, kFull };

// A stdio stream (glibc's fopencookie) over an in-memory sink with the given
// faults. A write that would pass byte `fail_at` takes the bytes before it;
// every later write fails with EIO.
class FaultyStream {
 public:
  explicit FaultyStream(Faults faults, Buffering buffering = Buffering::kUnbuffered,
                        std::size_t buffer_size = 0);
  ~FaultyStream();
  FaultyStream(const FaultyStream&) = delete;
  FaultyStream& operator=(const FaultyStream&) = delete;

  std::FILE* file() const { return file_; }
  void close();
  const std::string& received() const { return received_; }
  int calls() const { return calls_; }

 private:
  static ssize_t write(void* cookie, const char* data, std::size_t size);

  Faults faults_;
  std::vector<char> buffer_;
  std::FILE* file_ = nullptr;
  std::string received_;
  int calls_ = 0;
};

}  // namespace bloomtile::testing
