#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lumidrop {

// The extensions of the files cameras and phones write for their pictures and movies, and of
// the sidecars that travel with them: an editor's or a camera's XMP, a camera's THM (the EXIF
// and thumbnail of its movie), a phone's AAE (its edits). Written once: the settings' default
// list is both.
inline constexpr char kMediaExtensionList[] =
    "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,PEF,SRW,"
    "3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG";
inline constexpr char kSidecarExtensionList[] = "XMP,THM,AAE";

inline constexpr std::string_view kMediaExtensions = kMediaExtensionList;
inline constexpr std::string_view kSidecarExtensions = kSidecarExtensionList;
// The movies among them (a camera's file is known for one by its name before it is read).
inline constexpr std::string_view kMovieExtensions = "MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG";
static_assert(kMediaExtensions.ends_with(kMovieExtensions));

// Two lists joined by a comma, at compile time, with the terminating null.
template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B> JoinedLists(const char (&first)[A], const char (&second)[B]) {
  std::array<char, A + B> joined{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < A; ++i) joined[at++] = first[i];
  joined[at++] = ',';
  for (std::size_t i = 0; i + 1 < B; ++i) joined[at++] = second[i];
  joined[at] = '\0';
  return joined;
}

inline constexpr auto kDefaultExtensionList =
    JoinedLists(kMediaExtensionList, kSidecarExtensionList);

}  // namespace lumidrop
