#pragma once

#include <cstddef>
#include <functional>

namespace bloomtile::testing {

// The bytes of address space this process has mapped; 0 where
// /proc/self/statm cannot be read.
std::size_t mapped_bytes();

// Runs `body` in a child process, for what must not touch the test's own
// process (a resource limit, a signal's fate), and returns its exit status:
// body's result, or 128 + the signal that ended it.
int status_of_child(const std::function<int()>& body);

// Why this build or run cannot hold an address-space limit, for the test's
// skip message, or null where it can: the sanitizers reserve more address
// space than any such limit, and qemu-user keeps such a limit from the host
// (where it would limit the emulator too), so that it takes no effect.
const char* address_limits_unusable();

}  // namespace bloomtile::testing
