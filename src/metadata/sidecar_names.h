#pragma once

#include <string>
#include <string_view>

namespace lumidrop {

// The extensions of the files cameras and phones write for their pictures and movies, and of
// the sidecars that travel with them: an editor's or a camera's XMP, a camera's THM (the EXIF
// and thumbnail of its movie), a phone's AAE (its edits).
inline constexpr std::string_view kMediaExtensions =
    "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,PEF,SRW,"
    "3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG";
inline constexpr std::string_view kSidecarExtensions = "XMP,THM,AAE";

// Whether a file name's extension is a sidecar's.
bool IsSidecarName(std::string_view name);

// The extension a file keeps when it is renamed, dot included: its last one, or for a sidecar
// of one picture ("IMG_0001.CR2.xmp") the picture's and its own (".CR2.xmp"). Empty without.
std::string_view KeptExtension(std::string_view name);

// The name without the extension it keeps: what the files of one shot share ("IMG_0001" of
// "IMG_0001.CR2", "IMG_0001.XMP" and "IMG_0001.CR2.xmp").
std::string_view ShotStem(std::string_view name);

}  // namespace lumidrop
