// The indexed registry against the literal one: long random sequences of
// operations run in two worlds, one per engine, and after every step the
// address lists, every control's flag, the attached controls and the order of
// setter calls and repaints must agree.
//
// Replay one seed with URLLABEL_EQ_SEED=<n> (and URLLABEL_EQ_STEPS=<count>
// for a longer run); a failure prints the seed, the step and the operations
// that led there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

using namespace urllabel;
using testing_support::reFast;
using testing_support::reLiteral;
using testing_support::TRegistryEngine;
using Strings = std::vector<std::string>;

namespace {

class TWorld;
TWorld* gActiveWorld = nullptr;

// A link control that logs its setter calls and repaint requests into the
// world that was active when it was made, and keeps that world's list of
// live controls. Registered by class name so that form files can make it.
class TEqSpyLabel : public TUrlLabel {
  VCL_DECLARE_CLASS(TEqSpyLabel)

 public:
  explicit TEqSpyLabel(vcl::TComponent* owner);
  ~TEqSpyLabel() override;
  void setVisited(bool value) override;
  void Invalidate() override;
  int Id() const { return FId; }

 private:
  TWorld* FWorld;
  int FId;
};

// Logs what the registry tells its observer, so that both engines must tell
// the same things in the same order.
class TLogObserver : public TUrlBaseObserver {
 public:
  explicit TLogObserver(std::vector<std::string>& log) : FLog(log) {}
  void AddressVisited(const std::string& a) override { FLog.push_back("visited '" + a + "'"); }
  void AddressShown(const std::string& a) override { FLog.push_back("shown '" + a + "'"); }
  void RegistryDestroyed() override {}

 private:
  std::vector<std::string>& FLog;
};

class TWorld {
 public:
  explicit TWorld(TRegistryEngine engine) : Registry(engine) { Registry.setObserver(&Observer); }
  ~TWorld() {
    Activate();
    delete Owner;
  }
  void Activate() {
    gActiveWorld = this;
    UrlBase = &Registry;
  }

  std::vector<std::string> Log;
  TLogObserver Observer{Log};
  testing_support::TTestUrlBase Registry;
  std::vector<TEqSpyLabel*> Controls;  // live, in the order they were made
  int NextId = 0;
  int NextName = 0;
  vcl::TComponent* Owner = new vcl::TComponent(nullptr);
};

const vcl::TClassInfo& TEqSpyLabel::StaticClassInfo() {
  static const vcl::TClassInfo info =
      vcl::TClassInfoBuilder<TEqSpyLabel>("TEqSpyLabel", &TUrlLabel::StaticClassInfo()).Build();
  return info;
}

TEqSpyLabel::TEqSpyLabel(vcl::TComponent* owner)
    : TUrlLabel(owner), FWorld(gActiveWorld), FId(gActiveWorld->NextId++) {
  FWorld->Controls.push_back(this);
}

TEqSpyLabel::~TEqSpyLabel() {
  auto& list = FWorld->Controls;
  list.erase(std::find(list.begin(), list.end(), this));
}

void TEqSpyLabel::setVisited(bool value) {
  FWorld->Log.push_back(std::to_string(FId) + ".setVisited(" + (value ? "1" : "0") + ")");
  TUrlLabel::setVisited(value);
}

void TEqSpyLabel::Invalidate() {
  FWorld->Log.push_back(std::to_string(FId) + ".Invalidate");
  TUrlLabel::Invalidate();
}

// A small alphabet: letter-case variants, a character that folds to two
// ("ß" and "SS"), a non-ASCII pair and the empty address.
const Strings kAddresses = {"",
                            "a",
                            "A",
                            "b",
                            "B",
                            "\xC3\xA4",
                            "\xC3\x84",
                            "stra\xC3\x9F"
                            "e",
                            "STRASSE",
                            "c"};

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// What one world did during a step, for comparison.
struct TOutcome {
  std::string Error;
  std::string State;
  std::vector<std::string> Log;
};

std::string Describe(TWorld& w) {
  std::ostringstream out;
  out << "V[";
  for (const auto& s : w.Registry.VisitedUrlList()->Items()) out << Quote(s) << ' ';
  out << "] O[";
  for (const auto& s : w.Registry.OtherUrls()->Items()) out << Quote(s) << ' ';
  out << "] controls:";
  for (TEqSpyLabel* c : w.Controls)
    out << ' ' << c->Id() << '=' << Quote(c->Caption()) << (c->Visited() ? "v" : "-")
        << (w.Registry.IsAttached(c) ? "@" : "") << (c->IsDesigning() ? "d" : "")
        << (c->IsLoading() ? "l" : "");
  out << " attached:";
  for (int i = 0; i < w.Registry.ControlCount(); ++i)
    out << ' ' << static_cast<TEqSpyLabel*>(w.Registry.Controls(i))->Id();
  return out.str();
}

// One step: a description and what it does to a world. The parameters are
// drawn once, so both worlds see the same step.
struct TStep {
  std::string What;
  std::function<void(TWorld&)> Run;
};

class TStepMaker {
 public:
  explicit TStepMaker(unsigned seed) : FRandom(seed) {}

