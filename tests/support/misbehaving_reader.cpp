// A helper for the walled reader's tests: it answers each file by what the file asks of it.
// "crash" crashes, "hang" never answers, "eat" takes memory until something stops it, and any
// other text is answered with itself.
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/walled_reader.h"

namespace {

std::string Answer(int fd) {
  char text[64] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  const std::string request(text, got > 0 ? static_cast<size_t>(got) : 0);
  if (request == "crash")
    ::raise(SIGSEGV);
  if (request == "hang")
    for (;;) ::pause();
  if (request == "eat") {
    // At most 2 GiB (where no memory limit stops it, as under AddressSanitizer), then it hangs.
    std::vector<std::vector<char>> heap;
    for (int mib = 0; mib < 2048; ++mib) heap.emplace_back(1 << 20, 'x');
    for (;;) ::pause();
  }
  return "read:" + request;
}

}  // namespace

int main() {
  if (!lumidrop::LimitHelperProcess())
    return 0;
  return lumidrop::ServeWalledRequests(3, Answer);
}
