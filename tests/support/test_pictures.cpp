/*
 * Builds small JPEG, TIFF and EXIF buffers in memory, encodes and decodes pixels with
 * libturbojpeg, and gives tests file helpers and a throwaway folder. EXIF fields become IFD
 * entries, which WriteIfd lays out after the TIFF header; the pointers between IFDs are patched
 * once the next IFD's position is known. The JPEG makers encode first and then splice that block
 * in as an APP1 segment. RAW files take another path: their offsets are computed before a buffer
 * of the final size is filled. Encoding and writing failures throw, while a picture that fails to
 * decode comes back empty.
 */
#include "support/test_pictures.h"

#include <stdlib.h>
#include <turbojpeg.h>

#include <fstream>
#include <stdexcept>

namespace lumidrop::testing {
namespace {

// Appends integers in the byte order fixed at construction, so code using it needs no branches for
// the two orders. A position in bytes equals a TIFF offset only when the buffer begins with the
// TIFF header.
class TiffWriter {
 public:
  explicit TiffWriter(bool littleEndian) : le_(littleEndian) {}
  void U16(std::uint16_t v) {
    if (le_) {
      bytes.push_back(v & 0xFF);
      bytes.push_back(v >> 8);
    } else {
      bytes.push_back(v >> 8);
      bytes.push_back(v & 0xFF);
    }
  }
  void U32(std::uint32_t v) {
    // The halves follow the file's order as well as the bytes within them: 0x00010002 becomes 02
    // 00 01 00 little-endian and 00 01 00 02 big-endian.
    if (le_) {
      U16(v & 0xFFFF);
      U16(v >> 16);
    } else {
      U16(v >> 16);
      U16(v & 0xFFFF);
    }
  }
  void Put16At(size_t at, std::uint16_t v) {
    TiffWriter w(le_);
    w.U16(v);
    std::copy(w.bytes.begin(), w.bytes.end(), bytes.begin() + at);
  }
  // Overwrites four bytes that must already be there, since the buffer does not grow here.
  void Put32At(size_t at, std::uint32_t v) {
    TiffWriter w(le_);
    w.U32(v);
    std::copy(w.bytes.begin(), w.bytes.end(), bytes.begin() + at);
  }
  std::vector<std::uint8_t> bytes;

 private:
  bool le_;
};

// One IFD entry before layout. The count is of values, not bytes: three rationals are 24 bytes
// with count 3. Values must already be in file order, except a SHORT, which is held low byte first
// and reordered by WriteIfd.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::vector<std::uint8_t> value;  // raw value bytes (ASCII with its zero, or a SHORT)
  std::uint32_t count;
};

Entry Ascii(std::uint16_t tag, const std::string& text) {
  std::vector<std::uint8_t> value(text.begin(), text.end());
  // The count includes this zero, so "D40" makes four bytes and still fits inside its entry.
  value.push_back(0);
  return {tag, 2, value, static_cast<std::uint32_t>(value.size())};
}

// Writes one IFD at the end of w (offsets relative to the TIFF start), values after it.
void WriteIfd(TiffWriter& w, const std::vector<Entry>& entries, bool le) {
  const size_t ifdStart = w.bytes.size();
  // Values start after a 2-byte count, 12 bytes per entry and a 4-byte link: for 3 entries at
  // offset 8 that is 8 + 2 + 36 + 4 = 50.
  size_t valueAt = ifdStart + 2 + entries.size() * 12 + 4;
  w.U16(static_cast<std::uint16_t>(entries.size()));
  // Points into entries, which must stay unchanged until the values are written below.
  std::vector<std::pair<size_t, const Entry*>> outOfLine;
  for (const Entry& e : entries) {
    w.U16(e.tag);
    w.U16(e.type);
    w.U32(e.count);
    // Up to four bytes stand in the entry itself, padded with zeros at the end; anything longer
    // leaves an offset there instead.
    if (e.value.size() <= 4) {
      std::vector<std::uint8_t> inline4 = e.value;
      inline4.resize(4, 0);
      if (e.type == 3) {  // a SHORT stands in the first two bytes in file order
        TiffWriter s(le);
        // Put together from low byte first, then written in file order: orientation 6 becomes 00
        // 06 in a big-endian file.
        s.U16(static_cast<std::uint16_t>(e.value[0] | e.value[1] << 8));
        inline4[0] = s.bytes[0];
        inline4[1] = s.bytes[1];
      }
      w.bytes.insert(w.bytes.end(), inline4.begin(), inline4.end());
    } else {
      w.U32(static_cast<std::uint32_t>(valueAt));
      outOfLine.push_back({valueAt, &e});
      // Rounded up to an even length, so 5 bytes take 6 and the next value starts at an even
      // distance. The padding byte written below has to agree with this, or later offsets would
      // miss their values.
      valueAt += e.value.size() + (e.value.size() & 1);
    }
  }
  w.U32(0);  // no next IFD
  for (auto& [at, e] : outOfLine) {
    // The buffer already ends at this offset, because values are written in the order their
    // offsets were handed out.
    w.bytes.resize(at);
    w.bytes.insert(w.bytes.end(), e->value.begin(), e->value.end());
    if (e->value.size() & 1)
      w.bytes.push_back(0);
  }
}

}  // namespace

