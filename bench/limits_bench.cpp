// The worst forms within the limits against plain forms of the same size:
// each is read from its text and rendered offscreen on the Qt backend, as
// urldemo --screenshot does (without writing the picture). A worst form should
// cost about what a plain one of its size costs (within a small factor), and
// no form within the limits more than a couple of seconds.
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/limits_bench --benchmark_counters_tabular=true
//
// Pairs (worst / plain):
//   TallLabels   3,000 labels at font height -4096 on an 8K form, against the
//                same labels at -11
//   TallTransparentLabels  the same labels transparent: nothing they cover is
//                hidden, so each one's letters are drawn over the ones below
//                (about a hundred layers deep on much of the form)
//   MidTransparentLabels  the same at font height -256: too large for Qt's
//                glyph cache, small enough for many letters to be seen
//   LongLink     one link whose caption is all the text a form may hold,
//                against as many links as a form may hold sharing that text
//                (stacked in a grid of 40 x 75; links are transparent, so
//                each one is drawn)
//   ManyLinks    as many links as a form may hold, against the same links
//                opaque: only the topmost of each stack is painted
//   MarkedText   as many links as a form may hold sharing all the text it may
//                hold, in letters with combining marks (the costliest text to
//                shape per byte), against the same in plain letters
//   WideText     the same text in Chinese characters, which come from a
//                fallback font, against the same in plain letters
//   LongLabel    one label whose caption is all the text a form may hold,
//                against labels of ordinary captions
//   ManyLines    one label at font 4096 whose caption is all line breaks,
//                against labels filling the same size
//   ManyValues   a form of a million two-byte values (refused at the limit),
//                against labels filling the same size

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "urllabel/module.h"
#include "vcl/forms.h"
#include "vcl/limits.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/textform.h"

namespace {

vcl::qt::TQtApplication& App() {
  static vcl::qt::TQtApplication app;
  return app;
}

constexpr const char* kHeader =
    "object Worst: TForm\n  Left = 0\n  Top = 0\n  ClientWidth = 7680\n  ClientHeight = 4320\n"
    "  Color = clWhite\n";

std::string Label(int i, const std::string& caption, int fontHeight, bool transparent = false) {
  return "  object L" + std::to_string(i) + ": TLabel\n    Left = " + std::to_string(i % 40 * 190) +
         "\n    Top = " + std::to_string(i / 40 * 57) + "\n    Caption = " + caption +
         "\n    Font.Height = " + std::to_string(fontHeight) + "\n    ParentFont = False\n" +
         (transparent ? "    Transparent = True\n" : "") + "  end\n";
}

// Labels of an ordinary caption and font until the text is `bytes` long.
std::string PlainForm(std::size_t bytes) {
  std::string text = kHeader;
  for (int i = 0; text.size() + 200 < bytes; ++i)
    text += Label(i, "'Label " + std::to_string(i) + "'", -11);
  return text + "end\n";
}

std::string TallLabels(int fontHeight, bool transparent = false) {
  std::string text = kHeader;
  for (int i = 0; i < 3000; ++i)
    text += Label(i, "'The quick brown fox jumps over the lazy dog " + std::to_string(i) + "'",
                  fontHeight, transparent);
  return text + "end\n";
}

// A caption of `bytes` bytes of text in the form's notation, each character
// taken in turn from `letters` (character codes; below 128 written as they are).
std::string Caption(std::size_t bytes, const std::vector<char32_t>& letters, std::size_t seed) {
  std::string text;
  bool quoted = false;
  std::size_t used = 0;
  // Each seed gives its own caption: texts are shaped once and cached.
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (;;) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const char32_t c = letters[(state >> 33) % letters.size()];
    const std::size_t size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (used + size > bytes) break;
    used += size;
    if ((c < 0x80) != quoted) {
      text += '\'';
      quoted = !quoted;
    }
    if (c < 0x80)
      text += static_cast<char>(c);
    else
      text += "#" + std::to_string(static_cast<unsigned>(c));
  }
  if (quoted) text += '\'';
  return text.empty() ? "''" : text;
}

std::string LinkObject(int i, const std::string& caption, bool opaque) {
  return "  object U" + std::to_string(i) +
         ": TUrlLabel\n    Left = " + std::to_string(i % 40 * 190) +
         "\n    Top = " + std::to_string(i / 40 % 75 * 57) +
         (opaque ? "\n    Transparent = False" : "") + "\n    Caption = " + caption + "\n  end\n";
}

