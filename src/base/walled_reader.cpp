/*
 * Has open files read by a separate helper process, so that a crash or a hang there costs the
 * caller one answer and not its own life. Ask starts the helper when needed, sends it a descriptor
 * over a socket pair and waits a limited time for one reply message; a helper that fails is
 * stopped, and a later Ask starts another. In the helper, ServeWalledRequests answers requests one
 * by one until the socket closes, while two further functions set the resource limits of the
 * process calling them. One mutex serialises all requests to a reader.
 */
#include "base/walled_reader.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define LUMIDROP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIDROP_UNDER_ASAN 1
#endif
#endif

namespace lumidrop {
namespace {

constexpr rlim_t kHelperMemory = rlim_t{512} << 20;
constexpr rlim_t kHelperStack = rlim_t{8} << 20;
constexpr rlim_t kCpuSecondsPerFile = 10;

// The helper finds its end of the socket here.
constexpr int kHelperSocketFd = 3;

// A message of one byte with room for one descriptor beside it.
struct FdMessage {
  char byte = 'R';
  iovec io{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};

  FdMessage() {
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
  }
  // message points into this very object, so a copy would still refer to the original's byte and
  // buffer.
  FdMessage(const FdMessage&) = delete;
  FdMessage& operator=(const FdMessage&) = delete;
};

// The receiver gets a descriptor of its own for the same open file, so the caller still closes its
// own. Both share one file offset.
bool SendFd(int socket, int fd) {
  FdMessage request;
  msghdr& message = request.message;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
  ssize_t sent;
  do {
    sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == 1;
}

// Receives one request: the file it carries, or -1 when the other side has gone.
int ReceiveFd(int socket) {
  FdMessage request;
  msghdr& message = request.message;
  ssize_t got;
  do {
    got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got <= 0)
    return -1;
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int)))
    return -2;  // a request without a file: answered with nothing
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
  return fd;
}

}  // namespace

WalledReader::WalledReader(std::string program, std::chrono::milliseconds watchdog, size_t maxReply)
    : program_(std::move(program)),
      watchdog_(watchdog),
      maxReply_(std::min(maxReply, kLargestWalledReply)) {}

WalledReader::~WalledReader() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Closing the socket is enough for an idle helper: its ReceiveFd returns -1 and its loop ends.
  StopLocked(false);
}

// The caller holds mutex_ and has no helper running. The members change only after the spawn has
// succeeded; on a failure both socket ends close by themselves.
bool WalledReader::StartLocked() {
  if (missing_ || program_.empty())
    return false;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    return false;
  // theirs closes when this function returns, which leaves that end to the helper alone, so its
  // exit shows up on mine as a hang-up.
  UniqueFd mine(ends[0]), theirs(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 gives the helper its end without the close-on-exec flag; every other descriptor of
  // ours is closed on exec.
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), kHelperSocketFd);
  // What a dying library prints is no business of the user's terminal.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {program_.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // A program that is not there or not executable is remembered and not tried again; other
    // failures may pass, so the next Ask retries.
    missing_ = rc == ENOENT || rc == EACCES;
    return false;
  }
  ++starts_;
  pid_ = pid;
  socket_ = std::move(mine);
  return true;
}