void InsertExifSegment(std::vector<std::uint8_t>& jpeg, size_t at, const ExifFields& fields) {
  const auto payload = MakeExifPayload(fields);
  // The length field counts its own two bytes but not the marker. It is 16 bits wide, so the
  // payload must not exceed 65533 bytes.
  const size_t length = payload.size() + 2;
  std::vector<std::uint8_t> segment = {0xFF, 0xE1, std::uint8_t(length >> 8),
                                       std::uint8_t(length & 0xFF)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + static_cast<long>(at), segment.begin(), segment.end());
}

// Writes IFD0 with zero pointers, then each further IFD at the end of the buffer, patching its
// pointer just before. Entries are pushed in ascending tag order, as TIFF requires, which also
// puts the pointers last.
std::vector<std::uint8_t> MakeExifPayload(const ExifFields& f) {
  TiffWriter w(f.littleEndian);
  w.bytes = {static_cast<std::uint8_t>(f.littleEndian ? 'I' : 'M'),
             static_cast<std::uint8_t>(f.littleEndian ? 'I' : 'M')};
  w.U16(42);
  // IFD0 follows the 8-byte header directly, and pointTo counts on that.
  w.U32(8);
  std::vector<Entry> ifd0;
  if (f.make)
    ifd0.push_back(Ascii(0x010F, *f.make));
  if (f.model)
    ifd0.push_back(Ascii(0x0110, *f.model));
  // Low byte first whatever the file's order, as WriteIfd expects of a SHORT.
  if (f.orientation)
    ifd0.push_back(
        {0x0112, 3, {std::uint8_t(*f.orientation & 0xFF), std::uint8_t(*f.orientation >> 8)}, 1});
  if (f.dateTime)
    ifd0.push_back(Ascii(0x0132, *f.dateTime));
  const bool hasExifIfd = f.dateTimeOriginal.has_value() || f.offsetTimeOriginal.has_value();
  // The zero is a placeholder: the offset is not known until IFD0 and its strings have been
  // written.
  if (hasExifIfd)
    ifd0.push_back({0x8769, 4, {0, 0, 0, 0}, 1});
  if (f.gpsTime)
    ifd0.push_back({0x8825, 4, {0, 0, 0, 0}, 1});
  WriteIfd(w, ifd0, f.littleEndian);
  // Point the IFD pointers (the last entries of IFD0) at the IFDs written next.
  const auto pointTo = [&](size_t index) {
    // Skips the header, the entry count, the earlier entries and this entry's tag, type and count:
    // index 3 gives 8 + 2 + 36 + 8 = 54. The pointer receives the current end of the buffer, so
    // call this right before the WriteIfd it belongs to.
    w.Put32At(8 + 2 + index * 12 + 8, static_cast<std::uint32_t>(w.bytes.size()));
  };
  if (hasExifIfd) {
    // When there is a GPS pointer it is the last entry, and the Exif pointer stands just before
    // it.
    pointTo(ifd0.size() - (f.gpsTime ? 2 : 1));
    std::vector<Entry> exif;
    if (f.dateTimeOriginal)
      exif.push_back(Ascii(0x9003, *f.dateTimeOriginal));
    if (f.offsetTimeOriginal)
      exif.push_back(Ascii(0x9011, *f.offsetTimeOriginal));
    WriteIfd(w, exif, f.littleEndian);
  }
  if (f.gpsTime) {
    pointTo(ifd0.size() - 1);
    // Hours, minutes, seconds as rationals n/1, in the file's byte order.
    TiffWriter rationals(f.littleEndian);
    // Positions of the two-digit fields: "2006:12:16 12:42:05" gives 12/1, 42/1 and 5/1. Text
    // without digits at one of them throws.
    for (const size_t at : {11, 14, 17}) {
      rationals.U32(static_cast<std::uint32_t>(std::stoul(f.gpsTime->substr(at, 2))));
      rationals.U32(1);
    }
    WriteIfd(w, {{0x0007, 5, rationals.bytes, 3}, Ascii(0x001D, f.gpsTime->substr(0, 10))},
             f.littleEndian);
  }
  std::vector<std::uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), w.bytes.begin(), w.bytes.end());
  return payload;
}

