#pragma once

#include <cstddef>
#include <cstdio>
#include <system_error>

#if defined(__linux__)
#include <signal.h>
#endif

namespace bloomtile {

// While it lives, the calling thread blocks SIGPIPE and SIGXFSZ, so that a
// write into a closed pipe or past a file-size limit fails with EPIPE or
// EFBIG instead of ending the process, whatever the process's dispositions.
// At the end it consumes the ones that became pending meanwhile (raised by
// these writes; one the caller already had pending stays pending) and
// restores the thread's signal mask. errno is left as it was.
class BlockedWriteSignals {
 public:
  BlockedWriteSignals();
  ~BlockedWriteSignals();
  BlockedWriteSignals(const BlockedWriteSignals&) = delete;
  BlockedWriteSignals& operator=(const BlockedWriteSignals&) = delete;

 private:
#if defined(__linux__)
  sigset_t pending_before_;
  sigset_t previous_mask_;
#endif
};

// Passes bytes on to a caller's stream, keeping the first failure. For as
// long as it lives, SIGPIPE and SIGXFSZ are blocked (BlockedWriteSignals).
//
// A stream with a file descriptor: its own buffer (the caller's bytes) is
// flushed first, then the bytes go to the descriptor with write(2); writes
// that a signal interrupts are resumed and short writes continued. Any
// other stream: through stdio, where a failed write cannot be resumed
// exactly, because glibc drops what it failed to pass on; so every
// failure, an interruption included, and a stream already in error, is the
// error. Once an error is kept, nothing more is written.
class StreamSink {
 public:
  explicit StreamSink(std::FILE* out);

  void write(const char* data, std::size_t size);
  // The first failure, or none once every byte was accepted (and, through
  // stdio, flushed).
  std::error_code finish();

 private:
  void write_to_descriptor(const char* data, std::size_t size);

  // First, so that the signals are blocked before the caller's bytes are
  // flushed and unblocked only after the last write.
  BlockedWriteSignals blocked_;
  std::FILE* out_;
  int fd_;
  std::error_code error_;
};

}  // namespace bloomtile