void WalledReader::StopLocked(bool kill) {
  if (pid_ < 0)
    return;
  socket_.reset();  // the helper sees the end of its requests and leaves
  if (kill)
    ::kill(pid_, SIGKILL);
  // Collects the exit status so that no zombie remains, looking every 10 ms for about a second at
  // most. A helper still running after 50 rounds, about half a second, is killed. ECHILD means
  // that there is no such child left to wait for.
  for (int tries = 0; tries < 100; ++tries) {
    const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD))
      break;
    if (tries == 50)
      ::kill(pid_, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

std::optional<std::string> WalledReader::Ask(int fd) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // A helper that died since the last request (its socket then reads as closed) is replaced.
  if (pid_ >= 0) {
    pollfd check{socket_.get(), POLLIN, 0};
    // An idle helper has nothing to say, so whatever poll reports makes it unusable; a stray
    // message would be taken for the next file's answer.
    if (::poll(&check, 1, 0) != 0)
      StopLocked(true);
  }
  if (pid_ < 0 && !StartLocked())
    return std::nullopt;
  if (!SendFd(socket_.get(), fd)) {
    StopLocked(true);
    return std::nullopt;
  }
  // One deadline covers the whole wait, so interruptions do not extend it: of 1500 ms, a signal
  // after 400 leaves at most 1100 for the next poll.
  const auto deadline = std::chrono::steady_clock::now() + watchdog_;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{socket_.get(), POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&wait, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0 || !(wait.revents & POLLIN)) {
      StopLocked(true);  // too slow, or gone
      return std::nullopt;
    }
    // One recv takes one whole message; SOCK_SEQPACKET drops what exceeds the buffer, so it is
    // given the full maxReply_ at once.
    std::string reply(maxReply_, '\0');
    const ssize_t got = ::recv(socket_.get(), reply.data(), reply.size(), 0);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      StopLocked(true);
      return std::nullopt;
    }
    reply.resize(static_cast<size_t>(got));
    return reply;
  }
}

bool LimitHelperProcess() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal is not sent for a parent that ended before prctl ran; parent id 1 shows that
  // the helper has already been handed to init.
  if (::getppid() == 1)
    return false;
#ifndef LUMIDROP_UNDER_ASAN
  // AddressSanitizer reserves far more address space than this, so a build with it goes without
  // the limit.
  const rlimit memory{kHelperMemory, kHelperMemory};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  const rlimit stack{kHelperStack, kHelperStack};
  ::setrlimit(RLIMIT_STACK, &stack);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  return true;
}

void AllowCpuSecondsForOneFile() {
  rusage used{};
  if (::getrusage(RUSAGE_SELF, &used) != 0)
    return;
  rlimit cpu{};
  ::getrlimit(RLIMIT_CPU, &cpu);
  // The limit counts CPU time over the whole life of the process, so it has to be moved on before
  // each file. With 3.2 s user and 1.5 s system time used, it becomes 3 + 1 + 1 + 10 = 15, which
  // leaves 10.3 s; the extra second offsets fractions cut off. Only the soft limit moves, so that
  // it can be raised again.
  cpu.rlim_cur =
      static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + kCpuSecondsPerFile;
  // setrlimit rejects a soft limit above the hard one.
  if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
    cpu.rlim_cur = cpu.rlim_max;
  ::setrlimit(RLIMIT_CPU, &cpu);
}

int ServeWalledRequests(int socketFd, std::string (*answer)(int fd), size_t maxReply) {
  maxReply = std::min(maxReply, kLargestWalledReply);
  for (;;) {
    const int fd = ReceiveFd(socketFd);
    if (fd == -1)
      return 0;
    // A request without a file still gets a reply, because the asker waits for one message per
    // request. The descriptor is closed here afterwards, so answer must leave it open.
    std::string reply = fd >= 0 ? answer(fd) : std::string();
    if (fd >= 0)
      ::close(fd);
    if (reply.size() > maxReply)
      reply.resize(maxReply);
    if (reply.empty())
      reply.push_back('\n');  // an empty message would read as the end of the stream
    if (::send(socketFd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
      return 1;
  }
}

namespace {

std::string ExistingProgram(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0
             ? path.string()
             : std::string();
}

}  // namespace

std::string FindHelperProgram(const std::string& name, const std::string& built) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For a program in /usr/bin, the candidates are /usr/bin/NAME and then
    // /usr/libexec/lumidrop/NAME; the first executable regular file wins, and built is tried only
    // after both.
    const auto bin = self.parent_path();
    // Beside the program (the build tree), or installed: bin/ and libexec/lumidrop/ under one
    // prefix (/usr, /usr/local).
    for (const auto& candidate : {bin / name, bin.parent_path() / "libexec" / "lumidrop" / name})
      if (auto found = ExistingProgram(candidate); !found.empty())
        return found;
  }
  return built.empty() ? std::string() : ExistingProgram(built);
}

}  // namespace lumidrop
