#pragma once

// bloomtile: a seamless floral tile, 300 x 300 pixels, or 400, 600 or 1200
// pixels a side: every size is drawn on the same 1200 x 1200 canvas and
// reduced from it, so each tiles without a seam and is the same picture.
//
// The pattern is a pure function of 100 uniform draws: 36 shake the lattice
// of the large flowers, 32 place the small ones, and 32 turn the flowers.
// Give the same draws and you get the same image, byte for byte, on every
// platform and compiler.
//
// The library's manners:
// - Threads: render(), run(), write_ppm(), encode_png(), write_png(),
//   encode_svg() and write_svg() may be called from many threads at once,
//   each call with its own stream and its own source. None keeps anything
//   of one call for the next but memory: render() and run() keep their
//   canvas per thread (see Renderer).
// - The source: called only during the render(), run() or SVG it is given to,
//   from the calling thread, and never kept afterwards.
// - Nothing is printed, and the process is never ended: every failure is
//   returned or thrown to the caller, as each function says.
// - Signals: no signal disposition is changed. On Linux, while run(),
//   write_ppm(), write_png() and write_svg() write, the calling thread
//   blocks SIGPIPE and SIGXFSZ, so that a closed pipe or a file-size limit
//   comes back as EPIPE or EFBIG instead of ending the process. Then the
//   signal that the call's own failed write raised is consumed, unless the
//   same signal was already pending when the call began (it stays pending:
//   one signal stands for both); any other, such as a SIGPIPE that another
//   process sends during the call, stays pending and reaches the caller's
//   handler once the thread's signal mask is restored, as the call returns.
//   On other systems (and in the browser build) no signal is blocked: a
//   caller that writes to a pipe, a socket or under a file-size limit
//   ignores or blocks SIGPIPE and SIGXFSZ itself, or a closed reader ends
//   the process.

#include <bloomtile/version.hpp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bloomtile {

// The number of draws one image takes from its source.
inline constexpr int kDrawCount = 100;

// The sizes an image can have, in pixels a side: the 1200 x 1200 canvas
// reduced by 4, 3, 2 and 1 samples per pixel along each axis. Pixel (i, x)
// of size 1200 / k is the mean, truncated component by component, of the
// k x k samples of rows ki..ki+k-1 and columns kx..kx+k-1.
inline constexpr int kSizes[] = {300, 400, 600, 1200};
inline constexpr int kDefaultSize = 300;

// Each call returns one draw: a finite double in [0, 1). A run calls it
// exactly kDrawCount times, before anything is written.
using RandomSource = std::function<double()>;

// A source that gives the same draws for the same seed, everywhere and in
// every release, so that render(seeded_source(s)) is the same image for the
// same s. The generator is SplitMix64 on a 64-bit state that starts as
// `seed`; each draw advances it and converts one output to [0, 1):
//
//   state += 0x9e3779b97f4a7c15          (all arithmetic modulo 2^64)
//   z = state
//   z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9
//   z = (z ^ (z >> 27)) * 0x94d049bb133111eb
//   z = z ^ (z >> 31)
//   draw = (z >> 11) * 2^-53             (exact; at most 1 - 2^-53)
//
// Making the source allocates no memory.
RandomSource seeded_source(std::uint64_t seed);

// The picture in memory: width x height pixels, row-major from the top-left,
// three bytes (red, green, blue) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The exit statuses of the bloomtile program, for programs that follow it:
// 0 once the whole image is written, 1 for running out of memory or another
// failure, 2 when the image could not be written (whatever the write's
// reason, ENOMEM included).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitWriteFailed = 2;

// bloomtile's own reasons for a failed run(), in run_category(). Every other
// error the library returns is a failed write's errno value, in
// std::generic_category(). RunError::kNoCanvas compares equal to the
// condition std::errc::not_enough_memory, as a write that failed with
// ENOMEM does too: compare with RunError::kNoCanvas to tell them apart.
enum class RunError {
  kNoCanvas = 1,  // no memory for the canvas: nothing was drawn or written
};
const std::error_category& run_category() noexcept;
std::error_code make_error_code(RunError error) noexcept;

// Draws the pattern from the draws of `next_uniform`.
//
// Throws std::invalid_argument when `next_uniform` is empty, or when a draw
// is not a finite value in [0, 1); the message names the draw (1-100) and
// its value, e.g. "draw 2 of 100 is inf, not in [0, 1)". An exception
// thrown by `next_uniform` passes through unchanged. May throw
// std::bad_alloc.
Image render(const RandomSource& next_uniform);

// The same picture at `size` pixels a side, one of kSizes; render(source,
// 300) is render(source). Throws std::invalid_argument for another size,
// before any draw is taken: "size 500 is not one of 300, 400, 600, 1200".
// Otherwise as render(source).
Image render(const RandomSource& next_uniform, int size);

// One colour: red, green and blue, 0-255 each.
// (The comparisons are written out, not defaulted, so that the header
// stays C++17.)
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb& x, const Rgb& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b;
  }
  friend bool operator!=(const Rgb& x, const Rgb& y) { return !(x == y); }
};

