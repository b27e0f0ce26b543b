/*
 * Reads and patches TIFF data by offsets counted from its header. ReadHeader comes first, as it
 * sets the byte order that later reads and writes use. Reads and writes check their range before
 * touching the bytes and report a miss by an empty optional or false. The entry arguments are
 * offsets of 12-byte directory entries, as WalkIfd passes them, with the value field at entry + 8.
 */
#include "formats/tiff_structure.h"

#include "formats/tiff_tags.h"

namespace lumidrop {

// firstIfd is set only on success and is not checked against the window here; WalkIfd finds out
// when it reads there.
bool TiffStructure::ReadHeader(std::uint32_t& firstIfd, bool strictMagic) {
  if (!bytes_.Has(0, 8))
    return false;
  if (bytes_.Matches(0, "II"))
    bytes_.SetOrder(ByteOrder::kLittle);
  else if (bytes_.Matches(0, "MM"))
    bytes_.SetOrder(ByteOrder::kBig);
  else
    return false;
  if (strictMagic && bytes_.U16(2) != 42)
    return false;
  firstIfd = bytes_.U32(4);
  return true;
}

std::optional<std::uint16_t> TiffStructure::Read16(std::uint64_t at) const {
  if (!bytes_.Has(at, 2))
    return std::nullopt;
  return bytes_.U16(at);
}

std::optional<std::uint32_t> TiffStructure::Read32(std::uint64_t at) const {
  if (!bytes_.Has(at, 4))
    return std::nullopt;
  return bytes_.U32(at);
}

std::optional<std::uint64_t> TiffStructure::ValuesAt(std::uint16_t type, std::uint32_t count,
                                                     std::uint64_t entry) const {
  std::uint64_t unit = 0;
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      unit = 1;
      break;
    case 3:  // SHORT
    case 8:  // SSHORT
      unit = 2;
      break;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      unit = 4;
      break;
    default:  // the rationals and doubles: eight bytes
      unit = 8;
  }
  // The product is formed in 64 bits, so a large count cannot wrap. Two SHORTs take 4 bytes and
  // stand in the entry; three take 6, so the field holds their offset instead.
  const std::uint64_t length = unit * count;
  std::uint64_t at = entry + 8;
  if (length > 4) {
    const auto offset = Read32(entry + 8);
    if (!offset)
      return std::nullopt;
    at = *offset;
  }
  if (!bytes_.Has(at, length))
    return std::nullopt;
  return at;
}

std::optional<std::uint32_t> TiffStructure::Number(std::uint16_t type, std::uint64_t entry) const {
  if (type == tiff::kShort)
    return Read16(entry + 8);
  if (type == tiff::kLong || type == tiff::kIfd)
    return Read32(entry + 8);
  return std::nullopt;
}

std::optional<std::string> TiffStructure::Ascii(std::uint32_t count, std::uint64_t entry,
                                                size_t limit) const {
  if (count == 0 || count > limit)
    return std::nullopt;
  const auto at = ValuesAt(tiff::kAscii, count, entry);
  if (!at)
    return std::nullopt;
  std::string text = bytes_.Text(*at, count, limit);
  if (!bytes_.ok())
    return std::nullopt;
  return text;
}

bool TiffEditor::Write16(std::uint64_t at, std::uint16_t value) {
  if (!bytes().Has(at, 2))
    return false;
  const bool little = littleEndian();
  // 0x1234 is stored as 34 12 in little-endian order and as 12 34 in big-endian order.
  data_[at + (little ? 0 : 1)] = static_cast<unsigned char>(value & 0xFF);
  data_[at + (little ? 1 : 0)] = static_cast<unsigned char>(value >> 8);
  return true;
}

bool TiffEditor::Write32(std::uint64_t at, std::uint32_t value) {
  // Checking all four bytes up front keeps a value from being half written.
  if (!bytes().Has(at, 4))
    return false;
  const bool little = littleEndian();
  return Write16(at + (little ? 0 : 2), static_cast<std::uint16_t>(value & 0xFFFF)) &&
         Write16(at + (little ? 2 : 0), static_cast<std::uint16_t>(value >> 16));
}

bool TiffEditor::WriteNumber(std::uint16_t type, std::uint64_t entry, std::uint32_t value) {
  // 70000 is refused for a SHORT rather than cut to its low 16 bits.
  if (type == tiff::kShort)
    return value <= 0xFFFF && Write16(entry + 8, static_cast<std::uint16_t>(value));
  return type == tiff::kLong && Write32(entry + 8, value);
}

}  // namespace lumidrop
