// The layout of TCanvas::DrawText, the same for every device: lines, prefix
// ampersands, ellipsis, alignment and clipping are decided here and measured
// through the canvas's device; a device only draws runs of text in one font.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/backend.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/private/backendgeneration.h"

namespace vcl {

namespace {

constexpr std::string_view kEllipsis = "...";

// Text can be longer than anything that can be seen of it: a caption of
// megabytes, or letters thousands of pixels wide. Only what can be seen is
// measured in full, shaped and drawn. Runs of at most this many bytes are
// taken whole, whatever their width: cutting them saves nothing.
constexpr std::size_t kShortRun = 16;
// Letters in lines up to this tall are copied from the glyph cache, and
// those past the edge of what can be seen cost next to nothing: runs of them
// up to kSmallLettersRun bytes are taken whole too (shaping one costs less than
// measuring prefixes of it to find where it leaves sight, and an ordinary
// caption is measured whole anyway to size its control), and runs up to
// kMeasuredWhole bytes are measured whole before their prefixes are.
constexpr int kSmallLetters = 64;
constexpr std::size_t kSmallLettersRun = 256;
constexpr std::size_t kMeasuredWhole = 1024;
// Beyond this many bytes a line that ends in an ellipsis is searched for its
// cut only in a prefix known to be too wide, not measured whole.
constexpr std::size_t kLongLine = 256;
// No character advances the pen by more than this many line heights (the
// widest letters are about two em wide): a run shorter than its room over
// this is known to fit without measuring it.
constexpr int kWidestCharacter = 3;
// Characters drawn at most for each visible pixel: more would be marks
// stacked on one another, which add nothing that can be told apart.
constexpr std::int64_t kCharactersPerPixel = 4;

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharLength(std::string_view s, std::size_t at) {
  std::size_t end = at + 1;
  while (end < s.size() && IsContinuationByte(s[end])) ++end;
  return end - at;
}

// A line as it is shown: prefix ampersands taken out, and the byte offsets of
// the characters they underline. A line that needs no change is shown from the
// caller's text without a copy.
class TLine {
 public:
  TLine(std::string_view line, bool prefixes) : FView(line) {
    if (!prefixes || line.find('&') == std::string_view::npos) return;
    FOwned.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '&') {
        FOwned += line[i];
        continue;
      }
      if (i + 1 < line.size() && line[i + 1] == '&') {
        FOwned += '&';
        ++i;
      } else if (i + 1 < line.size()) {
        underlined.push_back(FOwned.size());
      }
      // A lone '&' at the end of the line shows nothing.
    }
    FView = FOwned;
  }
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  std::string_view Text() const { return FView; }
  // Keeps the first `keep` bytes and appends `tail`.
  void Cut(std::size_t keep, std::string_view tail) {
    std::string cut(FView.substr(0, keep));
    cut += tail;
    FOwned = std::move(cut);
    FView = FOwned;
    std::erase_if(underlined, [keep](std::size_t at) { return at >= keep; });
  }

  std::vector<std::size_t> underlined;

 private:
  std::string_view FView;
  std::string FOwned;
};

// Calls `fn` with each line of `text` (the whole text in single-line mode);
// returns the number of lines.
template <typename Fn>
int ForEachLine(std::string_view text, bool singleLine, Fn&& fn) {
  if (singleLine) {
    fn(text);
    return 1;
  }
  int count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    fn(text.substr(start, i - start));
    ++count;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  fn(text.substr(start));
  return count + 1;
}

int Width(TCanvasDevice& device, const TFont& font, std::string_view s) {
  return s.empty() ? 0 : device.TextExtent(font, s).Width;
}

// The offset of the character boundary at or before `at`.
std::size_t BoundaryBefore(std::string_view s, std::size_t at) {
  if (at >= s.size()) return s.size();
  while (at > 0 && IsContinuationByte(s[at])) --at;
  return at;
}