  // `controls` and the list sizes are the same in both worlds while they agree.
  TStep Next(int controls, int visitedCount, int otherCount) {
    const int roll = Pick(100);
    const bool crowded = controls > 30;
    if (controls == 0 || roll < 8) return crowded ? DestroyForm() : LoadForm();
    if (roll < 14) return crowded ? Destroy(controls) : NewControl();
    if (roll < 20) return Destroy(controls);
    if (roll < 22) return DestroyForm();
    if (roll < 38) return SetVisited(controls);
    if (roll < 54) return SetCaption(controls);
    if (roll < 58) return Designing(controls);
    if (roll < 62) return BeginLoad(controls);
    if (roll < 66) return EndLoad(controls);
    if (roll < 69) return Stream(controls);
    if (roll < 72) return {"Reset", [](TWorld& w) { w.Registry.Reset(); }};
    if (roll < 74) return {"SetAll", [](TWorld& w) { w.Registry.SetAll(); }};
    if (roll < 77) return VisitAddress();
    if (roll < 88) return HostEdit(visitedCount, otherCount);
    if (roll < 91) return DirectCall(controls);
    if (roll < 96) return Click(controls);
    return SetVisited(controls);
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }
  bool Coin() { return Pick(2) == 1; }
  const std::string& Address() {
    return kAddresses[static_cast<std::size_t>(Pick(int(kAddresses.size())))];
  }

  static TEqSpyLabel* At(TWorld& w, int i) { return w.Controls[static_cast<std::size_t>(i)]; }

  TStep LoadForm() {
    const int n = 1 + Pick(4);
    std::ostringstream text;
    std::ostringstream what;
    text << "object Form%: TForm\n";
    what << "LoadForm";
    for (int i = 0; i < n; ++i) {
      text << "  object L" << i << ": TEqSpyLabel\n";
      const std::string& caption = Address();
      const bool visited = Coin();
      if (!caption.empty() || Coin()) text << "    Caption = " << Quote(caption) << "\n";
      if (visited || Coin()) text << "    Visited = " << (visited ? "True" : "False") << "\n";
      text << "  end\n";
      what << ' ' << Quote(caption) << (visited ? "v" : "-");
    }
    text << "end\n";
    std::string form = text.str();
    return {what.str(), [form](TWorld& w) {
              std::string named = form;
              named.replace(named.find('%'), 1, std::to_string(w.NextName++));
              vcl::ReadComponentFromText(named, w.Owner);
            }};
  }

  TStep VisitAddress() {
    const std::string c = Address();
    return {"VisitAddress " + Quote(c), [c](TWorld& w) { w.Registry.VisitAddress(c); }};
  }

  TStep NewControl() {
    return {"NewControl", [](TWorld& w) { new TEqSpyLabel(w.Owner); }};
  }

  TStep Destroy(int controls) {
    const int i = Pick(controls);
    return {"Destroy " + std::to_string(i), [i](TWorld& w) { delete At(w, i); }};
  }

  TStep DestroyForm() {
    const int pick = Pick(1000);
    return {"DestroyForm", [pick](TWorld& w) {
              std::vector<vcl::TComponent*> forms;
              for (int i = 0; i < w.Owner->ComponentCount(); ++i)
                if (dynamic_cast<vcl::TForm*>(w.Owner->Components(i)))
                  forms.push_back(w.Owner->Components(i));
              if (!forms.empty()) delete forms[static_cast<std::size_t>(pick) % forms.size()];
            }};
  }

  TStep SetVisited(int controls) {
    const int i = Pick(controls);
    const bool v = Coin();
    return {"SetVisited " + std::to_string(i) + (v ? " true" : " false"),
            [i, v](TWorld& w) { At(w, i)->setVisited(v); }};
  }

  TStep SetCaption(int controls) {
    const int i = Pick(controls);
    const std::string c = Address();
    return {"SetCaption " + std::to_string(i) + " " + Quote(c),
            [i, c](TWorld& w) { At(w, i)->setCaption(c); }};
  }

  TStep Designing(int controls) {
    const int i = Pick(controls);
    const bool on = Pick(3) != 0;
    return {"Designing " + std::to_string(i) + (on ? " on" : " off"),
            [i, on](TWorld& w) { At(w, i)->SetDesigning(on); }};
  }

