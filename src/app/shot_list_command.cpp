/*
 * Prints a card's shots one line each, and turns a list of paths back into a choice of files. The
 * reading half first indexes the catalogue by path relative to the card, then looks up each listed
 * path under the same kind of key and takes the whole shot it belongs to. An unknown path is
 * reported and counted, and the reading goes on.
 */
#include "app/shot_list_command.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "base/text_translation.h"
#include "engine/choose/shot_list_lines.h"
#include "engine/run/stills_zones.h"
#include "engine/verify/import_ledger.h"
#include "metadata/display_text.h"

namespace lumidrop {

void PrintShotList(std::vector<CatalogueShot>& shots, const CatalogueRules& rules,
                   const std::string& source, ImportLedger* ledger, const CardIdentity& card,
                   std::FILE* out) {
  StillsZones zones(source, rules.exts, rules.saveDir);
  for (CatalogueShot& shot : shots) {
    NameShot(shot, rules, &zones);
    if (ledger)
      LookUpShot(shot, *ledger, card);
    std::fprintf(out, "%s\n", ShotListLine(shot, card).c_str());
  }
}

ListedChoice ReadListedChoice(std::FILE* in, const std::vector<CatalogueShot>& shots,
                              const CardIdentity& card, std::FILE* err) {
  // Each file of the card by its path relative to the card, with the shot it belongs to.
  std::unordered_map<std::string, const CatalogueShot*> byPath;
  // The map points into shots, which must stay unchanged while the list is read.
  for (const CatalogueShot& shot : shots)
    for (const CatalogueFile& file : shot.files)
      byPath.emplace(CardRelativePath(card, file.path), &shot);
  ListedChoice choice;
  char* raw = nullptr;
  size_t capacity = 0;
  // getline may move the buffer as it grows, so the guard keeps the address of raw and frees
  // whatever raw points to at the end.
  const std::unique_ptr<char*, void (*)(char**)> release(&raw, [](char** p) { std::free(*p); });
  ssize_t length;
  while ((length = ::getline(&raw, &capacity, in)) >= 0) {
    std::string_view line(raw, static_cast<size_t>(length));
    if (!line.empty() && line.back() == '\n')
      line.remove_suffix(1);
    for (const std::string& listed : PathsOfListLine(line)) {
      const auto found = byPath.find(CardRelativeOfListed(card, listed));
      if (found == byPath.end()) {
        std::fprintf(err, "lumidrop-import: %s\n",
                     FillText(UiText("ImportCommand",
                                     "転送元にない, または転送対象でないファイル"
                                     "です: %1"),
                              {EscapedForDisplay(listed)})
                         .c_str());
        ++choice.notOnCard;
        continue;
      }
      for (const CatalogueFile& file : found->second->files) choice.chosen.insert(file.path);
    }
  }
  // getline returns -1 at the end and on an error alike; the stream's error flag tells them apart.
  choice.readFailed = std::ferror(in) != 0;
  return choice;
}

}  // namespace lumidrop
