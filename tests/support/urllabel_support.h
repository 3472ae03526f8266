#pragma once
// Helpers for tests of the link module: a fresh registry per test and a spy
// control that records setter calls and repaint requests in one shared log.

#include <memory>
#include <string>
#include <vector>

#include "support/registry_engines.h"
#include "urllabel/urllabel.h"

namespace testing_support {

// One log for every spy, so the order across controls shows.
struct CallLog {
  std::vector<std::string> entries;
  void Clear() { entries.clear(); }
};

class TSpyLabel : public urllabel::TUrlLabel {
 public:
  TSpyLabel(vcl::TComponent* owner, CallLog* log, std::string tag)
      : TUrlLabel(owner), FLog(log), FTag(std::move(tag)) {}
  void setVisited(bool value) override {
    if (FLog) FLog->entries.push_back(FTag + ".setVisited(" + (value ? "1" : "0") + ")");
    TUrlLabel::setVisited(value);
  }
  void Invalidate() override {
    ++invalidates;
    if (FLog) FLog->entries.push_back(FTag + ".Invalidate");
    TUrlLabel::Invalidate();
  }
  int invalidates = 0;

 private:
  CallLog* FLog;
  std::string FTag;
};

// Gives the test its own registry and puts the previous one back afterwards.
class TScopedUrlBase {
 public:
  explicit TScopedUrlBase(TRegistryEngine engine = reFast)
      : FOwn(std::make_unique<TTestUrlBase>(engine)), FPrevious(urllabel::UrlBase) {
    urllabel::InitializeModule();
    FPrevious = urllabel::UrlBase;
    urllabel::UrlBase = FOwn.get();
  }
  ~TScopedUrlBase() { urllabel::UrlBase = FPrevious; }
  TScopedUrlBase(const TScopedUrlBase&) = delete;
  TScopedUrlBase& operator=(const TScopedUrlBase&) = delete;
  urllabel::TUrlBase& operator*() const { return *FOwn; }
  urllabel::TUrlBase* operator->() const { return FOwn.get(); }

 private:
  std::unique_ptr<urllabel::TUrlBase> FOwn;
  urllabel::TUrlBase* FPrevious;
};

// Streams a caption and visited flag in the way the form reader does, then
// sends the loaded notification.
inline void LoadAs(urllabel::TUrlLabel& label, const std::string& caption, bool visited) {
  label.BeginLoading();
  label.setCaption(caption);
  label.setVisited(visited);
  label.Loaded();
}

inline std::vector<std::string> Entries(const vcl::TStringList& list) {
  return list.Items();
}

}  // namespace testing_support
