#include "metadata/library_facts.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "base/walled_reader.h"

namespace lumidrop {
namespace {

// A still that libexiv2 reads takes milliseconds; one that takes this long is hostile.
constexpr std::chrono::milliseconds kWatchdog{5000};

}  // namespace

std::string StillReaderProgram() {
#ifdef LUMIDROP_STILL_READER_BUILT
  return FindHelperProgram("lumidrop-still-reader", LUMIDROP_STILL_READER_BUILT);
#else
  return FindHelperProgram("lumidrop-still-reader", {});
#endif
}

std::string EncodeLibraryFacts(const CaptureFacts& facts) {
  std::string time;
  if (facts.time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", facts.time->Year % 10000,
                  facts.time->Month % 100, facts.time->Day % 100, facts.time->Hour % 100,
                  facts.time->Minute % 100, facts.time->Second % 100);
    time = text;
  }
  // Maker and model come cleaned of control characters: no line feed within them. A stated one
  // begins with '=', so that a blank one is told from none.
  const auto name = [](const std::optional<std::string>& text) {
    return text ? "=" + *text : std::string();
  };
  return time + "\n" + name(facts.maker) + "\n" + name(facts.model);
}

CaptureFacts DecodeLibraryFacts(std::string_view reply) {
  CaptureFacts facts;
  const size_t first = reply.find('\n');
  if (first == std::string_view::npos)
    return facts;
  const size_t second = reply.find('\n', first + 1);
  if (second == std::string_view::npos)
    return facts;
  facts.time = ParseExifStyleTime(reply.substr(0, first));
  if (facts.time)
    facts.timeSource = TimeSource::kLibrary;
  const auto name = [](std::string_view field) -> std::optional<std::string> {
    if (field.empty() || field.front() != '=')
      return std::nullopt;
    return std::string(field.substr(1));
  };
  facts.maker = name(reply.substr(first + 1, second - first - 1));
  facts.model = name(reply.substr(second + 1));
  return facts;
}

CaptureFacts ReadLibraryFacts(int fd) {
  static WalledReader reader(StillReaderProgram(), kWatchdog);
  const auto reply = reader.Ask(fd);
  return reply ? DecodeLibraryFacts(*reply) : CaptureFacts{};
}

}  // namespace lumidrop
