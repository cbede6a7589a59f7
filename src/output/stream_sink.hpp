#pragma once

#include <cstddef>
#include <cstdio>
#include <system_error>

#if defined(__linux__)
#include <signal.h>
#endif

namespace bloomtile {

// On Linux, while it lives, the calling thread blocks SIGPIPE and SIGXFSZ,
// so that a write into a closed pipe or past a file-size limit fails with
// EPIPE or EFBIG instead of ending the process, whatever the process's
// dispositions. A write that failed so is reported with failed_with(), and
// at the end the one signal it raised is consumed, unless that signal was
// already pending when the guard began (then one pending signal stands for
// both, and it stays the caller's). Any other SIGPIPE or SIGXFSZ, such as
// one another process sent meanwhile, stays pending and is delivered as the
// thread's signal mask is restored. The kernel raises a failed write's
// signal for the writing thread alone, and a wait for a signal takes the
// thread's own before the process's, so the one consumed is the write's
// even when another arrived too. errno is left as it was. Elsewhere (the
// browser, for one) it does nothing.
class BlockedWriteSignals {
 public:
  BlockedWriteSignals();
  ~BlockedWriteSignals();
  BlockedWriteSignals(const BlockedWriteSignals&) = delete;
  BlockedWriteSignals& operator=(const BlockedWriteSignals&) = delete;

  // A write in this thread failed with `error`: for EPIPE a SIGPIPE was
  // raised, for EFBIG a SIGXFSZ (past a file-size limit).
  void failed_with(int error);

 private:
#if defined(__linux__)
  sigset_t pending_before_;
  sigset_t previous_mask_;
  sigset_t raised_;
#endif
};

// Passes bytes on to a caller's stream, keeping the first failure. For as
// long as it lives, SIGPIPE and SIGXFSZ are blocked (BlockedWriteSignals).
//
// A stream whose error flag is already set is refused (EIO): bytes may
// already have been lost through it. A stream with a file descriptor: its
// own buffer (the caller's bytes) is flushed first, then the bytes go to
// the descriptor with write(2); writes that a signal interrupts are resumed,
// short writes continued, and a non-blocking descriptor that is full is
// waited for with poll(2). Any other stream: through stdio, where a failed
// write cannot be resumed exactly, because glibc drops what it failed to
// pass on; so every failure, an interruption included, is the error. Once
// an error is kept, nothing more is written.
class StreamSink {
 public:
  explicit StreamSink(std::FILE* out);

  void write(const char* data, std::size_t size);
  // The first failure, or none once every byte was accepted (and, through
  // stdio, flushed).
  std::error_code finish();

 private:
  void write_to_descriptor(const char* data, std::size_t size);
  // Keeps the failure of the call that just failed.
  void fail();

  // First, so that the signals are blocked before the caller's bytes are
  // flushed and unblocked only after the last write.
  BlockedWriteSignals blocked_;
  std::FILE* out_;
  int fd_;
  std::error_code error_;
};

}  // namespace bloomtile
