// Runs a program with a standard output that misbehaves as a parent or the
// system can make it, and exits with the program's status (128 + the
// signal that ended it):
//   stdout_harness enomem PROGRAM       every write(2) to standard output
//                                       fails with ENOMEM (a seccomp filter)
//   stdout_harness nonblocking PROGRAM  standard output is a pipe in
//                                       non-blocking mode, read slowly; what
//                                       arrives goes to this one's output
// Exits 77 where the system offers no seccomp filters.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kNoSeccomp = 77;

// write(2) to descriptor 1 fails with ENOMEM; everything else is allowed.
// (The descriptor is compared in its low 32 bits, which come first on the
// little-endian machines the tests run on.)
int fail_writes_to_stdout() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOMEM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0);
}

int status_of(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: stdout_harness enomem|nonblocking PROGRAM [ARGUMENTS...]\n", stderr);
    return 1;
  }
  const bool enomem = std::strcmp(argv[1], "enomem") == 0;
  int ends[2] = {-1, -1};
  if (!enomem) {
    if (pipe(ends) != 0) return 1;
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    if (enomem && fail_writes_to_stdout() != 0) _exit(kNoSeccomp);
    if (!enomem) {
      dup2(ends[1], 1);
      close(ends[0]);
      close(ends[1]);
    }
    execv(argv[2], argv + 2);
    _exit(127);
  }
  if (!enomem) {
    close(ends[1]);
    char chunk[4096];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) {
      if (std::fwrite(chunk, 1, static_cast<std::size_t>(got), stdout) !=
          static_cast<std::size_t>(got)) {
        return 1;
      }
      usleep(100);  // slower than the writer: the pipe fills
    }
  }
  const int status = status_of(child);
  return std::fflush(stdout) == 0 ? status : 1;
}
