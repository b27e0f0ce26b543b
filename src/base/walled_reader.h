#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"

namespace lumidrop {

// The largest reply a helper may send, unless its reader and its server are told another (a
// message larger than a socket's buffer cannot be sent at all).
inline constexpr size_t kMaxWalledReply = 16384;
inline constexpr size_t kLargestWalledReply = 160 * 1024;

// A helper program that reads untrusted files for us in a process of its own, so that whatever
// a file does to the library inside it (a crash, a stack overflow, gigabytes of memory, an
// endless loop) never reaches the program that asks. One long-lived process, spoken to over a
// socket: each request hands it an open file (its descriptor travels with the message) and
// waits for one reply. A reply that does not come within the watchdog's time, or a process that
// died, gives no answer; the next request starts a new process. One request at a time.
class WalledReader {
 public:
  // maxReply: the largest reply taken (as the helper's ServeWalledRequests was told).
  WalledReader(std::string program, std::chrono::milliseconds watchdog,
               size_t maxReply = kMaxWalledReply);
  ~WalledReader();
  WalledReader(const WalledReader&) = delete;
  WalledReader& operator=(const WalledReader&) = delete;

  // The reply to the file open as fd; nothing when the helper could not be started, died or
  // took too long (it is then ended).
  std::optional<std::string> Ask(int fd);

  // How many times a helper process was started (for tests and the log of a run).
  int starts() const { return starts_; }

 private:
  bool StartLocked();
  void StopLocked(bool kill);

  std::string program_;
  std::chrono::milliseconds watchdog_;
  size_t maxReply_;
  std::mutex mutex_;
  UniqueFd socket_;
  pid_t pid_ = -1;
  int starts_ = 0;
  bool missing_ = false;  // the program could not be started at all
};

// What a helper does first: it ends with the program that started it, and limits itself: 512 MiB
// of address space (not under AddressSanitizer, whose shadow alone passes it), an 8 MiB stack,
// no core file. False when the program that started it is gone already.
bool LimitHelperProcess();
// Gives the helper's next file a few CPU seconds of its own (the limit ends it past them).
void AllowCpuSecondsForOneFile();

// What the helper's side of the socket does: waits for a file, answers with the text that
// answer gives for it, until the other side goes away. socketFd is the helper's end.
int ServeWalledRequests(int socketFd, std::string (*answer)(int fd),
                        size_t maxReply = kMaxWalledReply);

// Where a helper program is: beside the running program, else in libexec/lumidrop/ beside its
// bin/ folder (as installed), else where the build tree built it (built; may be empty).
// Empty when there is none.
std::string FindHelperProgram(const std::string& name, const std::string& built);

}  // namespace lumidrop
