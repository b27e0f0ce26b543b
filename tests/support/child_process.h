#pragma once

#include <sys/types.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumidrop::testing {

// A program started in a folder with its own environment additions and a given standard
// input (closed after it is written), standard output and error captured.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& cwd = "", const std::string& input = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reads both outputs to their end and returns the exit status (128 + signal when killed).
  int Wait();
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  // The largest resident size the program reached, in KiB (known once it was waited for).
  long peakMemoryKb() const { return peakMemoryKb_; }

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_, err_;
  bool waited_ = false;
  int status_ = -1;
  long peakMemoryKb_ = 0;
};

// Runs a program to its end.
struct ProcessResult {
  int status;
  std::string out, err;
  long peakMemoryKb = 0;
};
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env, const std::string& cwd = "",
                         const std::string& input = "");

// Whether memory figures (peakMemoryKb) mean anything: the sanitizers keep memory of their own.
inline bool MeasuresMemory() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  return true;
#endif
}

// Runs work in a forked child that the kernel ends after seconds of CPU time: a guard against
// work that never ends (CPU time, not the clock, so a loaded machine does not change it), not a
// measure of speed. True when the work ended within it.
bool EndsWithinCpuSeconds(const std::function<void()>& work, int seconds);

}  // namespace lumidrop::testing
