/*
 * Skips a UTF-8 byte order mark and then blanks, and judges the head by what it begins with.
 */
#include "formats/xmp_packet.h"

namespace lumidrop {

bool IsXmpPacket(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF")
    head.remove_prefix(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n'))
    head.remove_prefix(1);
  if (head.substr(0, 9) == "<?xpacket" || head.substr(0, 10) == "<x:xmpmeta" ||
      head.substr(0, 10) == "<x:xapmeta")
    return true;
  // Any XML file may begin with a declaration, so the element must also stand somewhere in head.
  return head.substr(0, 5) == "<?xml" && (head.find("<x:xmpmeta") != std::string_view::npos ||
                                          head.find("<x:xapmeta") != std::string_view::npos);
}

}  // namespace lumidrop
