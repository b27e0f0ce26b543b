// lumidrop-still-reader: reads the capture facts of the rarer stills with libexiv2 for
// Lumidrop's programs, which start it and speak to it over the socket it finds as descriptor 3.
// It runs with limits of its own, so that a hostile file ends only this process.
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "metadata/exiv2_facts.h"
#include "metadata/library_facts.h"
#include "platform/walled_reader.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMIDROP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIDROP_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr rlim_t kMemoryLimit = rlim_t{512} << 20;
constexpr rlim_t kStackLimit = rlim_t{8} << 20;
constexpr rlim_t kCpuSecondsPerFile = 10;

void LimitSelf() {
  // Address space: not under AddressSanitizer, whose shadow memory alone passes any limit.
#ifndef LUMIDROP_UNDER_ASAN
  const rlimit memory{kMemoryLimit, kMemoryLimit};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  const rlimit stack{kStackLimit, kStackLimit};
  ::setrlimit(RLIMIT_STACK, &stack);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
}

// Each file gets its own CPU seconds: the soft limit moves on with what was used so far.
void AllowCpuForOneFile() {
  rusage used{};
  if (::getrusage(RUSAGE_SELF, &used) != 0)
    return;
  rlimit cpu{};
  ::getrlimit(RLIMIT_CPU, &cpu);
  cpu.rlim_cur =
      static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + kCpuSecondsPerFile;
  if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
    cpu.rlim_cur = cpu.rlim_max;
  ::setrlimit(RLIMIT_CPU, &cpu);
}

std::string Answer(int fd) {
  AllowCpuForOneFile();
  return lumidrop::EncodeLibraryFacts(lumidrop::ReadExiv2Facts(fd));
}

}  // namespace

int main() {
  // Gone with the program that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1)
    return 0;
  LimitSelf();
  // Times are read as written: a CRW's time stamp is the camera's local time, which the
  // library turns into text through the zone of the process.
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  return lumidrop::ServeWalledRequests(3, Answer);
}
