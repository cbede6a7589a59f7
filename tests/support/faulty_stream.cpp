#include "support/faulty_stream.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace bloomtile::testing {

FaultyStream::FaultyStream(Faults faults, std::size_t buffer_size) : faults_(faults) {
  cookie_io_functions_t functions{};
  functions.write = &FaultyStream::write;
  file_ = fopencookie(this, "w", functions);
  if (file_ == nullptr) throw std::runtime_error("fopencookie failed");
  if (buffer_size == 0) {
    std::setvbuf(file_, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(file_, nullptr, _IOFBF, buffer_size);
  }
}

FaultyStream::~FaultyStream() { close(); }

void FaultyStream::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// A failed write takes nothing and returns 0 with errno set, which stdio
// reports as a short count with its error flag set. (glibc would add a -1,
// as the manual page has it, to its count as SIZE_MAX bytes written.)
ssize_t FaultyStream::write(void* cookie, const char* data, std::size_t size) {
  auto& self = *static_cast<FaultyStream*>(cookie);
  ++self.calls_;
  if (self.faults_.interrupt_every > 0 && self.calls_ % self.faults_.interrupt_every == 0) {
    errno = EINTR;
    return 0;
  }
  std::size_t take = size;
  if (self.faults_.short_count > 0) take = std::min(take, self.faults_.short_count);
  const std::size_t room =
      self.faults_.fail_at - std::min(self.faults_.fail_at, self.received_.size());
  if (room == 0) {
    errno = EIO;
    return 0;
  }
  take = std::min(take, room);
  self.received_.append(data, take);
  return static_cast<ssize_t>(take);
}

}  // namespace bloomtile::testing
