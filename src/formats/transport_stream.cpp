/*
 * Digs the start of one elementary stream out of an MPEG transport stream. TransportLayoutOf comes
 * first, since the walks need its packet layout; FindStreamPid then goes from the PAT to the PMT
 * to the wanted PID, and ElementaryStreamStart joins the payloads under that PID. Both run on
 * ForEachTransportPacket from the start of the stream, and their visitors return true to end the
 * walk early.
 */
#include "formats/transport_stream.h"

namespace lumidrop {
namespace {

constexpr std::uint8_t kSyncByte = 0x47;
constexpr std::uint16_t kPatPid = 0;
constexpr std::uint8_t kPatTableId = 0;
constexpr std::uint8_t kPmtTableId = 2;

// The section a table packet starts: after its pointer field, up to the section's length
// without its CRC; an empty window when it does not fit the packet.
ByteReader SectionOf(const ByteReader& payload, std::uint8_t tableId) {
  // The pointer field says how many bytes to skip before the section, so 0 puts it at byte 1.
  const std::uint64_t start = 1 + std::uint64_t{payload.U8(0)};
  const ByteReader head = payload.Sub(start, 3);
  if (!payload.ok() || !head.ok() || head.U8(0) != tableId)
    return payload.Sub(0, 0);
  // The low 12 bits count the bytes after these three, four of CRC included. A PAT with one
  // program has length 13, which gives a window of 12 bytes: eight of header and one entry of
  // four.
  const std::uint64_t length = head.U16(1) & 0x0FFF;
  if (length < 4)
    return payload.Sub(0, 0);
  return payload.Sub(start, 3 + length - 4);
}

}  // namespace

std::optional<TransportLayout> TransportLayoutOf(const ByteSource& stream) {
  const ByteReader bytes(stream, ByteOrder::kBig);
  // Sync bytes are looked for at 0 and 188, then at 4 and 196.
  for (const TransportLayout layout : {TransportLayout{188, 0}, TransportLayout{192, 4}}) {
    if (bytes.Has(layout.prefix + layout.packetSize, 1) && bytes.U8(layout.prefix) == kSyncByte &&
        bytes.U8(layout.prefix + layout.packetSize) == kSyncByte)
      return layout;
  }
  return std::nullopt;
}

void ForEachTransportPacket(const ByteSource& stream, const TransportLayout& layout,
                            const std::function<bool(const TransportPacket&)>& visit) {
  const ByteReader bytes(stream, ByteOrder::kBig);
  std::uint64_t at = layout.prefix;
  for (int left = kMaxTransportPackets; left > 0 && bytes.Has(at, 188); --left) {
    const ByteReader packet = bytes.Sub(at, 188);
    if (packet.U8(0) != kSyncByte)
      return;
    const std::uint8_t control = packet.U8(3);
    TransportPacket p;
    p.pid = packet.U16(1) & 0x1FFF;
    p.unitStart = (packet.U8(1) & 0x40) != 0;
    std::uint64_t payload = 4;
    // With a field of 7 bytes the payload starts at 4 + 1 + 7 = 12 and has 176 bytes; with 183 it
    // would start at 188, so visit is not called.
    if (control & 0x20)  // an adaptation field first: its length, then it
      payload += 1 + std::uint64_t{packet.U8(4)};
    if ((control & 0x10) && payload < 188 && packet.ok()) {
      p.payload = at + payload;
      p.payloadSize = 188 - payload;
      if (visit(p))
        return;
    }
    at += layout.packetSize;
  }
}

std::optional<std::uint16_t> FindStreamPid(const ByteSource& stream, const TransportLayout& layout,
                                           std::uint8_t streamType) {
  const ByteReader bytes(stream, ByteOrder::kBig);
  std::optional<std::uint16_t> pmtPid, found;
  bool pmtRead = false;
  ForEachTransportPacket(stream, layout, [&](const TransportPacket& p) {
    if (!p.unitStart)
      return false;
    const ByteReader payload = bytes.Sub(p.payload, p.payloadSize);
    if (p.pid == kPatPid && !pmtPid) {
      // Programs from byte 8: a number and a PID each; number 0 names the network table.
      const ByteReader section = SectionOf(payload, kPatTableId);
      for (std::uint64_t at = 8; section.Has(at, 4); at += 4) {
        if (section.U16(at) != 0) {
          pmtPid = section.U16(at + 2) & 0x1FFF;
          break;
        }
      }
    } else if (pmtPid && p.pid == *pmtPid) {
      // Set before the section is read, so the first PMT packet ends the search even when it lists
      // no such stream.
      pmtRead = true;
      const ByteReader section = SectionOf(payload, kPmtTableId);
      // Streams after the program's own descriptors: a type, a PID and descriptors each.
      std::uint64_t at = 12 + (section.U16(10) & 0x0FFF);
      while (section.ok() && section.Has(at, 5)) {
        if (section.U8(at) == streamType) {
          found = section.U16(at + 1) & 0x1FFF;
          break;
        }
        // Each step is at least 5 bytes, so the loop ends whatever the lengths say.
        at += 5 + (section.U16(at + 3) & 0x0FFF);
      }
    }
    return pmtRead;
  });
  return found;
}

std::vector<std::uint8_t> ElementaryStreamStart(const ByteSource& stream,
                                                const TransportLayout& layout, std::uint16_t pid,
                                                int maxUnits, size_t maxBytes) {
  const ByteReader bytes(stream, ByteOrder::kBig);
  std::vector<std::uint8_t> data;
  int units = 0;
  ForEachTransportPacket(stream, layout, [&](const TransportPacket& p) {
    if (p.pid != pid)
      return false;
    std::uint64_t from = 0;
    if (p.unitStart) {
      // Stops at the start of the unit after the last wanted one, so that one's later packets are
      // still taken.
      if (units++ == maxUnits)
        return true;
      // A PES header: start code, stream id, length, two flag bytes, its data's length.
      const ByteReader header = bytes.Sub(p.payload, std::min<std::uint64_t>(p.payloadSize, 9));
      if (!header.Matches(0, std::string_view("\0\0\1", 3)) || !header.Has(8, 1))
        return true;
      from = 9 + std::uint64_t{header.U8(8)};
    } else if (units == 0) {
      return false;  // the tail of a unit begun before the file
    }
    if (from >= p.payloadSize)
      return false;
    // data never grows past maxBytes, so the subtraction cannot wrap.
    const size_t count =
        static_cast<size_t>(std::min<std::uint64_t>(p.payloadSize - from, maxBytes - data.size()));
    const size_t old = data.size();
    data.resize(old + count);
    if (!stream.Read(p.payload + from, data.data() + old, count)) {
      // Drops the bytes just added, so a failed read leaves no filler in the result.
      data.resize(old);
      return true;
    }
    return data.size() >= maxBytes;
  });
  return data;
}

}  // namespace lumidrop
