// The worst forms within the limits against plain forms of the same size:
// each is read from its text and rendered offscreen on the Qt backend, as
// urldemo --screenshot does. A worst form should cost about what a plain one
// of its size costs (within a small factor), never seconds.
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
//   LongLink     one link with an 8 MiB caption, against links of ordinary
//                captions filling the same 8 MiB (stacked 28 deep in a grid
//                of 40 x 75; links are transparent, so each one is drawn)
//   OpaqueLinks  the same links opaque (62,000 of them, for the size limit),
//                against the transparent ones: only the topmost of each stack
//                is painted
//   LongLabel    one label with a 4 MiB caption, against labels filling 4 MiB
//   ManyLines    one label at font 4096 with 563,057 line breaks, against
//                labels filling the same size
//   ManyValues   a form of a million two-byte values (refused at the limit),
//                against labels filling the same size

#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <string>

#include "urllabel/module.h"
#include "vcl/forms.h"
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

std::string LongLink() {
  std::string text = kHeader;
  text += "  object Link: TUrlLabel\n    Left = 8\n    Top = 8\n    Caption = '";
  text.append(8 * 1024 * 1024 - 200, 'w');
  return text + "'\n  end\nend\n";
}

// Links of ordinary captions filling `bytes`, or `count` of them.
std::string PlainLinks(std::size_t bytes, int count = -1, bool opaque = false) {
  std::string text = kHeader;
  for (int i = 0; count < 0 ? text.size() + 200 < bytes : i < count; ++i)
    text += "  object U" + std::to_string(i) +
            ": TUrlLabel\n    Left = " + std::to_string(i % 40 * 190) +
            "\n    Top = " + std::to_string(i / 40 % 75 * 57) +
            (opaque ? "\n    Transparent = False" : "") + "\n    Caption = 'www.example.org/" +
            std::to_string(i) + "'\n  end\n";
  return text + "end\n";
}

std::string LongLabel() {
  return std::string(kHeader) + Label(0, "'" + std::string(4 * 1024 * 1024, 'w') + "'", -11) +
         "end\n";
}

std::string ManyLines() {
  std::string caption = "'a'";
  for (int i = 0; i < 563057; ++i) caption += "#10";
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
PAIR(LongLink, LongLink(), PlainLinks(LongLink().size()))
PAIR(OpaqueLinks, PlainLinks(0, 62000, true), PlainLinks(0, 62000))
PAIR(LongLabel, LongLabel(), PlainForm(LongLabel().size()))
PAIR(ManyLines, ManyLines(), PlainForm(ManyLines().size()))
PAIR(ManyValues, ManyValues(), PlainForm(ManyValues().size()))

}  // namespace

BENCHMARK_MAIN();