std::vector<std::uint8_t> MakeJpeg(int width, int height, const ExifFields* exif, int seed,
                                   bool jfifFirst, bool fullChroma) {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Distinct quadrants and a gradient, so every turn and mirror gives other pixels.
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
      // The max keeps a side of one pixel from dividing by zero.
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
      // Top left gets 180, bottom left 120, top right 60 and bottom right 0; each step of seed
      // adds 7, wrapping at 256.
      p[2] = static_cast<std::uint8_t>(((x < width / 2) * 2 + (y < height / 2)) * 60 + seed * 7);
    }
  tjhandle handle = tjInitCompress();
  // Left null so that libturbojpeg allocates the output, which therefore goes back through tjFree
  // once copied.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                  fullChroma ? TJSAMP_444 : TJSAMP_420, 90, 0) != 0)
    throw std::runtime_error(tjGetErrorStr2(handle));
  std::vector<std::uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  // libturbojpeg writes SOI and a JFIF APP0; drop the APP0 unless asked to keep it first.
  size_t afterSoi = 2;
  if (out[2] == 0xFF && out[3] == 0xE0) {
    // The length field leaves out the marker, hence the 2: a field of 16 means 18 bytes to drop or
    // step over.
    const size_t app0Length = (out[4] << 8 | out[5]) + 2;
    if (!jfifFirst)
      out.erase(out.begin() + 2, out.begin() + 2 + app0Length);
    else
      afterSoi = 2 + app0Length;
  }
  if (exif)
    InsertExifSegment(out, afterSoi, *exif);
  return out;
}

std::vector<std::uint8_t> MakeNoisyJpeg(int width, int height, const ExifFields* exif,
                                        unsigned seed) {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // Xorshift never leaves zero, so the 1 gives seed 0 a working state. Equal seeds give equal
  // pixels.
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : rgb) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95,
                  0) != 0)
    throw std::runtime_error(tjGetErrorStr2(handle));
  std::vector<std::uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  // Unlike MakeJpeg, this keeps the encoder's APP0, so the EXIF segment ends up in front of it.
  if (exif)
    InsertExifSegment(out, 2, *exif);
  return out;
}

// Steps from segment to segment by their big-endian lengths, starting after SOI.
std::vector<std::uint8_t> ExifSegmentOf(const std::vector<std::uint8_t>& jpeg) {
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const size_t length = static_cast<size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
    // Other data such as XMP also travels in APP1, so the marker alone does not decide.
    if (jpeg[at + 1] == 0xE1 && at + 10 <= jpeg.size() &&
        std::equal(jpeg.begin() + at + 4, jpeg.begin() + at + 8, "Exif"))
      return std::vector<std::uint8_t>(jpeg.begin() + at, jpeg.begin() + at + 2 + length);
    // Entropy-coded data follows the scan header and cannot be walked by segment lengths.
    if (jpeg[at + 1] == 0xDA)
      break;
    at += 2 + length;
  }
  return {};
}

