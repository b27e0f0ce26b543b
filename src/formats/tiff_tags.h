/*
 * Gives the TIFF readers and writers names for the type and tag numbers of directory entries,
 * grouped by the directory they belong to. The constants are 16 bits wide like the tag and type
 * that WalkIfd passes to its visitor, so the two compare directly.
 */
#pragma once

#include <cstdint>

namespace lumidrop::tiff {

// Entry types.
inline constexpr std::uint16_t kAscii = 2;
inline constexpr std::uint16_t kShort = 3;
inline constexpr std::uint16_t kLong = 4;
// ReadMpfIndex accepts the entry list only with this type, whose count is a number of bytes.
inline constexpr std::uint16_t kUndefined = 7;
// TiffStructure::Number reads it like a LONG, but TiffEditor::WriteNumber refuses it.
inline constexpr std::uint16_t kIfd = 13;

// IFD0 and IFD1.
inline constexpr std::uint16_t kImageWidth = 0x0100;
inline constexpr std::uint16_t kImageLength = 0x0101;
inline constexpr std::uint16_t kBitsPerSample = 0x0102;
inline constexpr std::uint16_t kCompression = 0x0103;
inline constexpr std::uint16_t kPhotometric = 0x0106;
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kStripOffsets = 0x0111;
inline constexpr std::uint16_t kOrientation = 0x0112;
inline constexpr std::uint16_t kSamplesPerPixel = 0x0115;
inline constexpr std::uint16_t kRowsPerStrip = 0x0116;
inline constexpr std::uint16_t kStripByteCounts = 0x0117;
inline constexpr std::uint16_t kPlanarConfiguration = 0x011C;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kThumbnailOffset = 0x0201;
inline constexpr std::uint16_t kThumbnailLength = 0x0202;
inline constexpr std::uint16_t kYCbCrSubSampling = 0x0212;
// The value is the offset of another directory, which WalkIfd can take.
inline constexpr std::uint16_t kExifIfd = 0x8769;
inline constexpr std::uint16_t kGpsIfd = 0x8825;

// The Exif IFD.
inline constexpr std::uint16_t kDateTimeOriginal = 0x9003;
inline constexpr std::uint16_t kDateTimeDigitized = 0x9004;
inline constexpr std::uint16_t kOffsetTime = 0x9010;  // of IFD0's DateTime
inline constexpr std::uint16_t kOffsetTimeOriginal = 0x9011;
inline constexpr std::uint16_t kOffsetTimeDigitized = 0x9012;
inline constexpr std::uint16_t kPixelXDimension = 0xA002;
inline constexpr std::uint16_t kPixelYDimension = 0xA003;

// The GPS IFD.
inline constexpr std::uint16_t kGpsTimeStamp = 0x0007;  // RATIONAL x 3, UTC
// With its zero byte this is 11 bytes, more than the four in the entry, so ValuesAt follows an
// offset.
inline constexpr std::uint16_t kGpsDateStamp = 0x001D;  // ASCII "YYYY:MM:DD"
// Eight bytes a value, so even a single one lies outside the entry.
inline constexpr std::uint16_t kRational = 5;

// The index of a Multi-Picture Format file.
inline constexpr std::uint16_t kMpfEntries = 0xB002;

}  // namespace lumidrop::tiff
