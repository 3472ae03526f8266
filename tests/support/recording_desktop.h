#pragma once
// A desktop whose association data sends URLs to a recording handler
// (tests/data/opener/recorder): a desktop entry and mimeapps.list in
// temporary XDG folders. The handler appends its arguments to a log.
//
// GLib reads the XDG folders once per process, so there is one such desktop
// per process, made before the first open request and removed at exit.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_env.h"

namespace testing_support {

class TRecordingDesktop {
 public:
  // Schemes with the recorder as their handler; others have none.
  static constexpr const char* kSchemes[] = {"http", "https",  "mailto", "ftp",
                                             "news", "telnet", "file"};

  // `openerDir`: the folder holding the recorder (tests/data/opener).
  static TRecordingDesktop& Get(const std::string& openerDir) {
    static TRecordingDesktop desktop(openerDir);
    return desktop;
  }

  const std::filesystem::path& Dir() const { return FDir; }
  const std::filesystem::path& Log() const { return FLog; }
  std::string Recorder() const { return FOpenerDir + "/recorder"; }

  void Clear() { std::filesystem::remove(FLog); }

  // The arguments of every run of the handler so far, oldest first, without
  // argv[0].
  std::vector<std::vector<std::string>> Runs() const {
    std::vector<std::vector<std::string>> runs;
    std::istringstream in(ReadFile(FLog));
    std::string line;
    int left = 0;
    while (std::getline(in, line)) {
      if (left == 0 && line.rfind("argc ", 0) == 0) {
        runs.emplace_back();
        left = std::stoi(line.substr(5));
        continue;
      }
      runs.back().push_back(FromHex(line));
      --left;
    }
    return runs;
  }

  // Handlers run on their own after the request returns: waits (up to a
  // generous bound) until `count` runs are recorded.
  std::vector<std::vector<std::string>> WaitForRuns(std::size_t count) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto runs = Runs();
    while (runs.size() < count && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      runs = Runs();
    }
    return runs;
  }

  ~TRecordingDesktop() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }

 private:
  explicit TRecordingDesktop(const std::string& openerDir) : FOpenerDir(openerDir) {
    char pattern[] = "/tmp/recording_desktop_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    FDir = pattern;
    FLog = FDir / "handler.log";
    namespace fs = std::filesystem;
    for (const char* sub : {"config", "config-dirs", "data/applications", "data-dirs"})
      fs::create_directories(FDir / sub);
    std::string mime;
    std::string defaults = "[Default Applications]\n";
    for (const char* scheme : kSchemes) {
      mime += std::string("x-scheme-handler/") + scheme + ";";
      defaults += std::string("x-scheme-handler/") + scheme + "=url-recorder.desktop\n";
    }
    std::ofstream(FDir / "data/applications/url-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=URL recorder\nNoDisplay=true\n"
        << "Exec=\"" << Recorder() << "\" %u\nMimeType=" << mime << "\n";
    std::ofstream(FDir / "config/mimeapps.list") << defaults;
    setenv("XDG_CONFIG_HOME", (FDir / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (FDir / "config-dirs").c_str(), 1);
    setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (FDir / "data-dirs").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    setenv("OPENER_LOG", FLog.c_str(), 1);
  }

  static std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
  }

  std::string FOpenerDir;
  std::filesystem::path FDir;
  std::filesystem::path FLog;
};

}  // namespace testing_support
