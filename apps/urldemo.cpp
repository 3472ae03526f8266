// The demo host: reads a form of links from a text form file, carries out the
// actions given on the command line and prints every link with its URL and
// visited flag, and the registry's two address lists. Then it shows the form
// in a window where a display exists, or renders it to a PNG file. Run it
// with --help for its options.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "urllabel/history.h"
#include "urllabel/urllabel.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/textform.h"

#ifdef URLDEMO_WITH_QT
#include "vcl/qt/qtapp.h"
#endif

using urllabel::TUrlLabel;

namespace urldemo::resources {
// Generated at build time: the example form.
std::span<const unsigned char> FindEmbedded(std::string_view name);
}  // namespace urldemo::resources

namespace {

// What the demo reads when given no form file.
constexpr const char* kExampleForm = "the example form (examples/links.dfm, built in)";

// An option, the name of its value (empty: none) and what it does; the help
// lists them in this order.
struct TOption {
  const char* Name;
  const char* Value;
  const char* Help;
};
constexpr TOption kOptions[] = {
    {"--visit", "NAME", "mark the link NAME visited (its twins follow)"},
    {"--unvisit", "NAME", "mark the link NAME not visited"},
    {"--caption", "NAME=TEXT", "give the link NAME the address TEXT"},
    {"--reset", "", "mark every address not visited"},
    {"--print", "", "print the links and both lists again"},
    {"--history", "FILE", "keep the visited addresses in FILE, each stored as it happens"},
    {"--shared-history", "FILE",
     "as --history, and show at once what other programs store in FILE"},
    {"--default-history", "",
     "--shared-history with the default file (under $XDG_DATA_HOME or ~/.local/share)"},
    {"--save-visited", "FILE", "at the end, save the visited addresses to FILE"},
    {"--save-other", "FILE", "at the end, save the addresses not visited to FILE"},
    {"--save-form", "FILE", "at the end, write the form as it is then to FILE"},
    {"--screenshot", "FILE", "render the form to the PNG file FILE instead of showing it"},
    {"--no-window", "", "neither show the form nor render it"},
    {"--help", "", "show this help and exit (also -h)"},
};

void Help() {
  std::cout << "usage: urldemo [FORM] [OPTION...]\n"
               "Reads FORM (a text form file of links; the example form when none is given),\n"
               "carries out the actions in the order given, printing the links after each, and\n"
               "shows the form in a window (or renders it to urldemo.png without a display).\n\n";
  for (const TOption& o : kOptions) {
    const std::string left = std::string(o.Name) + (*o.Value ? std::string(" ") + o.Value : "");
    std::printf("  %-24s %s\n", left.c_str(), o.Help);
  }
}

const TOption* FindOption(const std::string& name) {
  for (const TOption& o : kOptions)
    if (name == o.Name) return &o;
  return nullptr;
}

// A command line that cannot be carried out: exit status 2.
struct TUsageError {
  std::string Message;
};

struct TCommandLine {
  std::string FormFile = kExampleForm;
  // The actions, in order: option and value.
  std::vector<std::pair<std::string, std::string>> Actions;
  std::optional<std::string> History;  // empty: the default file
  urllabel::THistoryMode HistoryMode = urllabel::hmPrivate;
  std::vector<std::pair<std::string, std::string>> Saves;
  std::string Screenshot;
  bool Window = true;
  bool Help = false;
};

TCommandLine Parse(const std::vector<std::string>& args) {
  TCommandLine line;
  bool formGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      line.Help = true;
      continue;
    }
    if (a.empty() || a[0] != '-' || a == "-") {
      if (formGiven) throw TUsageError{"more than one form file: '" + a + "'"};
      line.FormFile = a;
      formGiven = true;
      continue;
    }
    const TOption* option = FindOption(a);
    if (option == nullptr) throw TUsageError{"unknown option '" + a + "'"};
    std::string value;
    if (*option->Value) {
      if (i + 1 >= args.size()) throw TUsageError{a + " needs a value (" + option->Value + ")"};
      value = args[++i];
    }
    if (a == "--caption" && value.find('=') == std::string::npos)
      throw TUsageError{"--caption takes NAME=TEXT, not '" + value + "'"};
    if (a == "--history" || a == "--shared-history" || a == "--default-history") {
      line.History = value;
      line.HistoryMode = a == "--history" ? urllabel::hmPrivate : urllabel::hmShared;
    } else if (a == "--save-visited" || a == "--save-other" || a == "--save-form")
      line.Saves.emplace_back(a, value);
    else if (a == "--screenshot")
      line.Screenshot = value;
    else if (a == "--no-window")
      line.Window = false;
    else
      line.Actions.emplace_back(a, value);
  }
  return line;
}