// Whether the character at `at` is a combining mark of the blocks that hold
// them (accents and the like, drawn on the letter before them).
bool IsMarkAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
  };
  const unsigned b0 = byte(at), b1 = byte(at + 1), b2 = byte(at + 2);
  if ((b0 & 0xE0) == 0xC0) {
    const unsigned c = (b0 & 0x1F) << 6 | (b1 & 0x3F);
    return c >= 0x300 && c <= 0x36F;
  }
  if ((b0 & 0xF0) != 0xE0) return false;
  const unsigned c = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
  return (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// A cut at `at` moved past the marks that follow it: a letter cut from its
// accents would be shown without them.
std::size_t PastMarks(std::string_view s, std::size_t at) {
  while (at < s.size() && IsMarkAt(s, at)) at += CharLength(s, at);
  return at;
}

// The shortest prefix of `run` found to reach `room` pixels or more (so that
// the rest of it cannot be seen), measured on prefixes that double in
// length; the whole run when it is short or narrower than `room`.
std::string_view VisiblePrefix(TCanvasDevice& device, const TFont& font, std::string_view run,
                               std::int64_t room, int lineHeight) {
  if (run.size() <= kShortRun) return run;
  if (room <= 0) return run.substr(0, 0);
  if (static_cast<std::int64_t>(run.size()) * kWidestCharacter * std::max(lineHeight, 1) <= room)
    return run;
  const bool small = lineHeight <= kSmallLetters;
  if (small && run.size() <= kSmallLettersRun) return run;
  // A run this short has usually been measured whole already, to size its
  // control or to place its ellipsis.
  if (small && run.size() <= kMeasuredWhole && Width(device, font, run) < room) return run;
  // Four bytes at most to a character.
  const std::int64_t cap = 4 * kCharactersPerPixel * room + static_cast<std::int64_t>(kShortRun);
  if (static_cast<std::int64_t>(run.size()) > cap)
    run = run.substr(0, BoundaryBefore(run, static_cast<std::size_t>(cap)));
  for (std::size_t n = small ? kSmallLettersRun : 1;; n *= 2) {
    const std::size_t cut = PastMarks(run, BoundaryBefore(run, n));
    if (cut >= run.size()) return run;
    if (cut > 0 && Width(device, font, run.substr(0, cut)) >= room) return run.substr(0, cut);
  }
}

// Cuts the line at a character boundary so that it and "..." fit `maxWidth`.
// Returns the width of the line as it is then shown, or -1 where that was
// not measured. `visibleRight` is where what can be seen of the line ends: a
// long line whose ellipsis would lie beyond it is cut to what can be seen.
int EndEllipsis(TLine& line, TCanvasDevice& device, const TFont& font, int maxWidth,
                std::int64_t visibleRight, int lineHeight) {
  std::string_view text = line.Text();
  if (text.size() > kLongLine) {
    // The shown text reaches at least this far whatever is cut, and no
    // character is wider than the margin allowed for it.
    const std::int64_t ellipsisFrom = std::int64_t{maxWidth} - Width(device, font, kEllipsis) -
                                      std::int64_t{kWidestCharacter} * lineHeight;
    if (ellipsisFrom > visibleRight) {
      const std::string_view seen = VisiblePrefix(device, font, text, visibleRight, lineHeight);
      if (seen.size() < text.size()) line.Cut(seen.size(), {});
      return -1;
    }
    // A prefix too wide already bounds the search; a line with none fits.
    const std::string_view tooWide =
        VisiblePrefix(device, font, text, std::int64_t{maxWidth} + 1, lineHeight);
    if (tooWide.size() == text.size() && Width(device, font, text) <= maxWidth)
      return Width(device, font, text);
    text = tooWide;
  } else {
    const int whole = Width(device, font, text);
    if (whole <= maxWidth) return whole;
  }
  std::vector<std::size_t> cuts{0};  // candidate lengths, ascending
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!IsContinuationByte(text[i])) cuts.push_back(i);
  if (text.size() < line.Text().size()) cuts.push_back(text.size());
  // Wider prefixes never measure narrower, so search for the longest that fits.
  std::size_t lo = 0, hi = cuts.size();  // cuts[lo] fits (or is 0); cuts[hi] does not
  int loWidth = -1;                      // measured width of cuts[lo], if it was measured
  std::string candidate;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    candidate.assign(text.substr(0, cuts[mid]));
    candidate += kEllipsis;
    const int w = Width(device, font, candidate);
    if (w <= maxWidth) {
      lo = mid;
      loWidth = w;
    } else {
      hi = mid;
    }
  }
  line.Cut(cuts[lo], kEllipsis);
  return loWidth >= 0 ? loWidth : Width(device, font, line.Text());
}

