#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/display_text.h"

namespace lumidrop {

// The transfer log: one entry per line, in the order written. An observer sees every line as
// it is appended; a log that need not be shown afterwards can stop keeping its lines. Lines
// hold names from cards and pictures: their control characters are kept escaped
// (EscapedForDisplay), so that a line is one line and shows what it says.
class TransferLog {
 public:
  using Observer = std::function<void(const std::string& line)>;

  void Append(std::string_view text) {
    std::string line = EscapedForDisplay(text);
    if (observer_)
      observer_(line);
    if (keepLines_)
      lines_.push_back(std::move(line));
  }
  void Clear() { lines_.clear(); }
  const std::vector<std::string>& Lines() const { return lines_; }

  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  void SetKeepLines(bool keep) { keepLines_ = keep; }

 private:
  std::vector<std::string> lines_;
  Observer observer_;
  bool keepLines_ = true;
};

// A log line of a file's road: "HEAD  SOURCE  -->  DEST".
inline std::string ArrowLine(const std::string& head, const std::string& source,
                             const std::string& dest) {
  return head + "  " + source + "  -->  " + dest;
}

}  // namespace lumidrop
