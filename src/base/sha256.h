#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace lumidrop {

// A SHA-256 digest computed as bytes pass (libcrypto), for the certificate of an import that
// sha256sum and a later check read.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(const void* data, size_t size);
  // The digest of everything added, as 64 lower-case hex digits; the digest starts anew after.
  std::string HexValue();
  // Starts anew.
  void Reset();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The SHA-256 of a file's bytes as hex; empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);
// The same of an open file, read from its current offset to its end.
std::string Sha256OfFd(int fd);

}  // namespace lumidrop
