/*
 * Reads the description and version text that a loaded module carries as named resources. A module
 * exposes these through an exported VclModuleResources function; ModuleResources calls it, and
 * ResourceText looks up a named blob and views its bytes as text. ParseVersionInfo splits
 * VERSIONINFO text into key=value lines and requires FileVersion and ProductVersion, each parsed
 * into four 16-bit parts by ParseVersionNumber.
 */
#include "vcl/moduleinfo.h"

#include <charconv>

namespace vcl {

namespace {

// Only the back loses CR and LF, so a line split at '\n' from "\r\n" text loses its '\r' too.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::string_view ResourceText(HMODULE module, std::string_view name) {
  const TResourceModule resources = ModuleResources(module);
  // A module without a lookup function yields an empty view rather than an error.
  if (resources.Find == nullptr) return {};
  const auto bytes = resources.Find(name);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string VersionToString(const TVersionNumber& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

std::optional<TVersionNumber> ParseVersionNumber(std::string_view text) {
  TVersionNumber v{};
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  std::size_t part = 0;
  while (true) {
    // Reached only when a fifth part follows, as in "1.2.3.4.5".
    if (part == v.size()) return std::nullopt;
    const std::size_t dot = text.find('.');
    const std::string_view piece = text.substr(0, dot);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end test rejects trailing text such as "3a", where from_chars stops before the 'a'.
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || value > 0xFFFF)
      return std::nullopt;
    v[part++] = static_cast<std::uint16_t>(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return v;
}

TModuleVersion ParseVersionInfo(std::string_view text) {
  TModuleVersion info;
  bool haveFile = false;
  bool haveProduct = false;
  int lineNo = 0;
  while (!text.empty()) {
    // Blank lines are counted too, so the line number in an error matches the text.
    ++lineNo;
    const std::size_t eol = text.find('\n');
    const std::string_view line = Trim(text.substr(0, eol));
    // A last line with no newline is consumed whole.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      throw Exception("Version information, line " + std::to_string(lineNo) + ": no '=' in \"" +
                      std::string(line) + "\"");
    std::string key(Trim(line.substr(0, eq)));
    std::string value(Trim(line.substr(eq + 1)));
    if (key == "FileVersion" || key == "ProductVersion") {
      const auto number = ParseVersionNumber(value);
      if (!number)
        throw Exception("Version information: " + key + " \"" + value +
                        "\" is not a version number");
      (key == "FileVersion" ? info.FileVersion : info.ProductVersion) = *number;
      (key == "FileVersion" ? haveFile : haveProduct) = true;
    }
    // Every pair, the two versions included, is kept in file order; a repeated version key is kept
    // twice, and its later value wins.
    info.Fields.emplace_back(std::move(key), std::move(value));
  }
  if (!haveFile) throw Exception("Version information has no FileVersion");
  if (!haveProduct) throw Exception("Version information has no ProductVersion");
  return info;
}

TResourceModule ModuleResources(HMODULE module) {
  using TResourcesFn = const TResourceModule* (*)();
  auto fn = reinterpret_cast<TResourcesFn>(GetProcAddress(module, "VclModuleResources"));
  if (fn == nullptr) return {};
  const TResourceModule* resources = fn();
  // A missing export or a null result gives an empty TResourceModule, whose null Find the callers
  // treat as "no resources".
  return resources != nullptr ? *resources : TResourceModule{};
}

void LoadBitmapResource(TBitmap& bitmap, HMODULE module, std::string_view name) {
  LoadBitmapResource(bitmap, ModuleResources(module), name);
}

std::string GetModuleDescription(HMODULE module) {
  std::string_view text = ResourceText(module, "DESCRIPTION");
  // Only the first line of DESCRIPTION is kept; a missing resource gives an empty string.
  text = text.substr(0, text.find('\n'));
  return std::string(Trim(text));
}

std::optional<TModuleVersion> GetModuleVersion(HMODULE module) {
  const std::string_view text = ResourceText(module, "VERSIONINFO");
  // A missing resource gives nullopt, but a present, malformed one throws from ParseVersionInfo.
  if (text.empty()) return std::nullopt;
  return ParseVersionInfo(text);
}

}  // namespace vcl