// Lays out the lines of a non-measuring DrawText call and hands each run to
// `emit(at, run, font)`, `at` relative to the rectangle's top-left corner.
// Only lines and runs that reach into `visible` (relative to the same
// corner) are measured and handed on. Returns the height of the text drawn.
template <typename Emit>
int LayOut(TCanvasDevice& device, const TFont& font, std::string_view text, const TRect& rect,
           unsigned flags, const TRect& visible, Emit&& emit) {
  const bool singleLine = (flags & DT_SINGLELINE) != 0;
  const bool prefixes = (flags & DT_NOPREFIX) == 0;
  const int lineHeight = device.TextExtent(font, "").Height;

  std::int64_t y = 0;
  if (singleLine && (flags & DT_VCENTER) != 0)
    y = (rect.Height() - lineHeight) / 2;
  else if (singleLine && (flags & DT_BOTTOM) != 0)
    y = rect.Height() - lineHeight;
  const std::int64_t firstY = y;

  // Built only for a line that underlines a character: copying a font is not free.
  std::optional<TFont> underlinedFont;
  const bool ellipsis = (flags & DT_END_ELLIPSIS) != 0;
  const bool aligned = (flags & (DT_CENTER | DT_RIGHT)) != 0;

  const int lines = ForEachLine(text, singleLine, [&](std::string_view shown) {
    const std::int64_t top = y;
    y += lineHeight;
    if (top + lineHeight <= visible.Top || top >= visible.Bottom) return;
    TLine line(shown, prefixes);
    int lineWidth = -1;
    if (ellipsis)
      lineWidth = EndEllipsis(line, device, font, rect.Width(), visible.Right, lineHeight);
    const std::string_view lineText = line.Text();
    std::int64_t x = 0;
    if (aligned) {
      if (lineWidth < 0) lineWidth = Width(device, font, lineText);
      const std::int64_t free = std::int64_t{rect.Width()} - lineWidth;
      x += (flags & DT_CENTER) != 0 ? free / 2 : free;
    }
    if (!line.underlined.empty() && !underlinedFont) {
      underlinedFont.emplace();
      underlinedFont->Assign(&font);
      underlinedFont->setStyle(font.Style() + TFontStyles{fsUnderline});
    }
    // Runs alternate between plain text and single underlined characters;
    // only a run that another one follows needs its width. What lies past
    // the visible right edge is left out.
    std::size_t at = 0;
    auto drawRun = [&](std::size_t from, std::size_t to, const TFont& runFont) {
      if (to <= from || x >= visible.Right) return;
      const std::string_view whole = lineText.substr(from, to - from);
      const std::string_view run =
          VisiblePrefix(device, runFont, whole, visible.Right - x, lineHeight);
      if (run.empty()) return;
      emit(TPoint{static_cast<int>(x), static_cast<int>(top)}, run, runFont);
      if (run.size() < whole.size())
        x = visible.Right;
      else if (to < lineText.size())
        x += Width(device, runFont, run);
    };
    for (std::size_t u : line.underlined) {
      drawRun(at, u, font);
      const std::size_t end = u + CharLength(lineText, u);
      drawRun(u, end, *underlinedFont);
      at = end;
    }
    drawRun(at, lineText.size(), font);
  });
  return ClampCoordinate(firstY + std::int64_t{lineHeight} * lines);
}

}  // namespace

namespace {

// Text is clipped to its rectangle unless DT_NOCLIP says otherwise, for the
// life of the guard, also when drawing throws.
class TTextClip {
 public:
  TTextClip(TCanvasDevice& device, const TRect& rect, unsigned flags)
      : FDevice(device), FClip((flags & DT_NOCLIP) == 0) {
    if (!FClip) return;
    FDevice.Save();
    FDevice.IntersectClip(rect);
  }
  ~TTextClip() {
    if (FClip) FDevice.Restore();
  }
  TTextClip(const TTextClip&) = delete;
  TTextClip& operator=(const TTextClip&) = delete;

 private:
  TCanvasDevice& FDevice;
  bool FClip;
};

// What can be seen of text drawn into `rect`, relative to its top-left
// corner: the device's visible part, within the rectangle unless DT_NOCLIP.
TRect VisibleArea(const TCanvasDevice& device, const TRect& rect, unsigned flags) {
  constexpr int kFar = 1 << 30;
  TRect visible{-kFar, -kFar, kFar, kFar};
  if (const std::optional<TRect> bounds = device.VisibleBounds())
    visible = bounds->Offset(-rect.Left, -rect.Top);
  if ((flags & DT_NOCLIP) == 0) visible = visible.Intersection({0, 0, rect.Width(), rect.Height()});
  return visible;
}

// Runs are drawn over the brush's colour when the brush is solid.
std::optional<TColor> TextBackground(const TBrush& brush) {
  if (brush.Style() != bsSolid) return std::nullopt;
  return brush.Color();
}

}  // namespace

