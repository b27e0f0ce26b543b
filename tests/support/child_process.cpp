/*
 * Forks programs and test work into children and reports how they ended. RunProcess is the whole
 * path in one call: it builds a ChildProcess, whose constructor starts the program and feeds its
 * input, then calls Wait, which drains both outputs and reaps the child. Output, status and peak
 * memory gather in the object, so they are complete only after Wait. EndsWithinCpuSeconds forks
 * without exec and judges its child by the exit status alone.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace lumidrop::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, const std::string& cwd,
                           const std::string& input) {
  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec matters for the child's copy of inPipe[1]: if the program kept it, its own
  // standard input would never reach end of file. dup2 clears the flag on descriptors 0 to 2.
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // _exit, unlike exit, leaves alone the exit handlers and stdio buffers copied from the parent.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
      ::_exit(126);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // Small inputs fit the pipe; the child reads them when it asks.
  if (!input.empty()) [[maybe_unused]]
    auto written = ::write(inPipe[1], input.data(), input.size());
  ::close(inPipe[1]);
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
  if (!waited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

int ChildProcess::Wait() {
  if (waited_)
    return status_;
  // Both pipes are polled together because a child blocked on a full error pipe would never finish
  // the output being read.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  std::string* sinks[2] = {&out_, &err_};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0)
      continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        ::close(fds[i].fd);
        // poll skips entries with a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid_, &status, 0, &usage);
  peakMemoryKb_ = usage.ru_maxrss;
  waited_ = true;
  // A child ended by SIGKILL (9) reports 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env, const std::string& cwd,
                         const std::string& input) {
  ChildProcess child(argv, env, cwd, input);
  const int status = child.Wait();
  return {status, child.out(), child.err(), child.peakMemoryKb()};
}

bool EndsWithinCpuSeconds(const std::function<void()>& work, int seconds) {
  const pid_t pid = ::fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    // Going over the limit ends the child by a signal, so WIFEXITED is false and the answer is
    // too.
    const struct rlimit limit = {static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
    ::setrlimit(RLIMIT_CPU, &limit);
    work();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace lumidrop::testing
