#pragma once

#include <bloomtile/bloomtile.hpp>

namespace bloomtile {

// The calling thread's own renderer, which render() and run() draw with:
// made at the thread's first call, destroyed as the thread ends.
Renderer& thread_renderer() noexcept;

}  // namespace bloomtile
