#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "formats/byte_reader.h"

namespace lumidrop {

// How an MPEG transport stream lays out its packets: 188 bytes each, or 192 with a time code
// of 4 bytes before each (the BDAV streams of AVCHD's .MTS and .M2TS files).
struct TransportLayout {
  unsigned packetSize = 188;
  unsigned prefix = 0;  // bytes before each packet's sync byte
};

// The layout of a stream whose first two packets begin with the sync byte; nothing otherwise.
std::optional<TransportLayout> TransportLayoutOf(const ByteSource& stream);

// One packet: its program id, whether a payload unit (a PES packet, a table section) starts in
// it, and where its payload lies in the stream.
struct TransportPacket {
  std::uint16_t pid = 0;
  bool unitStart = false;
  std::uint64_t payload = 0;
  std::uint64_t payloadSize = 0;
};

// How many packets one walk looks at: the first of a movie, which name its streams and carry
// its first pictures (about 1.5 MiB).
inline constexpr int kMaxTransportPackets = 8192;

// Calls visit for each packet from the start, at most kMaxTransportPackets, until visit returns
// true; stops at a packet without its sync byte.
void ForEachTransportPacket(const ByteSource& stream, const TransportLayout& layout,
                            const std::function<bool(const TransportPacket&)>& visit);

// The program id of the first stream of streamType (0x1B: H.264 video) in the first program
// the stream's tables name (PAT, then that program's PMT); nothing without one.
std::optional<std::uint16_t> FindStreamPid(const ByteSource& stream, const TransportLayout& layout,
                                           std::uint8_t streamType);

// The first bytes of the elementary stream carried under pid: the payloads of its first
// maxUnits PES packets with their headers left out, at most maxBytes in all.
std::vector<std::uint8_t> ElementaryStreamStart(const ByteSource& stream,
                                                const TransportLayout& layout, std::uint16_t pid,
                                                int maxUnits, size_t maxBytes);

}  // namespace lumidrop
