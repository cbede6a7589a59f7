#include "output/stream_sink.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace bloomtile {
namespace {

// The reason of the call that just failed; EIO for one that gave none.
std::error_code last_error() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

}  // namespace

#if defined(__linux__)

BlockedWriteSignals::BlockedWriteSignals() {
  const int saved = errno;
  sigset_t write_signals;
  sigemptyset(&write_signals);
  sigaddset(&write_signals, SIGPIPE);
  sigaddset(&write_signals, SIGXFSZ);
  sigemptyset(&raised_);
  pthread_sigmask(SIG_BLOCK, &write_signals, &previous_mask_);
  sigpending(&pending_before_);
  errno = saved;
}

void BlockedWriteSignals::failed_with(int error) {
  if (error == EPIPE) sigaddset(&raised_, SIGPIPE);
  if (error == EFBIG) sigaddset(&raised_, SIGXFSZ);
}

BlockedWriteSignals::~BlockedWriteSignals() {
  const int saved = errno;
  sigset_t pending_now;
  sigpending(&pending_now);
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    // (An EFBIG past the file system's own limit raises nothing: then
    // nothing of this signal is pending, or only another's, which stays.)
    if (sigismember(&raised_, signal) != 1 || sigismember(&pending_now, signal) != 1 ||
        sigismember(&pending_before_, signal) == 1) {
      continue;
    }
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    const timespec no_wait{};
    while (sigtimedwait(&one, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  errno = saved;
}

#else

// No such signals to block here (the browser, for one).
BlockedWriteSignals::BlockedWriteSignals() = default;
BlockedWriteSignals::~BlockedWriteSignals() = default;
void BlockedWriteSignals::failed_with(int) {}

#endif

StreamSink::StreamSink(std::FILE* out) : out_(out), fd_(fileno(out)) {
  // Bytes already lost through this stream would pass unnoticed.
  if (std::ferror(out_)) {
    error_ = {EIO, std::generic_category()};
    return;
  }
  if (fd_ < 0) return;
  // The caller's own bytes go first. If a signal interrupts this flush,
  // glibc has dropped the part it could not write, which cannot be told or
  // resumed from here: that is a failure too.
  errno = 0;
  if (std::fflush(out_) != 0) fail();
}

void StreamSink::fail() {
  error_ = last_error();
  blocked_.failed_with(error_.value());
}

void StreamSink::write(const char* data, std::size_t size) {
  if (error_ || size == 0) return;
  if (fd_ >= 0) {
    write_to_descriptor(data, size);
    return;
  }
  // glibc's fwrite may count every byte as written while its error flag
  // says otherwise (a cookie's write that returned -1): both are checked.
  errno = 0;
  const std::size_t done = std::fwrite(data, 1, size, out_);
  if (done != size || std::ferror(out_)) fail();
}

void StreamSink::write_to_descriptor(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd_, data, size);
    if (done > 0) {
      data += done;
      size -= static_cast<std::size_t>(done);
    } else if (done == 0) {
      // Nothing taken and no reason given: no progress to wait for.
      error_ = {EIO, std::generic_category()};
      return;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking descriptor that is full: the reader is only slower.
      pollfd writable{fd_, POLLOUT, 0};
      while (poll(&writable, 1, -1) < 0) {
        if (errno != EINTR) {
          fail();
          return;
        }
      }
    } else if (errno != EINTR) {
      fail();
      return;
    }
  }
}

std::error_code StreamSink::finish() {
  if (error_ || fd_ >= 0) return error_;
  errno = 0;
  if (std::fflush(out_) != 0 || std::ferror(out_)) fail();
  return error_;
}

}  // namespace bloomtile
