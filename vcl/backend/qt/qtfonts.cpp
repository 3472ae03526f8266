/*
 * Turns a font description into a Qt font and its metrics once, keeping each result in a map keyed
 * by name, height and style bits.
 */
#include "qtfonts.h"

#include <map>
#include <string>
#include <tuple>

#include "qtconvert.h"

namespace vcl::qt {

const TResolvedFont& ResolveFont(const TFont& font) {
  using Key = std::tuple<std::string, int, unsigned>;
  static std::map<Key, TResolvedFont> cache;
  Key key{font.Name(), font.Height(), static_cast<unsigned>(font.Style().ToBits())};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Past 256 entries the whole map is dropped rather than trimmed, so later lookups resolve
  // afresh.
  if (cache.size() > 256) cache.clear();  // a program that makes up fonts endlessly
  QFont f = FontFor(font);
  return cache.emplace(key, TResolvedFont{f, QFontMetrics(f)}).first->second;
}

}  // namespace vcl::qt
