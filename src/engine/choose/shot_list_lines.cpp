/*
 * Writes a card's shot as one tab-separated line and turns such a line, or a bare path, back into
 * paths. Writing escapes each path before joining it in, and reading splits at tabs before
 * unescaping, so a raw tab separates fields while an escaped one belongs to a name. A line whose
 * first two fields do not fit the list's form is taken as a single path.
 */
#include "engine/choose/shot_list_lines.h"

namespace lumidrop {
namespace {

std::string Escaped(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Takes each backslash together with the character after it, left to right, so a doubled backslash
// followed by t gives a backslash and a t, not a tab.
std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has no partner and is kept, so ++i below stays inside the text.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // not one of ours: kept as written
        out += '\\';
        out += text[i];
    }
  }
  return out;
}

// The views point into line, whose text must outlive them. Empty fields are kept: two tabs in a
// row give an empty one between them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

// "YYYY-MM-DD HH:MM:SS" by its shape.
bool LooksLikeShotTime(std::string_view text) {
  constexpr std::string_view kShape = "0000-00-00 00:00:00";
  if (text.size() != kShape.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i])
      return false;
  }
  return true;
}

}  // namespace

std::string ShotListLine(const CatalogueShot& shot, const CardIdentity& card) {
  std::string line = ShotTimeText(shot);
  line += shot.state == LedgerState::kImported ? "\timported" : "\tnew";
  for (const CatalogueFile& file : shot.files) {
    line += '\t';
    line += Escaped(CardRelativePath(card, file.path));
  }
  return line;
}

std::vector<std::string> PathsOfListLine(std::string_view line) {
  // A raw CR at the end is taken as half of a CRLF line end; Escaped writes one in a name as a
  // backslash and r.
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (line.empty())
    return {};
  const std::vector<std::string_view> fields = Fields(line);
  std::vector<std::string> paths;
  if (fields.size() >= 3 && LooksLikeShotTime(fields[0]) &&
      (fields[1] == "new" || fields[1] == "imported")) {
    for (size_t i = 2; i < fields.size(); ++i)
      if (!fields[i].empty())
        paths.push_back(Unescaped(fields[i]));
    return paths;
  }
  paths.push_back(Unescaped(line));
  return paths;
}

std::string CardRelativeOfListed(const CardIdentity& card, const std::string& listed) {
  if (!listed.empty() && listed.front() == '/')
    return CardRelativePath(card, listed);
  // The prefix is removed as often as it is repeated: ././a.jpg becomes a.jpg.
  std::string_view relative = listed;
  while (relative.substr(0, 2) == "./") relative.remove_prefix(2);
  return std::string(relative);
}

}  // namespace lumidrop
