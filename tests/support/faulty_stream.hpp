#pragma once

#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>

namespace bloomtile::testing {

// How the sink behind a FaultyStream misbehaves.
struct Faults {
  std::size_t short_count = 0;  // the most bytes one write takes; 0 for no limit
  int interrupt_every = 0;      // every n-th write takes nothing and fails with EINTR
  std::size_t fail_at = std::numeric_limits<std::size_t>::max();  // then EIO for good
};

// A stdio stream (glibc's fopencookie) over an in-memory sink with the given
// faults, unbuffered unless given a buffer size. A write that would pass
// byte `fail_at` takes the bytes before it; every later write fails with EIO.
class FaultyStream {
 public:
  explicit FaultyStream(Faults faults, std::size_t buffer_size = 0);
  ~FaultyStream();
  FaultyStream(const FaultyStream&) = delete;
  FaultyStream& operator=(const FaultyStream&) = delete;

  std::FILE* file() const { return file_; }
  void close();
  const std::string& received() const { return received_; }

 private:
  static ssize_t write(void* cookie, const char* data, std::size_t size);

  Faults faults_;
  std::FILE* file_ = nullptr;
  std::string received_;
  int calls_ = 0;
};

}  // namespace bloomtile::testing
