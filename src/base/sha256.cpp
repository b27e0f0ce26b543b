/*
 * Computes SHA-256 digests through libcrypto's EVP interface, from bytes added piece by piece or
 * from a file read to its end. One context serves an object for its whole life and is initialised
 * again after a result.
 */
#include "base/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/unique_fd.h"

namespace lumidrop {

struct Sha256::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  Reset();
}

Sha256::~Sha256() = default;

void Sha256::Reset() {
  EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
}

void Sha256::Add(const void* data, size_t size) {
  EVP_DigestUpdate(context_->md, data, size);
}

std::string Sha256::HexValue() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->md, digest, &length);
  // A finalised context takes no more data until it is initialised again.
  Reset();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: byte 0xa7 becomes "a7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string Sha256OfFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd)
    return {};
  return Sha256OfFd(fd.get());
}

std::string Sha256OfFd(int fd) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256 digest;
  std::vector<unsigned char> buffer(1u << 20);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    // A read error discards the partial digest, whereas an empty file still yields the digest of
    // no bytes.
    if (got < 0)
      return {};
    if (got == 0)
      return digest.HexValue();
    digest.Add(buffer.data(), static_cast<size_t>(got));
  }
}

}  // namespace lumidrop
