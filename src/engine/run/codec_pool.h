#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace lumidrop {

// A few threads that do the codec work of later files (reading their heads, turning pictures)
// while the run commits earlier ones in walk order. Work not started when the pool goes is
// dropped; work in hand is finished first, so the pool is gone within one picture's time.
class CodecPool {
 public:
  // How much lower than the run's the pool threads' priority is (nice steps).
  static constexpr int kPoolNiceness = 10;

  explicit CodecPool(unsigned threads);
  ~CodecPool();
  CodecPool(const CodecPool&) = delete;
  CodecPool& operator=(const CodecPool&) = delete;

  // Queues work; the future is ready when it has run (or broken when it was dropped).
  std::future<void> Post(std::function<void()> work);

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace lumidrop
