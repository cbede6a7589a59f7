#include "support/faulty_stream.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace bloomtile::testing {

FaultyStream::FaultyStream(Faults faults, Buffering buffering, std::size_t buffer_size)
    : faults_(faults) {
  cookie_io_functions_t functions{};
  functions.write = &FaultyStream::write;
  file_ = fopencookie(this, "w", functions);
  if (file_ == nullptr) throw std::runtime_error("fopencookie failed");
  switch (buffering) {
    case Buffering::kUnbuffered:
      std::setvbuf(file_, nullptr, _IONBF, 0);
      break;
    case Buffering::kLine:
      std::setvbuf(file_, nullptr, _IOLBF, 0);
      break;
    case Buffering::kDefault:
      break;
    case Buffering::kFull:
      // glibc ignores the size unless it is given the buffer too.
      buffer_.resize(buffer_size);
      std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
      break;
  }
}

FaultyStream::~FaultyStream() { close(); }

void FaultyStream::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// A failed write takes nothing and returns 0 with errno set, which stdio
// reports as a short count with its error flag set; or -1, if so asked.
ssize_t FaultyStream::write(void* cookie, const char* data, std::size_t size) {
  auto& self = *static_cast<FaultyStream*>(cookie);
  ++self.calls_;
  const ssize_t failed = self.faults_.fail_returns_minus_one ? -1 : 0;
  const Faults& f = self.faults_;
  const bool failing = f.fail_call > 0 &&
                       (f.fail_for_good ? self.calls_ >= f.fail_call : self.calls_ == f.fail_call);
  if (failing) {
    if (self.faults_.fail_errno != 0) {
      errno = self.faults_.fail_errno;
      return failed;
    }
    size = std::max<std::size_t>(1, size / 2);
  }
  const std::size_t room =
      self.faults_.fail_at - std::min(self.faults_.fail_at, self.received_.size());
  if (room == 0) {
    errno = EIO;
    return failed;
  }
  const std::size_t take = std::min(size, room);
  self.received_.append(data, take);
  return static_cast<ssize_t>(take);
}

}  // namespace bloomtile::testing
