#pragma once

#include <string>
#include <string_view>

namespace lumidrop {

// Text from outside (a card's file names, a picture's maker and model) as it may be printed or
// logged: control characters (C0, DEL, C1) and the bidirectional embeddings, overrides and
// isolates are shown escaped ("\x1B", "\u202E"), so that no name can move the cursor, rewrite a
// terminal's screen, begin a forged log line or reverse what follows it. Everything else,
// invalid UTF-8 included, stays as it is; names on disk are never changed by it.
std::string EscapedForDisplay(std::string_view text);

}  // namespace lumidrop
