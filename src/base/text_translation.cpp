/*
 * Fetches texts through a translator function kept in an atomic pointer, so that threads may ask
 * while it is being installed, and fills numbered placeholders in a pattern.
 */
#include "base/text_translation.h"

#include <atomic>

namespace lumidrop {
namespace {

std::atomic<TextTranslator> g_translator{nullptr};

}  // namespace

void InstallTextTranslator(TextTranslator translator) {
  g_translator.store(translator);
}

std::string UiText(const char* context, const char* source) {
  const TextTranslator translator = g_translator.load();
  return translator ? translator(context, source) : std::string(source);
}

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  const std::string_view* values = args.begin();
  std::string text;
  text.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char next = pattern[i + 1];
      // With one argument, "%2" gives index 1, which is not below 1, and stays as written; "%10"
      // is %1 followed by a 0.
      if (next >= '1' && next <= '9' && size_t(next - '1') < args.size()) {
        text += values[size_t(next - '1')];
        ++i;
        continue;
      }
    }
    text += c;
  }
  return text;
}

}  // namespace lumidrop
