// Running a program with pipes for its three standard streams.
#include "platform/UProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// The child is given this process's own environment.
extern char** environ;

namespace {

std::string ErrorText(int code) { return std::strerror(code); }

// Both ends of a pipe, closed when it goes out of scope.
struct TPipe {
  int Ends[2] = {-1, -1};
  TPipe() {
    // O_CLOEXEC keeps the child from inheriting the pipe ends themselves; only the copies the file
    // actions place on descriptors 0, 1 and 2 survive the exec.
    if (pipe2(Ends, O_CLOEXEC) != 0)
      throw EQuillmoorError("Cannot create a pipe: " + ErrorText(errno));
  }
  ~TPipe() {
    CloseEnd(0);
    CloseEnd(1);
  }
  void CloseEnd(int end) {
    if (Ends[end] >= 0) close(Ends[end]);
    Ends[end] = -1;
  }
};

// A program that stops reading its input early must not kill this process with SIGPIPE: the
// signal is blocked for this thread while the input is written, and a pending one is discarded.
class TSigPipeBlock {
 public:
  TSigPipeBlock() {
    sigemptyset(&FPipe);
    sigaddset(&FPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
  }
  ~TSigPipeBlock() {
    timespec none{};
    while (sigtimedwait(&FPipe, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }

 private:
  sigset_t FPipe, FOld;
};

}  // namespace

TProgramRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input) {
  TPipe in, out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from the read end of the input pipe and writes into the write ends of the
  // output and error pipes.
  posix_spawn_file_actions_adddup2(&actions, in.Ends[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.Ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.Ends[1], 2);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // posix_spawnp needs the argument list to end with a null pointer; argv[0] is the program name
  // as given.
  argv.push_back(nullptr);

  // The block lasts until the function returns, so a write into an input pipe the program has
  // closed fails with EPIPE, which closes the input below.
  TSigPipeBlock blockSigPipe;
  pid_t child = -1;
  int spawnError = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0)
    throw EProgramNotFound("Cannot run the program \"" + program + "\": " + ErrorText(spawnError));
  // The parent drops the child's ends so that the output pipes report end of file once the program
  // exits, instead of staying open through the parent's copies.
  in.CloseEnd(0);
  out.CloseEnd(1);
  err.CloseEnd(1);

  TProgramRunResult result;
  size_t written = 0;
  // An empty input is closed at once so the program sees end of file on its first read.
  if (input.empty()) in.CloseEnd(1);
  while (in.Ends[1] >= 0 || out.Ends[0] >= 0 || err.Ends[0] >= 0) {
    // poll skips entries whose descriptor is -1, so closed streams drop out; the loop ends when
    // all three are closed.
    pollfd fds[3] = {{in.Ends[1], POLLOUT, 0}, {out.Ends[0], POLLIN, 0}, {err.Ends[0], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) {
      // A partial write advances written and the rest goes out on a later round; the pipe is
      // closed after the last byte, which gives the program end of file.
      ssize_t n = write(in.Ends[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 && errno != EINTR && errno != EAGAIN) in.CloseEnd(1);
      if (written == input.size()) in.CloseEnd(1);
    }
    for (int i = 1; i <= 2; ++i) {
      if (fds[i].revents == 0) continue;
      TPipe& pipe = i == 1 ? out : err;
      std::string& text = i == 1 ? result.Output : result.ErrorOutput;
      char buffer[4096];
      // Each readable stream gives at most 4096 bytes per round; end of file or a hang-up reads 0
      // and closes that stream.
      ssize_t n = read(pipe.Ends[0], buffer, sizeof buffer);
      if (n > 0)
        text.append(buffer, static_cast<size_t>(n));
      else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        pipe.CloseEnd(0);
    }
  }

  int status = 0;
  // The exit status is collected only after both output streams are closed; interrupted waits are
  // retried.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      throw EQuillmoorError("Cannot wait for \"" + program + "\": " + ErrorText(errno));
  }
  // A program killed by signal 9 gives 137.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