// What a kept text holds: the text, the runs it was laid out into with their
// prepared forms, and what the layout was made for.
struct TKeptText::TData {
  struct TRun {
    int X = 0;  // relative to the rectangle's top-left corner
    int Y = 0;
    std::uint32_t From = 0;  // in the shown text
    std::uint32_t Length = 0;
    bool Underlined = false;
    std::shared_ptr<const TPreparedText> Prepared;
  };

  // Laid out in this font and rectangle, whatever could be seen of it.
  bool MatchesPlace(const TFont& font, unsigned flags, int width, int height) const {
    return Valid && Backend == detail::BackendGeneration() && Flags == flags && Width == width &&
           Height == height && FontHeight == font.Height() && FontStyle == font.Style().ToBits() &&
           FontName == font.Name();
  }
  // `visible`: what could be seen of the rectangle (see TCanvasDevice::VisibleBounds).
  bool MatchesLayout(const TFont& font, unsigned flags, int width, int height,
                     const TRect& visible) const {
    return MatchesPlace(font, flags, width, height) &&
           VisibleEdges == std::array{visible.Left, visible.Top, visible.Right, visible.Bottom};
  }
  bool Matches(const std::string& text, const TFont& font, unsigned flags, int width, int height,
               const TRect& visible) const {
    return MatchesLayout(font, flags, width, height, visible) && Text == text;
  }

  std::string Text;
  // The runs' texts one after another; empty when they are Text itself.
  std::string Shown;
  // Most texts are one run: the first is kept here, the rest in More.
  TRun First;
  std::vector<TRun> More;
  std::uint32_t RunCount = 0;
  std::string FontName;
  int FontHeight = 0;
  std::uint8_t FontStyle = 0;
  bool Valid = false;
  bool UnderlinedRuns = false;
  unsigned Flags = 0;
  int Width = 0;
  int Height = 0;
  int Result = 0;
  std::uint64_t Backend = 0;
  // Left, top, right, bottom of what could be seen, relative to the rectangle.
  std::array<int, 4> VisibleEdges{};
};

TKeptText::TKeptText() noexcept = default;
TKeptText::~TKeptText() = default;
TKeptText::TKeptText(TKeptText&&) noexcept = default;
TKeptText& TKeptText::operator=(TKeptText&&) noexcept = default;

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags) {
  if ((flags & DT_CALCRECT) != 0) {
    FDevice.NoteDrawText(text, rect, flags, *FFont, *FBrush);
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    const bool prefixes = (flags & DT_NOPREFIX) == 0;
    const int lineHeight = FDevice.TextExtent(*FFont, "").Height;
    int widest = 0;
    const int lines = ForEachLine(text, singleLine, [&](std::string_view l) {
      widest = std::max(widest, Width(FDevice, *FFont, TLine(l, prefixes).Text()));
    });
    const int height = ClampCoordinate(std::int64_t{lineHeight} * lines);
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }
  FDevice.NoteDrawText(text, rect, flags, *FFont, *FBrush);
  const TTextClip clip(FDevice, rect, flags);
  const std::optional<TColor> background = TextBackground(*FBrush);
  return LayOut(FDevice, *FFont, text, rect, flags, VisibleArea(FDevice, rect, flags),
                [&](TPoint at, std::string_view run, const TFont& font) {
                  FDevice.DrawTextRun({rect.Left + at.X, rect.Top + at.Y}, run, font, background);
                });
}

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags, TKeptText& kept) {
  if ((flags & DT_CALCRECT) != 0) return DrawText(text, rect, flags);
  if (kept.d == nullptr) kept.d = std::make_unique<TKeptText::TData>();
  const TRect visible = VisibleArea(FDevice, rect, flags);
  if (!kept.d->Matches(text, *FFont, flags, rect.Width(), rect.Height(), visible)) {
    if (visible.Empty() && kept.d->MatchesPlace(*FFont, flags, rect.Width(), rect.Height()) &&
        kept.d->Text == text)
      return DrawUnseen(rect, flags, *kept.d);
    Keep(text, rect, flags, *kept.d);
  }
  return DrawKept(rect, flags, *kept.d);
}

