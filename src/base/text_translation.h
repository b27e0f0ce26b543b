#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lumidrop {

// Texts a person reads, in the user's language. The Japanese text is the source and the key;
// the programs install a translator at start (Qt's, from the .qm catalogue of the chosen
// language), and without one (the core's tests, a Japanese desktop) the source comes back as
// it is. The translator is called from any thread.
using TextTranslator = std::string (*)(const char* context, const char* source);
void InstallTextTranslator(TextTranslator translator);

// The text `source` of `context` in the user's language. Both must be string literals, so the
// catalogue's tools can collect them.
std::string UiText(const char* context, const char* source);

// `pattern` with %1 … %9 replaced by `args` in one pass: a file name holding "%2" stays as it
// is. A number without an argument, and every other "%", stay as written.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace lumidrop
