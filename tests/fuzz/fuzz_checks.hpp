#pragma once

// What the fuzz targets check of the library's outputs, through its public
// header only: the PNG encoder's internals may change (its colour type, its
// filter), and these checks hold for any encoder that keeps its promises.

#include <bloomtile/bloomtile.hpp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace bloomtile::fuzz {

// Reports what went wrong and aborts, which libFuzzer records as a crash
// with the input that caused it.
[[noreturn]] void fault(const std::string& what);

// The plain PPM text of `image` as the library documents it, written here
// independently of its writer.
std::string expected_ppm(const Image& image);

// Everything `write` wrote to an open_memstream stream, and what it returned.
struct Written {
  std::string bytes;
  std::error_code error;
};
template <typename Write>
Written written(Write write);

// Why `png` is not a faithful PNG file of `image`, or "" when it is: the
// signature, every chunk's length and CRC, IHDR first with the image's size
// and a colour type and depth PNG allows for RGB data (8-bit RGB, or a
// palette of 1, 2, 4 or 8 bits with its PLTE before the IDATs), IEND last,
// and stb_image's decoding equal to the pixels. An indexed file must also
// use the smallest depth that holds the image's colours, its palette those
// colours in order of first appearance, row-major.
std::string png_fault(const std::vector<std::uint8_t>& png, const Image& image);

// The first difference between two images' sizes or pixels, or "".
std::string image_difference(const Image& actual, const Image& expected);

// --- implementation of the template ---
Written finish_written(std::FILE* out, char*& data, std::size_t& size, std::error_code error);
std::FILE* open_written(char*& data, std::size_t& size);

template <typename Write>
Written written(Write write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_written(data, size);
  std::error_code error;
  try {
    error = write(out);
  } catch (...) {
    finish_written(out, data, size, {});
    throw;
  }
  return finish_written(out, data, size, error);
}

}  // namespace bloomtile::fuzz