  // Loading starts; other steps may run before it ends.
  TStep BeginLoad(int controls) {
    const int i = Pick(controls);
    return {"BeginLoad " + std::to_string(i), [i](TWorld& w) { At(w, i)->BeginLoading(); }};
  }

  TStep EndLoad(int controls) {
    const int i = Pick(controls);
    return {"EndLoad " + std::to_string(i), [i](TWorld& w) {
              if (At(w, i)->IsLoading()) At(w, i)->Loaded();
            }};
  }

  // Properties streamed into an existing control, as the form reader does.
  TStep Stream(int controls) {
    const int i = Pick(controls);
    const std::string c = Address();
    const bool v = Coin();
    return {"Stream " + std::to_string(i) + " " + Quote(c) + (v ? "v" : "-"),
            [i, c, v](TWorld& w) { testing_support::LoadAs(*At(w, i), c, v); }};
  }

  TStep HostEdit(int visitedCount, int otherCount) {
    const bool visited = Coin();
    const int count = visited ? visitedCount : otherCount;
    const std::string name = visited ? "VisitedUrlList" : "OtherUrls";
    auto list = [visited](TWorld& w) {
      return visited ? w.Registry.VisitedUrlList() : w.Registry.OtherUrls();
    };
    const std::string c = Address();
    const int kind = count == 0 ? 0 : Pick(10);
    const int pos = Pick(count + 1);
    if (kind < 4) return {name + ".Add " + Quote(c), [=](TWorld& w) { list(w)->Add(c); }};
    if (kind < 6)
      return {name + ".Insert " + std::to_string(pos) + " " + Quote(c),
              [=](TWorld& w) { list(w)->Insert(pos, c); }};
    const int at = pos % count;
    if (kind < 8)
      return {name + ".Delete " + std::to_string(at), [=](TWorld& w) { list(w)->Delete(at); }};
    if (kind < 9)
      return {name + ".Set " + std::to_string(at) + " " + Quote(c),
              [=](TWorld& w) { list(w)->setStrings(at, c); }};
    return {name + ".Clear", [=](TWorld& w) { list(w)->Clear(); }};
  }

  // A click, or a host's own ExecuteMe, with the shell's answer drawn here:
  // success (above 32) or failure.
  TStep Click(int controls) {
    const int i = Pick(controls);
    const bool direct = Pick(4) == 0;
    const int result = Coin() ? 42 : 2;
    return {std::string(direct ? "ExecuteMe " : "Click ") + std::to_string(i) + " shell " +
                std::to_string(result),
            [i, direct, result](TWorld& w) {
              vcl::TScopedShellExecute shell(
                  [&w, result](std::intptr_t, const std::string&, const std::string& file,
                               const std::string*, const std::string&, int) {
                    w.Log.push_back("shell " + file);
                    return result;
                  });
              if (direct)
                w.Registry.ExecuteMe(At(w, i));
              else
                At(w, i)->Click();
            }};
  }

  // The registry's notifications called by a host program directly.
  TStep DirectCall(int controls) {
    const int i = Pick(controls);
    const std::string c = Address();
    switch (Pick(4)) {
      case 0:
        return {"AttacheControl " + std::to_string(i),
                [i](TWorld& w) { w.Registry.AttacheControl(At(w, i)); }};
      case 1:
        return {"DetachControl " + std::to_string(i),
                [i](TWorld& w) { w.Registry.DetachControl(At(w, i)); }};
      case 2:
        return {"VisitedChanged " + std::to_string(i),
                [i](TWorld& w) { w.Registry.VisitedChanged(At(w, i)); }};
      default:
        return {"CaptionChanged " + std::to_string(i) + " " + Quote(c),
                [i, c](TWorld& w) { w.Registry.CaptionChanged(At(w, i), c); }};
    }
  }

