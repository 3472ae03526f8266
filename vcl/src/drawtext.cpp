// The layout of TCanvas::DrawText, the same for every device: lines, prefix
// ampersands, ellipsis, alignment and clipping are decided here and measured
// through the backend; a device only draws runs of text in one font.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"

namespace vcl {

namespace {

constexpr std::string_view kEllipsis = "...";

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharLength(std::string_view s, std::size_t at) {
  std::size_t end = at + 1;
  while (end < s.size() && IsContinuationByte(s[end])) ++end;
  return end - at;
}

// A line as it is shown: prefix ampersands taken out, and the byte offsets of
// the characters they underline.
struct TLine {
  std::string text;
  std::vector<std::size_t> underlined;
};

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

TLine ShownLine(std::string_view line, bool prefixes) {
  TLine out;
  if (!prefixes) {
    out.text = std::string(line);
    return out;
  }
  out.text.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '&') {
      out.text += line[i];
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '&') {
      out.text += '&';
      ++i;
    } else if (i + 1 < line.size()) {
      out.underlined.push_back(out.text.size());
    }
    // A lone '&' at the end of the line shows nothing.
  }
  return out;
}

int Width(TBackend& backend, const TFont& font, std::string_view s) {
  return s.empty() ? 0 : backend.TextExtent(font, s).Width;
}

// Cuts the line at a character boundary so that it and "..." fit `maxWidth`.
void EndEllipsis(TLine& line, TBackend& backend, const TFont& font, int maxWidth) {
  if (Width(backend, font, line.text) <= maxWidth) return;
  std::vector<std::size_t> cuts{0};  // candidate lengths, ascending
  for (std::size_t i = 1; i < line.text.size(); ++i)
    if (!IsContinuationByte(line.text[i])) cuts.push_back(i);
  // Wider prefixes never measure narrower, so search for the longest that fits.
  std::size_t lo = 0, hi = cuts.size();  // cuts[lo] fits (or is 0); cuts[hi] does not
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    std::string candidate = line.text.substr(0, cuts[mid]);
    candidate += kEllipsis;
    if (Width(backend, font, candidate) <= maxWidth)
      lo = mid;
    else
      hi = mid;
  }
  const std::size_t keep = cuts[lo];
  line.text.resize(keep);
  line.text += kEllipsis;
  std::erase_if(line.underlined, [keep](std::size_t at) { return at >= keep; });
}

}  // namespace

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags) {
  FDevice.NoteDrawText(text, rect, flags, *FFont, *FBrush);
  TBackend& backend = CurrentBackend();
  const bool singleLine = (flags & DT_SINGLELINE) != 0;
  const bool prefixes = (flags & DT_NOPREFIX) == 0;

  std::vector<TLine> lines;
  if (singleLine) {
    lines.push_back(ShownLine(text, prefixes));
  } else {
    for (std::string_view l : SplitLines(text)) lines.push_back(ShownLine(l, prefixes));
  }
  const int lineHeight = backend.TextExtent(*FFont, "").Height;
  const int textHeight = lineHeight * static_cast<int>(lines.size());

  if ((flags & DT_CALCRECT) != 0) {
    int widest = 0;
    for (const TLine& l : lines) widest = std::max(widest, Width(backend, *FFont, l.text));
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }

  int y = rect.Top;
  if (singleLine && (flags & DT_VCENTER) != 0)
    y = rect.Top + (rect.Height() - lineHeight) / 2;
  else if (singleLine && (flags & DT_BOTTOM) != 0)
    y = rect.Bottom - lineHeight;
  const int firstY = y;

  const bool clip = (flags & DT_NOCLIP) == 0;
  if (clip) {
    FDevice.Save();
    FDevice.IntersectClip(rect);
  }
  std::optional<TColor> background;
  if (FBrush->Style() == bsSolid) background = FBrush->Color();
  TFont underlinedFont;
  underlinedFont.Assign(FFont.get());
  underlinedFont.setStyle(FFont->Style() + TFontStyles{fsUnderline});

  for (TLine& line : lines) {
    if ((flags & DT_END_ELLIPSIS) != 0) EndEllipsis(line, backend, *FFont, rect.Width());
    int x = rect.Left;
    if ((flags & (DT_CENTER | DT_RIGHT)) != 0) {
      const int free = rect.Width() - Width(backend, *FFont, line.text);
      x += (flags & DT_CENTER) != 0 ? free / 2 : free;
    }
    // Runs alternate between plain text and single underlined characters.
    std::size_t at = 0;
    auto drawRun = [&](std::size_t from, std::size_t to, const TFont& font) {
      if (to <= from) return;
      const std::string_view run = std::string_view(line.text).substr(from, to - from);
      FDevice.DrawTextRun({x, y}, run, font, background);
      x += Width(backend, font, run);
    };
    for (std::size_t u : line.underlined) {
      drawRun(at, u, *FFont);
      const std::size_t end = u + CharLength(line.text, u);
      drawRun(u, end, underlinedFont);
      at = end;
    }
    drawRun(at, line.text.size(), *FFont);
    y += lineHeight;
  }
  if (clip) FDevice.Restore();
  return firstY - rect.Top + textHeight;
}

}  // namespace vcl
