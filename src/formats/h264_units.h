#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lumidrop {

// How many NAL units, or SEI messages of one unit, one walk looks at.
inline constexpr int kMaxH264Units = 4096;

// Calls visit for each NAL unit of an H.264 byte stream (units after start codes 00 00 01)
// with its type and its payload (the bytes after its header, emulation prevention bytes
// removed), until visit returns true. Only units of the types wanted are unescaped; a unit
// with its forbidden bit set ends the walk.
void ForEachNalUnit(
    std::span<const std::uint8_t> stream, std::span<const std::uint8_t> wanted,
    const std::function<bool(std::uint8_t type, std::span<const std::uint8_t> payload)>& visit);

// Calls visit for each message of an SEI unit's payload with its type and its bytes, until
// visit returns true; stops at damage or the trailing bits.
void ForEachSeiMessage(
    std::span<const std::uint8_t> sei,
    const std::function<bool(unsigned type, std::span<const std::uint8_t> message)>& visit);

inline constexpr std::uint8_t kSeiUnitType = 6;
inline constexpr unsigned kUserDataUnregistered = 5;  // a UUID, then the writer's own bytes

}  // namespace lumidrop