// The colours of the five roles a tile's shapes are painted in, in role
// order: the ground; the ink of the petals' rims and the discs' rings; the
// large flowers' petals; their discs; the small flowers' petals. Any values
// 0-255 will do, repeated ones too. Under every palette the tile is the same
// arrangement, and the same samples take the same role; only the colours
// differ (so a pixel's components are means of the palette's, and with the
// default palette none exceeds 237, which is not true of others).
struct Palette {
  Rgb ground, ink, large_petal, large_disc, small_petal;
  friend bool operator==(const Palette& x, const Palette& y) {
    return x.ground == y.ground && x.ink == y.ink && x.large_petal == y.large_petal &&
           x.large_disc == y.large_disc && x.small_petal == y.small_petal;
  }
  friend bool operator!=(const Palette& x, const Palette& y) { return !(x == y); }
};

// The tile's own colours: ground 7cc2a9, ink 000000, large petal e9b9b9,
// large disc dddaa7, small petal eaeced. render(source, size) uses them.
Palette default_palette();
// Colours for dark pages: 17252b-040708-c98f9a-dcc36f-9fb4c2. Each petal
// colour and the disc colour have a WCAG 2 contrast ratio of at least 5.9:1
// against the ground, and the ink at least 7.5:1 against both petal
// colours.
Palette dark_palette();

// A palette from its text, the same in the library, the browser module
// and on command lines: "default", "dark", or the five colours in role
// order, each six hex digits, joined by '-' (such as
// "0d1117-000000-e9b9b9-dddaa7-eaeced"). Letters may be of either case.
// Throws std::invalid_argument for any other text, with a one-line reason.
Palette parse_palette(std::string_view text);
// The one plain text of a palette: "default" or "dark" for those two, else
// the five colours in lower case. parse_palette(palette_text(p)) == p.
std::string palette_text(const Palette& palette);

// render(source, size) in `palette`. Refusals as render(source, size).
Image render(const RandomSource& next_uniform, int size, const Palette& palette);

// The tile as an SVG image, from the same shapes that render() fills: the
// same bytes on every platform and compiler, for the same draws, size and
// palette. Its view box is the drawing's 1200 x 1200 canvas; `width` and
// `height` are `size` (one of kSizes). Each fill of the raster is one
// path in one colour, written as "#rrggbb": a petal is one cubic Bezier
// segment from its four control points, closed by its chord; the centre
// pentagon and the discs are polygons. A flower that crosses an edge of the
// tile is repeated a tile's width or height away by <use> (with both href
// and xlink:href, for older readers), and all is clipped to the view box,
// so that the image tiles without a seam. Coordinates have at most two
// decimals (rounded to the nearest hundredth, halves away from zero). The
// whole is moved by half a sample left and half a sample down
// (translate(-.5 .5)), so that a reader's pixel centres sample the shapes
// where the raster's cells do: render() samples row r at y = r and cell c
// of a row about x = c + 1, which a reader paints at the middle of a pixel,
// (c + 0.5, r + 0.5). Drawn by a reader, the SVG then differs from
// render()'s image by about half as much as unmoved. No CSS, no filters, no
// text; the file ends with a newline.
//
// Refuses a size and draws as render() does. May throw std::bad_alloc.
std::string encode_svg(const RandomSource& next_uniform, int size = kDefaultSize,
                       const Palette& palette = default_palette());

// encode_svg(), then its bytes written to `out` as write_ppm() writes its
// text, with the same promises and the same errors; a null `out` and what
// encode_svg() refuses are refused before anything is written.
[[nodiscard]] std::error_code write_svg(std::FILE* out, const RandomSource& next_uniform, int size,
                                        const Palette& palette);

// How run() and write_ppm() write to `out`, and what they promise:
// - A stream whose error flag is already set (ferror) is refused with EIO,
//   and nothing is written: bytes may have been lost through it before.
// - A stream with a file descriptor (a file, a pipe, a terminal, stdout):
//   whatever the caller left in the stream's buffer is flushed first, so it
//   comes before the image; then the image goes to the descriptor directly.
//   A write that a signal interrupts is resumed where it stopped, a short
//   write is continued, and a descriptor in non-blocking mode (O_NONBLOCK)
//   is waited for with poll(2) while it is full, so every byte arrives
//   once. If flushing the caller's own bytes fails, even by a signal, that
//   is the error returned and nothing of the image is written.
// - Any other stream (fopencookie, fmemopen, open_memstream): the image
//   goes through stdio. Such a write cannot be resumed exactly once it has
//   failed, so any failure of it, an interrupted one included, is returned
//   as the error. (A cookie write function that returns -1, which
//   fopencookie(3) forbids, throws glibc's own count off: it then reads past
//   the data it was given for as long as the cookie takes bytes, before any
//   caller can notice.)
//   An fmemopen buffer must be at least one byte longer than the text:
//   glibc keeps the buffer's last byte for a terminating NUL, and in a
//   buffer exactly the text's size that NUL replaces the final newline
//   without any error being reported. 1,080,016 bytes (15 for the header,
//   at most 12 a pixel, and the NUL) hold any 300 x 300 image.
// The returned error code is empty only when every byte of the image was
// accepted by the stream (and, for stdio, flushed); otherwise it is the
// reason, an errno value in std::generic_category(), with exactly the bytes
// before the failure written for a stream with a file descriptor.