// Attaches the history the command line names. A file that cannot be used is
// reported, and the demo goes on without it.
std::unique_ptr<urllabel::TUrlHistory> AttachHistory(const TCommandLine& line) {
  urllabel::THistoryOptions options;
  options.Mode = line.HistoryMode;
  options.OnMessage = [](const std::string& m) { std::cerr << "urldemo: " << m << std::endl; };
  options.OnSharedVisit = [](const std::string& address) {
    std::cout << "Visited in another program: " << urllabel::PrintableAddress(address) << std::endl;
  };
  try {
    const std::string file = line.History->empty() ? urllabel::DefaultHistoryFile() : *line.History;
    auto history = std::make_unique<urllabel::TUrlHistory>(*urllabel::UrlBase, file, options);
    const std::size_t n = history->Count();
    std::cout << "Read " << n << " visited address" << (n == 1 ? "" : "es") << " from "
              << history->FileName() << (line.HistoryMode == urllabel::hmShared ? " (shared)" : "")
              << "\n";
    return history;
  } catch (const urllabel::EHistoryError& e) {
    std::cerr << "urldemo: " << e.Message() << "; going on without a history\n";
    return nullptr;
  }
}

// Reports every activation on standard output, and a failed one in the
// window too: which link, which URL, and why, in the desktop's own words.
void WatchActivations(vcl::TForm& form) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* link = dynamic_cast<TUrlLabel*>(form.Components(i));
    if (link == nullptr || link->OnAfterExecuted()) continue;
    link->setOnAfterExecuted(urllabel::TAfterExecuteEvent(
        [&form](vcl::TObject*, std::int32_t result) {
          const urllabel::TActivationReport& last = urllabel::UrlBase->LastActivation();
          const std::string url = urllabel::PrintableAddress(last.Url);
          if (result > 32) {
            std::cout << "Opened " << url << " (result " << result << ")" << std::endl;
            return;
          }
          const std::string with = last.Application.empty()
                                       ? ""
                                       : " with " + urllabel::PrintableAddress(last.Application);
          std::cout << "Could not open " << url << with << " (link " << last.LinkName << ", result "
                    << result << "): " << vcl::PrintableText(last.Reason) << std::endl;
          vcl::MessageBox(vcl::Application != nullptr ? vcl::Application->Handle() : 0,
                          "Could not open the link " + last.LinkName + with + ".\n\nURL: " + url +
                              "\n\n" + vcl::PrintableText(last.Reason) + ".",
                          form.Caption(), vcl::MB_OK | vcl::MB_ICONWARNING);
        },
        link));
  }
}

// Texts from the form or the history may hold control characters, which a
// terminal would act on.
std::string Quoted(const std::string& s) {
  return "'" + urllabel::PrintableAddress(s) + "'";
}

void PrintList(const char* title, const vcl::TStringList& list) {
  std::cout << title << " (" << list.Count() << "):";
  for (int i = 0; i < list.Count(); ++i) std::cout << (i ? ", " : " ") << Quoted(list[i]);
  std::cout << "\n";
}

void Print(const vcl::TComponent& form) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const auto* link = dynamic_cast<const TUrlLabel*>(form.Components(i));
    if (link == nullptr) continue;
    std::printf("  %-14s %-9s %-54s %s\n", link->Name().c_str(),
                urllabel::LinkTypeTypeInfo().NameOf(link->LinkType()).c_str(),
                urllabel::PrintableAddress(link->Url()).c_str(),
                link->Visited() ? "visited" : "not visited");
  }
  PrintList("  VisitedUrlList", *urllabel::UrlBase->VisitedUrlList());
  PrintList("  OtherUrls", *urllabel::UrlBase->OtherUrls());
}

