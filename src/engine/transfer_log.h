#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumidrop {

// The transfer log: one entry per line, in the order written. An observer sees every line as
// it is appended; a log that need not be shown afterwards can stop keeping its lines.
class TransferLog {
 public:
  using Observer = std::function<void(const std::string& line)>;

  void Append(std::string line) {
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

}  // namespace lumidrop