DecodedPicture DecodeJpeg(const std::vector<std::uint8_t>& jpeg) {
  DecodedPicture picture;
  tjhandle handle = tjInitDecompress();
  int subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &picture.width, &picture.height,
                          &subsamp, &colorspace) == 0) {
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    // A warning still leaves usable pixels and counts as decoded; other errors empty the picture.
    if (tjDecompress2(handle, jpeg.data(), jpeg.size(), picture.rgb.data(), picture.width, 0,
                      picture.height, TJPF_RGB, 0) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING)
      picture = {};
  }
  tjDestroy(handle);
  return picture;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this check covers both steps.
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened reads as empty, so check separately where its absence matters.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so this must be a writable string; afterwards it holds
  // the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "lumidrop-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors are collected here because a destructor must not throw. Each folder regains its rights
  // before the walk steps into it.
  std::error_code ec;
  // Give back write access where a test took it away, so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TestDataDir() {
  return LUMIDROP_TEST_DATA_DIR;
}

namespace {

void PutLe16(std::vector<std::uint8_t>& out, size_t at, std::uint16_t v) {
  out[at] = v & 0xFF;
  out[at + 1] = v >> 8;
}
void PutLe32(std::vector<std::uint8_t>& out, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
}

}  // namespace

std::vector<std::uint8_t> MakeRawFile(const std::vector<std::uint8_t>& preview,
                                      const std::vector<std::uint8_t>& thumbnail,
                                      std::uint16_t orientation) {
  // SOI, a lossless (SOF3) frame header of 16 x 16, one component; EOI.
  const std::vector<std::uint8_t> sensor = {0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x0B, 0x08, 0x00, 0x10,
                                            0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
  // Gives 74 for the SubIFD, 104 for IFD1 and 134 for the data. The factors 5, 2 and 2 must match
  // the entries written below, or the directories would overlap.
  constexpr size_t kIfd0 = 8, kSub = kIfd0 + 2 + 5 * 12 + 4, kIfd1 = kSub + 2 + 2 * 12 + 4,
                   kData = kIfd1 + 2 + 2 * 12 + 4;
  const size_t sensorAt = kData, previewAt = sensorAt + sensor.size(),
               thumbAt = previewAt + preview.size();
  // Zero-filled, so the links of the SubIFD and IFD1, which are not written below, end their
  // chains.
  std::vector<std::uint8_t> out(thumbAt + thumbnail.size());
  out[0] = out[1] = 'I';
  PutLe16(out, 2, 42);
  PutLe32(out, 4, kIfd0);
  // Fills slot i of a directory with a single value; a SHORT takes the first two of the four value
  // bytes. Tags must ascend with i.
  auto entry = [&](size_t ifd, int i, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    const size_t at = ifd + 2 + 12 * i;
    PutLe16(out, at, tag);
    PutLe16(out, at + 2, type);
    PutLe32(out, at + 4, 1);
    if (type == 3)
      PutLe16(out, at + 8, static_cast<std::uint16_t>(value));
    else
      PutLe32(out, at + 8, value);
  };
  PutLe16(out, kIfd0, 5);
  entry(kIfd0, 0, 0x0103, 3, 6);
  entry(kIfd0, 1, 0x0111, 4, sensorAt);
  entry(kIfd0, 2, 0x0112, 3, orientation);
  entry(kIfd0, 3, 0x0117, 4, sensor.size());
  // Only this entry leads to the preview; the link written next goes to IFD1.
  entry(kIfd0, 4, 0x014A, 4, kSub);
  PutLe32(out, kIfd0 + 2 + 5 * 12, kIfd1);
  PutLe16(out, kSub, 2);
  entry(kSub, 0, 0x0201, 4, previewAt);
  entry(kSub, 1, 0x0202, 4, preview.size());
  PutLe16(out, kIfd1, 2);
  entry(kIfd1, 0, 0x0201, 4, thumbAt);
  entry(kIfd1, 1, 0x0202, 4, thumbnail.size());
  std::copy(sensor.begin(), sensor.end(), out.begin() + sensorAt);
  std::copy(preview.begin(), preview.end(), out.begin() + previewAt);
  std::copy(thumbnail.begin(), thumbnail.end(), out.begin() + thumbAt);
  return out;
}

}  // namespace lumidrop::testing