bool TCanvas::RedrawText(TRect& rect, unsigned flags, TKeptText& kept) {
  if (kept.d == nullptr || !kept.d->Valid || (flags & DT_CALCRECT) != 0) return false;
  const TRect visible = VisibleArea(FDevice, rect, flags);
  if (!kept.d->MatchesLayout(*FFont, flags, rect.Width(), rect.Height(), visible)) {
    if (visible.Empty() && kept.d->MatchesPlace(*FFont, flags, rect.Width(), rect.Height())) {
      DrawUnseen(rect, flags, *kept.d);
      return true;
    }
    Keep(kept.d->Text, rect, flags, *kept.d);
  }
  DrawKept(rect, flags, *kept.d);
  return true;
}

// Nothing of the text can be seen: the layout kept for what can be seen
// stays for the next paint that shows it, instead of being laid out for
// nothing now and laid out again then.
int TCanvas::DrawUnseen(TRect& rect, unsigned flags, const TKeptText::TData& kept) {
  FDevice.NoteDrawText(kept.Text, rect, flags, *FFont, *FBrush);
  return kept.Result;
}

void TCanvas::Keep(const std::string& text, const TRect& rect, unsigned flags,
                   TKeptText::TData& kept) {
  TBackend& backend = CurrentBackend();
  // `text` may be kept's own: it is laid out before it is replaced.
  std::string copy = text;
  kept.Valid = false;
  kept.First = {};
  kept.More.clear();
  kept.RunCount = 0;
  kept.Shown.clear();
  kept.UnderlinedRuns = false;
  const TRect visible = VisibleArea(FDevice, rect, flags);
  kept.Result = LayOut(FDevice, *FFont, copy, rect, flags, visible,
                       [&](TPoint at, std::string_view run, const TFont& font) {
                         TKeptText::TData::TRun r;
                         r.X = at.X;
                         r.Y = at.Y;
                         r.From = static_cast<std::uint32_t>(kept.Shown.size());
                         r.Length = static_cast<std::uint32_t>(run.size());
                         r.Underlined = &font != FFont.get();
                         r.Prepared = backend.PrepareText(font, run);
                         kept.UnderlinedRuns = kept.UnderlinedRuns || r.Underlined;
                         kept.Shown += run;
                         if (kept.RunCount++ == 0)
                           kept.First = std::move(r);
                         else
                           kept.More.push_back(std::move(r));
                       });
  kept.Text = std::move(copy);
  // Most texts show as they are: keep them once.
  if (kept.Shown == kept.Text) std::string().swap(kept.Shown);
  kept.FontName = FFont->Name();
  kept.FontHeight = FFont->Height();
  kept.FontStyle = FFont->Style().ToBits();
  kept.Flags = flags;
  kept.Width = rect.Width();
  kept.Height = rect.Height();
  kept.VisibleEdges = {visible.Left, visible.Top, visible.Right, visible.Bottom};
  kept.Backend = detail::BackendGeneration();
  kept.Valid = true;
}

int TCanvas::DrawKept(TRect& rect, unsigned flags, const TKeptText::TData& kept) {
  FDevice.NoteDrawText(kept.Text, rect, flags, *FFont, *FBrush);
  const TTextClip clip(FDevice, rect, flags);
  const std::optional<TColor> background = TextBackground(*FBrush);
  std::optional<TFont> underlinedFont;
  if (kept.UnderlinedRuns) {
    underlinedFont.emplace();
    underlinedFont->Assign(FFont.get());
    underlinedFont->setStyle(FFont->Style() + TFontStyles{fsUnderline});
  }
  const std::string_view shown = kept.Shown.empty() ? kept.Text : kept.Shown;
  auto draw = [&](const TKeptText::TData::TRun& run) {
    const TPoint at{rect.Left + run.X, rect.Top + run.Y};
    const std::string_view runText = shown.substr(run.From, run.Length);
    const TFont& font = run.Underlined ? *underlinedFont : *FFont;
    if (run.Prepared)
      FDevice.DrawPreparedRun(at, runText, font, background, *run.Prepared);
    else
      FDevice.DrawTextRun(at, runText, font, background);
  };
  if (kept.RunCount > 0) draw(kept.First);
  for (const TKeptText::TData::TRun& run : kept.More) draw(run);
  return kept.Result;
}

}  // namespace vcl
