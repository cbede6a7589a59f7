// bloomtile-render: the tile of a chosen seed, size, format and palette, to
// a file or to standard output. Every argument is checked before anything is
// drawn or written, so a refused command line leaves no output at all.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/program_seed.hpp"
#include "app/tile_writer.hpp"

namespace {

constexpr const char* kName = "bloomtile-render";
// EX_USAGE, as sysexits.h has it: the command line was wrong.
constexpr int kExitUsage = 64;

// A refused command line, with the reason to print.
struct UsageError {
  std::string reason;
};

// The text of an argument inside a message: quoted, and with control
// characters written as \xNN, so that the message stays one line.
std::string shown(std::string_view text) {
  std::string result = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      result += escape;
    } else {
      result += c;
    }
  }
  return result + "'";
}

// CLI11's own messages repeat what was typed: the same care for them.
std::string one_line(std::string_view text) {
  std::string result;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    result += byte < 0x20 || byte == 0x7f ? ' ' : c;
  }
  return result;
}

// Decimal digits only, leading zeros allowed, at most 2^64 - 1: no sign,
// space, base prefix or exponent, which an integer conversion would take.
std::optional<std::uint64_t> parse_seed(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::uint64_t seed_from(std::string_view text) {
  if (const std::optional<std::uint64_t> seed = parse_seed(text)) return *seed;
  throw UsageError{"--seed " + shown(text) +
                   ": a seed is decimal digits only, from 0 to 18446744073709551615"};
}

// kSizes as text: "300, 400, 600 or 1200".
std::string size_choices() {
  std::string text;
  for (std::size_t i = 0; i < std::size(bloomtile::kSizes); ++i) {
    if (i > 0) text += i + 1 == std::size(bloomtile::kSizes) ? " or " : ", ";
    text += std::to_string(bloomtile::kSizes[i]);
  }
  return text;
}

int size_from(std::string_view text) {
  for (const int size : bloomtile::kSizes) {
    if (text == std::to_string(size)) return size;
  }
  throw UsageError{"--size " + shown(text) + ": the size is " + size_choices()};
}

std::optional<bloomtile::TileFormat> format_named(std::string_view name) {
  if (name == "ppm") return bloomtile::TileFormat::kPpm;
  if (name == "png") return bloomtile::TileFormat::kPng;
  if (name == "svg") return bloomtile::TileFormat::kSvg;
  return std::nullopt;
}

// The format --format names, or else the one the output file's extension
// names (in either case), or else PPM for standard output.
bloomtile::TileFormat format_from(const std::string& format, const std::string& output) {
  if (!format.empty()) {
    if (const auto named = format_named(format)) return *named;
    throw UsageError{"--format " + shown(format) + ": the format is ppm, png or svg"};
  }
  if (output.empty()) return bloomtile::TileFormat::kPpm;
  const std::size_t slash = output.rfind('/');
  const std::size_t dot = output.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string extension = output.substr(dot + 1);
    for (char& c : extension) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (const auto named = format_named(extension)) return *named;
  }
  throw UsageError{"-o " + shown(output) +
                   ": no format in the file's name; end it in .ppm, .png or .svg, or give --format"};
}

// The folder an output file goes into, as the path names it.
std::string folder_of(const std::string& output) {
  const std::size_t slash = output.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return output.substr(0, slash);
}

// Refuses what cannot become a new file: a directory, a name ending in '/',
// a folder that does not exist, and a device, pipe or socket, which renaming
// would replace instead of writing to (as root, /dev/null itself).
// Whatever else stands in the way (permissions, a full or read-only disk)
// shows when the file is written.
void check_output(const std::string& output) {
  if (output.empty()) throw UsageError{"-o '': no file name"};
  struct stat status {};
  const bool exists = stat(output.c_str(), &status) == 0;
  if ((exists && S_ISDIR(status.st_mode)) || output.back() == '/') {
    throw UsageError{"-o " + shown(output) + ": names a directory, not a file"};
  }
  if (exists && !S_ISREG(status.st_mode)) {
    throw UsageError{"-o " + shown(output) +
                     ": not a regular file; without -o the image goes to standard output"};
  }
  const std::string folder = folder_of(output);
  if (stat(folder.c_str(), &status) != 0 ? errno == ENOENT || errno == ENOTDIR
                                         : !S_ISDIR(status.st_mode)) {
    throw UsageError{"-o " + shown(output) + ": there is no folder " + shown(folder)};
  }
}

// The temporary file's name while it exists, for a signal that ends the
// program before the file is renamed: its handler reads only this fixed
// buffer, and unlink(2) is safe to call there.
char temporary_name[4096];
volatile std::sig_atomic_t temporary_named = 0;

void remove_temporary_and_end(int signal) {
  if (temporary_named != 0) unlink(temporary_name);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// SIGHUP, SIGINT and SIGTERM remove the temporary file, then end the
// program as they would have. One that was ignored at the start (SIGINT
// for a background job of a shell script) stays ignored.
void remove_temporary_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_end;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      sigaction(signal, &action, nullptr);
    }
  }
}