  std::mt19937 FRandom;
};

TOutcome RunIn(TWorld& w, const TStep& step) {
  w.Activate();
  TOutcome out;
  w.Log.clear();
  try {
    step.Run(w);
  } catch (const vcl::Exception& e) {
    out.Error = e.Message();
  }
  out.Log = std::move(w.Log);
  w.Log.clear();
  out.State = Describe(w);
  return out;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += e + " ";
  return s;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

// Runs `steps` random steps in both worlds; returns the number of steps run
// (fewer when they disagreed, with a test failure recorded).
int Compare(unsigned seed, int steps) {
  TWorld literal(reLiteral);
  TWorld fast(reFast);
  TStepMaker maker(seed);
  std::deque<std::string> recent;
  for (int step = 0; step < steps; ++step) {
    const TStep s = maker.Next(static_cast<int>(literal.Controls.size()),
                               literal.Registry.VisitedUrlList()->Count(),
                               literal.Registry.OtherUrls()->Count());
    recent.push_back(s.What);
    if (recent.size() > 12) recent.pop_front();
    const TOutcome a = RunIn(literal, s);
    const TOutcome b = RunIn(fast, s);
    if (a.Error != b.Error || a.State != b.State || a.Log != b.Log) {
      std::string history;
      for (const auto& r : recent) history += "\n    " + r;
      ADD_FAILURE() << "seed " << seed << ", step " << step << ": " << s.What
                    << "\n  recent steps:" << history << "\n  literal error: " << a.Error
                    << "\n  fast error:    " << b.Error << "\n  literal: " << a.State
                    << "\n  fast:    " << b.State << "\n  literal calls: " << Joined(a.Log)
                    << "\n  fast calls:    " << Joined(b.Log);
      return step + 1;
    }
  }
  return steps;
}

class RegistryEquivalence : public ::testing::TestWithParam<unsigned> {
 protected:
  static void SetUpTestSuite() {
    InitializeModule();
    vcl::RegisterFrameworkClasses();
    vcl::RegisterClass(TEqSpyLabel::StaticClassInfo());
  }
  void SetUp() override { FSaved = UrlBase; }
  void TearDown() override {
    UrlBase = FSaved;
    gActiveWorld = nullptr;
  }

 private:
  TUrlBase* FSaved = nullptr;
};

}  // namespace

// Ten seeds of 10,000 steps: 100,000 operations in every regular run.
TEST_P(RegistryEquivalence, RandomStepsAgreeWithTheLiteralEngine) {
  const unsigned seed =
      static_cast<unsigned>(EnvInt("URLLABEL_EQ_SEED", static_cast<int>(GetParam())));
  const int steps = EnvInt("URLLABEL_EQ_STEPS", 10000);
  const int ran = Compare(seed, steps);
  RecordProperty("seed", static_cast<int>(seed));
  RecordProperty("steps", ran);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RegistryEquivalence,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u));

// Every change a host can make to a list must move its version, or the
// indexed registry would keep answering from an index of entries that are
// gone.
TEST(StringListVersion, EveryChangeMovesIt) {
  const std::vector<std::pair<std::string, std::function<void(vcl::TStringList&)>>> changes = {
      {"Add", [](vcl::TStringList& l) { l.Add("x"); }},
      {"Insert", [](vcl::TStringList& l) { l.Insert(1, "x"); }},
      {"Delete", [](vcl::TStringList& l) { l.Delete(0); }},
      {"setStrings", [](vcl::TStringList& l) { l.setStrings(0, "x"); }},
      {"Clear", [](vcl::TStringList& l) { l.Clear(); }},
      {"Assign",
       [](vcl::TStringList& l) {
         vcl::TStringList other;
         other.Add("y");
         l.Assign(&other);
       }},
  };
  for (const auto& [name, change] : changes) {
    vcl::TStringList list;
    list.Add("a");
    list.Add("b");
    const auto before = list.Version();
    change(list);
    EXPECT_GT(list.Version(), before) << name;
  }
}

// 20,000 controls on one address: the literal walks would nest 20,000 deep.
// The indexed engine keeps its stack flat and still reaches the controls in
// attach order, each setter call followed by its repaint.
TEST(RegistryCascade, TwentyThousandControlsOnOneAddressInAttachOrder) {
  InitializeModule();
  testing_support::TScopedUrlBase base;
  testing_support::CallLog log;
  constexpr int count = 20000;
  // Without an owner: an owner tells every component it holds about each new one.
  std::vector<std::unique_ptr<testing_support::TSpyLabel>> owned;
  std::vector<testing_support::TSpyLabel*> links;
  for (int i = 0; i < count; ++i) {
    owned.push_back(std::make_unique<testing_support::TSpyLabel>(nullptr, &log, std::to_string(i)));
    links.push_back(owned.back().get());
    testing_support::LoadAs(*links.back(), "one.example", false);
  }
  for (bool visit : {true, false}) {
    log.Clear();
    links[count / 2]->setVisited(visit);
    ASSERT_EQ(log.entries.size(), 2u * count);
    const std::string v = visit ? "1" : "0";
    // The control set by the caller first, then every other one in order.
    EXPECT_EQ(log.entries[0], std::to_string(count / 2) + ".setVisited(" + v + ")");
    for (int i = 0, at = 2; i < count; ++i) {
      if (i == count / 2) continue;
      ASSERT_EQ(log.entries[static_cast<std::size_t>(at)],
                std::to_string(i) + ".setVisited(" + v + ")");
      at += 2;
    }
    for (auto* l : links) ASSERT_EQ(l->Visited(), visit);
  }
  EXPECT_EQ(testing_support::Entries(*base->OtherUrls()), Strings{"one.example"});
  while (!owned.empty()) owned.pop_back();
}