// The text of an image as plain PPM ("P3"): the header
// "P3\n<width> <height>\n255\n", then one line "r g b\n" per pixel in
// row-major order, in plain decimal. Nothing follows the last newline.
//
// Refuses a null `out`, and an image whose pixels are not exactly
// 3 x width x height bytes or whose width or height is below 1, with
// std::invalid_argument before anything is written. May throw
// std::bad_alloc (for its 64 KiB of text buffer).
[[nodiscard]] std::error_code write_ppm(std::FILE* out, const Image& image);

// The image as a PNG file, as small as its pixels allow: indices into a
// palette of its colours (in order of first appearance, row by row) at the
// fewest bits, 1, 2, 4 or 8, wherever it has 256 colours or fewer, 8-bit
// RGB otherwise; no interlacing, only the IHDR, PLTE (for a palette), IDAT
// and IEND chunks (no time stamp, no text), filtered and compressed with
// settings fixed for each depth, so that the same Image gives the same
// bytes on every platform this library builds for. The bytes are tied to
// the version of the deflate built in (stb_image_write's, as Debian ships
// it): a newer one may compress differently and give other bytes of the
// same pixels.
//
// Refuses the images write_ppm() refuses, and an image whose rows, each a byte
// more than its pixels take (3 bytes each for RGB, their bits for a
// palette, rounded up to a byte), come to 2^30 bytes or more, with
// std::invalid_argument. Throws
// std::bad_alloc when memory runs out, having freed what it had taken.
std::vector<std::uint8_t> encode_png(const Image& image);

// encode_png(), then its bytes written to `out` as write_ppm() writes its
// text, with the same promises and the same errors: a null `out` and every
// image encode_png() refuses are refused before anything is written.
[[nodiscard]] std::error_code write_png(std::FILE* out, const Image& image);

// render(), then the image written to `out` as write_ppm() writes it.
//
// Refuses a null `out` with std::invalid_argument, and every draw that
// render() refuses, before anything is written. Returns RunError::kNoCanvas,
// without drawing, when the canvas cannot be had; may throw std::bad_alloc
// when memory runs out while drawing. Any other error is the write's.
[[nodiscard]] std::error_code run(std::FILE* out, const RandomSource& next_uniform);

// The memory of render() and run(), kept from one tile to the next: the way
// for a thread that makes many tiles, such as one of a server's pool. Each
// tile is drawn on one canvas of about 1.4 MiB, with the writer's 64 KiB
// beside it, mapped from the system (a 2 MiB page where Linux offers one).
// A renderer maps it at its first tile and keeps it until it is destroyed,
// so that later tiles map, unmap and fault in nothing: the canvas is only
// cleared back to the ground between tiles. Nothing else of a tile reaches
// the next: every call gives what the free function gives for the same
// arguments, byte for byte.
//
// One renderer serves one call at a time: keep one per thread, as with a
// stream. (A source may call render() or another renderer meanwhile; it
// must not destroy or move this one.) Not copyable; a moved-from renderer
// has no memory, and takes new memory at its next call.
//
// render() and run() themselves draw with a renderer of the calling
// thread's own (thread_local), made at the thread's first call. Its memory
// stays the thread's until the thread ends, when its destructor returns it
// to the system; that of the process's main thread, at exit(). (A shared
// library that links bloomtile in is kept loaded, by the C++ runtime, until
// every thread that called it has ended.) A thread that makes one tile and
// then runs for long without another holds the memory meanwhile.
class Renderer {
 public:
  Renderer() noexcept;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  Renderer(Renderer&& other) noexcept;
  Renderer& operator=(Renderer&& other) noexcept;

  // As the free render(source, size, palette), with the same refusals and
  // the same std::bad_alloc when the canvas or the image cannot be had.
  Image render(const RandomSource& next_uniform, int size = kDefaultSize,
               const Palette& palette = default_palette());

  // The same picture into `image`, whose pixels' memory is kept where it
  // is large enough: a caller that passes the same Image tile after tile
  // allocates nothing per tile (a new vector of 4.3 MB, at 1200 pixels, is
  // a map and an unmap of the system's each time for some allocators).
  // Refuses a size and an empty source as render() does, and throws
  // std::bad_alloc when the canvas cannot be had, leaving `image` as it was;
  // on any other exception (a refused draw, std::bad_alloc for the pixels)
  // `image` is left empty.
  void render_into(Image& image, const RandomSource& next_uniform, int size = kDefaultSize,
                   const Palette& palette = default_palette());

  // As the free run(out, source): RunError::kNoCanvas, without drawing or
  // throwing, when the canvas cannot be had.
  [[nodiscard]] std::error_code run(std::FILE* out, const RandomSource& next_uniform);

 private:
  struct State;
  std::unique_ptr<State> state_;  // the canvas, from the first call on
};

}  // namespace bloomtile

namespace std {
template <>
struct is_error_code_enum<bloomtile::RunError> : true_type {};
}  // namespace std
