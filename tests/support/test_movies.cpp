/*
 * Assembles small MP4 files in memory from nested boxes. MovieBox wraps content in a size and
 * type, JoinBytes strings pieces together, and MovieWith uses both to lay out ftyp, moov, the
 * caller's top-level boxes and an empty mdat.
 */
#include "support/test_movies.h"

namespace lumidrop::testing {

MovieBytes MovieBox(const std::string& type, const MovieBytes& content) {
  // The size counts its own 4 bytes and the type's 4, so 100 bytes of content give 108. The type
  // must be four characters long.
  const std::uint32_t size = static_cast<std::uint32_t>(8 + content.size());
  MovieBytes b;
  b.reserve(size);
  for (const int shift : {24, 16, 8, 0}) b.push_back(std::uint8_t(size >> shift));
  b.insert(b.end(), type.begin(), type.end());
  b.insert(b.end(), content.begin(), content.end());
  return b;
}

MovieBytes JoinBytes(std::initializer_list<MovieBytes> parts) {
  MovieBytes all;
  for (const MovieBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

MovieBytes TextBytes(const std::string& text) {
  return MovieBytes(text.begin(), text.end());
}

// The text length goes in two big-endian bytes, so 300 bytes of text are written as 1, 44. Longer
// than 65535 does not fit.
MovieBytes UserDataText(const std::string& type, const std::string& text) {
  return MovieBox(
      type, JoinBytes({{std::uint8_t(text.size() >> 8), std::uint8_t(text.size()), 0x15, 0xC7},
                       TextBytes(text)}));
}

MovieBytes MovieWith(std::uint32_t createdUtc, const MovieBytes& userData,
                     const MovieBytes& topLevel, const MovieBytes& inMovie) {
  const std::uint32_t created = 2082844800u + createdUtc;  // seconds since 1904
  // The zero first byte means version 0, where the creation time is 32 bits wide and stands at
  // offset 4, after version and flags.
  MovieBytes mvhd(100, 0);
  mvhd[4] = std::uint8_t(created >> 24), mvhd[5] = std::uint8_t(created >> 16);
  mvhd[6] = std::uint8_t(created >> 8), mvhd[7] = std::uint8_t(created);
  // The brand text holds NUL bytes, so its length of 16 is given; otherwise the string would end
  // after "isom".
  return JoinBytes(
      {MovieBox("ftyp", TextBytes(std::string("isom\0\0\2\0isommp41", 16))),
       MovieBox("moov",
                JoinBytes({MovieBox("mvhd", mvhd),
                           userData.empty() ? MovieBytes() : MovieBox("udta", userData), inMovie})),
       topLevel, MovieBox("mdat", {})});
}

}  // namespace lumidrop::testing