vcl::TComponent* ReadExampleForm() {
  const auto bytes = urldemo::resources::FindEmbedded("LINKS_DFM");
  return vcl::ReadComponentFromText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr);
}

TUrlLabel& FindLink(vcl::TComponent& form, const std::string& name) {
  auto* link = dynamic_cast<TUrlLabel*>(form.FindComponent(name));
  if (link == nullptr) throw vcl::Exception("The form has no link named " + name);
  return *link;
}

}  // namespace

int main(int argc, char** argv) {
  TCommandLine line;
  try {
    line = Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const TUsageError& e) {
    std::cerr << "urldemo: " << e.Message << "\nTry 'urldemo --help' for the options.\n";
    return 2;
  }
  if (line.Help) {
    Help();
    return 0;
  }
  try {
#ifdef URLDEMO_WITH_QT
    // Before any form exists: the platform must be in place to measure and paint.
    vcl::qt::TQtApplication app(argc, argv);
#endif
    // Registers the link class and creates the registry; every form goes first.
    const urllabel::TModule module;
    // Known addresses first: links read afterwards take their visited state.
    std::unique_ptr<urllabel::TUrlHistory> history;
    if (line.History) history = AttachHistory(line);
    std::unique_ptr<vcl::TComponent> form(line.FormFile == kExampleForm
                                              ? ReadExampleForm()
                                              : vcl::ReadComponentFromFile(line.FormFile, nullptr));
    std::cout << "Read " << line.FormFile << "\n";
    Print(*form);

    for (const auto& [a, value] : line.Actions) {
      if (a == "--visit" || a == "--unvisit") {
        FindLink(*form, value).setVisited(a == "--visit");
        std::cout << "\n" << (a == "--visit" ? "Visited " : "Unvisited ") << value << "\n";
      } else if (a == "--caption") {
        const auto eq = value.find('=');
        FindLink(*form, value.substr(0, eq)).setCaption(value.substr(eq + 1));
        std::cout << "\nCaption of " << value.substr(0, eq) << " set to "
                  << Quoted(value.substr(eq + 1)) << "\n";
      } else if (a == "--reset") {
        urllabel::UrlBase->Reset();
        std::cout << "\nReset\n";
      } else {
        std::cout << "\n";
      }
      Print(*form);
    }

#ifdef URLDEMO_WITH_QT
    auto* shown = dynamic_cast<vcl::TForm*>(form.get());
    if (shown != nullptr) {
      WatchActivations(*shown);
      if (line.Window && line.Screenshot.empty() && vcl::qt::HasDisplay()) {
        std::cout << "\nShowing " << shown->Caption() << "; close the window to end.\n";
        vcl::qt::Run(*shown);
        std::cout << "\nAfter the window closed:\n";
        Print(*form);
      } else if (line.Window || !line.Screenshot.empty()) {
        const std::string png = line.Screenshot.empty() ? "urldemo.png" : line.Screenshot;
        vcl::qt::RenderFormToPng(*shown, png);
        std::cout << "\nRendered the form to " << png
                  << (vcl::qt::HasDisplay() ? "" : " (no display to show a window on)")
                  << std::endl;
      }
    }
#else
    if (!line.Screenshot.empty())
      throw vcl::Exception("This build has no Qt backend for --screenshot");
#endif
    // What the user clicked in the window counts: the lists are saved last.
    for (const auto& [a, file] : line.Saves) {
      if (a == "--save-form") {
        std::cout << "\nWriting the form to " << file << "\n";
        vcl::WriteFileAtomically(file, vcl::WriteComponentToText(*form));
        continue;
      }
      std::cout << "\nSaving " << (a == "--save-other" ? "OtherUrls" : "VisitedUrlList") << " to "
                << file << "\n";
      urllabel::UrlBase->SaveToFile(a == "--save-other", file);
    }
  } catch (const vcl::EFormError& e) {
    std::cerr << line.FormFile << ":" << e.Message() << "\n";
    return 1;
  } catch (const vcl::EInOutError& e) {
    // The registry says only that saving failed; the reason says why.
    std::cerr << "urldemo: " << e.Message() << ": "
              << (e.Reason().empty() ? std::strerror(e.ErrorCode()) : e.Reason()) << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "urldemo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
