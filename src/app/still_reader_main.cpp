// lumidrop-still-reader: reads the capture facts of the rarer stills with libexiv2 for
// Lumidrop's programs, which start it and speak to it over the socket it finds as descriptor 3.
// It runs with limits of its own, so that a hostile file ends only this process.
#include <stdlib.h>

#include <ctime>

#include "base/walled_reader.h"
#include "metadata/exiv2_facts.h"
#include "metadata/library_facts.h"

namespace {

std::string Answer(int fd) {
  lumidrop::AllowCpuSecondsForOneFile();
  return lumidrop::EncodeLibraryFacts(lumidrop::ReadExiv2Facts(fd));
}

}  // namespace

int main() {
  if (!lumidrop::LimitHelperProcess())
    return 0;
  // Times are read as written: a CRW's time stamp is the camera's local time, which the
  // library turns into text through the zone of the process.
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  return lumidrop::ServeWalledRequests(3, Answer);
}