// The most text a form may hold, less what its other strings take.
constexpr std::size_t kAllText = vcl::MaxFormText - 64;
// The most links a form may hold (the form itself is one component).
constexpr int kAllLinks = vcl::MaxFormComponents - 1;

std::string LongLink() {
  return std::string(kHeader) + LinkObject(0, "'" + std::string(kAllText, 'w') + "'", false) +
         "end\n";
}

// `count` links of ordinary captions.
std::string PlainLinks(int count, bool opaque = false) {
  std::string text = kHeader;
  for (int i = 0; i < count; ++i)
    text += LinkObject(i, "'www.example.org/" + std::to_string(i) + "'", opaque);
  return text + "end\n";
}

// All the links a form may hold sharing all its text, in `letters`.
std::string TextLinks(const std::vector<char32_t>& letters) {
  std::string text = kHeader;
  for (int i = 0; i < kAllLinks; ++i)
    text += LinkObject(i, Caption(kAllText / kAllLinks, letters, i), false);
  return text + "end\n";
}

std::vector<char32_t> Range(char32_t from, char32_t to) {
  std::vector<char32_t> letters;
  for (char32_t c = from; c <= to; ++c) letters.push_back(c);
  return letters;
}

const std::vector<char32_t> kPlainLetters = [] {
  std::vector<char32_t> letters = Range('a', 'z');
  letters.push_back(' ');
  return letters;
}();
const std::vector<char32_t> kMarkedLetters = {'a', 'e', 'o', ' ', 0x301, 0x308, 0x323};
const std::vector<char32_t> kChineseLetters = Range(0x4E00, 0x4E00 + 2999);

std::string LongLabel() {
  return std::string(kHeader) + Label(0, "'" + std::string(kAllText, 'w') + "'", -11) + "end\n";
}

std::string ManyLines() {
  std::string caption = "'a'";
  for (std::size_t i = 1; i < kAllText; ++i) caption += "#10";
  return std::string(kHeader) + Label(0, caption, 4096) + "end\n";
}

std::string ManyValues() {
  std::string text = std::string(kHeader) + "  Tag = (";
  for (int i = 0; i < 1024 * 1024; ++i) text += "1 ";
  return text + ")\nend\n";
}

// Reads and renders the form; a form the reader refuses costs its refusal.
void ReadAndRender(benchmark::State& state, const std::string& text) {
  App();
  vcl::RegisterFrameworkClasses();
  urllabel::InitializeModule();
  for (auto _ : state) {
    std::unique_ptr<vcl::TComponent> form;
    try {
      form.reset(vcl::ReadComponentFromText(text, nullptr));
    } catch (const vcl::Exception&) {
      continue;
    }
    const QImage image = vcl::qt::RenderFormToImage(dynamic_cast<vcl::TForm&>(*form));
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["KB"] = static_cast<double>(text.size()) / 1024;
}

#define PAIR(name, worst, plain)                                                        \
  void BM_##name##_Worst(benchmark::State& state) {                                     \
    static const std::string text = worst;                                              \
    ReadAndRender(state, text);                                                         \
  }                                                                                     \
  void BM_##name##_Plain(benchmark::State& state) {                                     \
    static const std::string text = plain;                                              \
    ReadAndRender(state, text);                                                         \
  }                                                                                     \
  BENCHMARK(BM_##name##_Worst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime(); \
  BENCHMARK(BM_##name##_Plain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

PAIR(TallLabels, TallLabels(-4096), TallLabels(-11))
PAIR(TallTransparentLabels, TallLabels(-4096, true), TallLabels(-11, true))
PAIR(MidTransparentLabels, TallLabels(-256, true), TallLabels(-11, true))
PAIR(LongLink, LongLink(), TextLinks(kPlainLetters))
PAIR(ManyLinks, PlainLinks(kAllLinks), PlainLinks(kAllLinks, true))
PAIR(MarkedText, TextLinks(kMarkedLetters), TextLinks(kPlainLetters))
PAIR(WideText, TextLinks(kChineseLetters), TextLinks(kPlainLetters))
PAIR(LongLabel, LongLabel(), PlainForm(LongLabel().size()))
PAIR(ManyLines, ManyLines(), PlainForm(ManyLines().size()))
PAIR(ManyValues, ManyValues(), PlainForm(ManyValues().size()))

}  // namespace

BENCHMARK_MAIN();