// The new file, written under a temporary name in the same folder and
// renamed over the output's name only once it is whole: the name shows the
// old file or the whole new one, never a part. Until then, and on every
// failure or exception, the temporary file is removed again.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& output) : output_(output) {}
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_named = 0;
  }

  // Creates the temporary file; returns errno's reason when it cannot.
  std::error_code open() {
    std::string name = folder_of(output_) + "/.bloomtile-render.XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) return {errno, std::generic_category()};
    temporary_ = name;
    if (name.size() < sizeof temporary_name) {
      std::memcpy(temporary_name, name.c_str(), name.size() + 1);
      temporary_named = 1;
    }
    // mkstemp makes the file 0600; the output gets the mode that creating
    // it with open(2) gives, under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(descriptor, 0666 & ~mask) != 0 || (file_ = fdopen(descriptor, "wb")) == nullptr) {
      const std::error_code error(errno, std::generic_category());
      close(descriptor);
      return error;
    }
    return {};
  }

  std::FILE* stream() const { return file_; }

  // The written file to disk, then under its name. fsync first, so that
  // after a crash the name holds the old file or the whole new one, never
  // one whose data had not reached the disk; a file system that cannot sync
  // (EINVAL) is written all the same. The folder itself is not synced, so
  // the rename may be what a crash undoes.
  std::error_code commit() {
    std::error_code error;
    if (std::fflush(file_) != 0 || (fsync(fileno(file_)) != 0 && errno != EINVAL)) {
      error.assign(errno, std::generic_category());
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (!error && closed != 0) error.assign(errno, std::generic_category());
    if (!error && std::rename(temporary_.c_str(), output_.c_str()) != 0) {
      error.assign(errno, std::generic_category());
    }
    if (!error) {
      temporary_named = 0;
      temporary_.clear();
    }
    return error;
  }

 private:
  std::string output_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

std::error_code write_to_file(const std::string& output, const bloomtile::TileRequest& request) {
  remove_temporary_on_signals();
  ReplacementFile file(output);
  if (const std::error_code error = file.open()) return error;
  if (const std::error_code error = bloomtile::write_tile(file.stream(), request)) return error;
  return file.commit();
}

struct CommandLine {
  bloomtile::TileRequest request;
  std::string output;  // empty for standard output
  bool print_seed = false;
};

// Parses and checks every argument; throws UsageError for the first one
// refused. Returns nothing for --help and --version, which it has printed.
std::optional<CommandLine> parse_command_line(int argc, char** argv) {
  CLI::App app{"Writes the bloomtile of a chosen seed, size, format and palette: a seamless "
               "floral tile.",
               kName};
  // Every value is read as text and checked here: CLI11's integer
  // conversion would take -1 and 2^64 as 2^64 - 1, and hex and octal.
  std::string seed;
  std::string size;
  std::string format;
  CommandLine line;
  app.add_option("--seed", seed,
                 "The tile's seed, decimal digits from 0 to 18446744073709551615 "
                 "(default: a fresh one, as bloomtile picks it)")
      ->type_name("N");
  app.add_option("--size", size,
                 "Pixels a side: " + size_choices() + " (default " +
                     std::to_string(bloomtile::kDefaultSize) + ")")
      ->type_name("PIXELS");
  app.add_option("--format", format,
                 "ppm, png or svg (default: from the output file's extension; PPM on "
                 "standard output)")
      ->type_name("FORMAT");
  app.add_option("--palette", line.request.palette,
                 "The colours: 'default', 'dark', or five rrggbb colours joined by '-' for the "
                 "ground, ink, large petal, large disc and small petal (default 'default')")
      ->type_name("TEXT");
  app.add_option("-o,--output", line.output,
                 "Write to FILE, which appears whole or not at all (default: standard output, "
                 "never a PNG to a terminal)")
      ->type_name("FILE");
  app.add_flag("--print-seed", line.print_seed, "Print 'seed N' on standard error");
  app.set_version_flag("--version", std::string(kName) + " " + BLOOMTILE_VERSION_STRING);
  app.footer("Exit status: 0 written, 1 another failure, 2 the image could not be written, 64 a "
             "bad argument. See bloomtile-render(1).");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& done) {
    app.exit(done);
    return std::nullopt;
  } catch (const CLI::CallForVersion& done) {
    app.exit(done);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    throw UsageError{one_line(error.what())};
  }
  line.request.seed = app.count("--seed") == 0 ? bloomtile::program_seed() : seed_from(seed);
  if (app.count("--size") != 0) line.request.size = size_from(size);
  if (app.count("--format") != 0 && format.empty()) {
    throw UsageError{"--format '': the format is ppm, png or svg"};
  }
  if (app.count("-o") != 0) check_output(line.output);
  line.request.format = format_from(format, line.output);
  if (std::string reason = bloomtile::tile_refusal(line.request); !reason.empty()) {
    throw UsageError{one_line(reason)};
  }
  if (line.output.empty() && line.request.format == bloomtile::TileFormat::kPng &&
      isatty(STDOUT_FILENO)) {
    throw UsageError{"standard output is a terminal: a PNG goes to a file (-o FILE) or a pipe"};
  }
  return line;
}

int run(int argc, char** argv) {
  std::optional<CommandLine> line;
  try {
    line = parse_command_line(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s: %s (see --help)\n", kName, error.reason.c_str());
    return kExitUsage;
  }
  if (!line) return bloomtile::kExitSuccess;
  if (line->print_seed) std::fprintf(stderr, "seed %" PRIu64 "\n", line->request.seed);
  const std::error_code error = line->output.empty()
                                    ? bloomtile::write_tile(stdout, line->request)
                                    : write_to_file(line->output, line->request);
  if (!error) return bloomtile::kExitSuccess;
  std::fprintf(stderr, "%s: cannot write image: %s\n", kName, std::strerror(error.value()));
  return bloomtile::kExitWriteFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // As bloomtile does: a closed pipe or a file-size limit is an error to
  // report, not a signal that ends the program before its temporary file is
  // removed.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", kName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kName, e.what());
  }
  return bloomtile::kExitFailure;
}
