// A small program attached to a history file, for tests and benchmarks that
// need real processes sharing one file. It reads commands on standard input,
// one a line, and answers on standard output:
//   visit ADDR       a link showing ADDR is visited; "ok"
//   show ADDR        a link showing ADDR is made; "visited" or "not visited"
//   wait ADDR MS     waits for the link showing ADDR to turn visited through
//                    the file's change notification; "seen NS" (the monotonic
//                    clock when it turned) or "timeout"
//   count            "count N": the addresses the history holds
//   forget           the history is forgotten; "ok"
// With --visit-range PREFIX N it visits PREFIX0 ... PREFIX<N-1> at once,
// printing "acked I" after each, and exits. With --common N, every other one
// of those visits is common<I> (the same for every process) instead. With
// --echo, each address another process stored is printed as "arrived ADDR NS".

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "urllabel/history.h"
#include "urllabel/urllabel.h"

namespace {

long long Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct TPeer {
  vcl::TComponent Owner{nullptr};
  std::map<std::string, urllabel::TUrlLabel*> Links;

  urllabel::TUrlLabel& Link(const std::string& address) {
    auto& link = Links[address];
    if (link == nullptr) {
      link = new urllabel::TUrlLabel(&Owner);
      link->setCaption(address);
    }
    return *link;
  }
};

// Waits on the history's descriptor, as an event loop would, until `done`.
template <class F>
bool WaitFor(urllabel::TUrlHistory& history, int ms, F done) {
  const long long deadline = Now() + ms * 1000000LL;
  while (!done()) {
    const long long left = (deadline - Now()) / 1000000;
    if (left < 0) return false;
    pollfd p{history.Handle(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left) + 1) > 0) history.CheckForChanges();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr
        << "usage: history_peer FILE [--shared] [--echo] [--visit-range PREFIX N [--common N]]\n";
    return 2;
  }
  urllabel::InitializeModule();
  urllabel::THistoryOptions options;
  std::string prefix;
  long count = -1;
  long common = 0;
  bool echo = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--shared") {
      options.Mode = urllabel::hmShared;
    } else if (a == "--echo") {
      echo = true;
    } else if (a == "--visit-range" && i + 2 < argc) {
      prefix = argv[++i];
      count = std::stol(argv[++i]);
    } else if (a == "--common" && i + 1 < argc) {
      common = std::stol(argv[++i]);
    } else {
      std::cerr << "history_peer: unknown argument " << a << "\n";
      return 2;
    }
  }
  options.OnMessage = [](const std::string& m) { std::cerr << "message: " << m << std::endl; };
  if (echo)
    options.OnSharedVisit = [](const std::string& a) {
      std::cout << "arrived " << a << " " << Now() << std::endl;
    };
  int status = 0;
  {
    TPeer peer;
    try {
      urllabel::TUrlHistory history(*urllabel::UrlBase, argv[1], options);
      if (count >= 0) {
        for (long i = 0; i < count; ++i) {
          const std::string address = i % 2 == 1 && i / 2 < common
                                          ? "common" + std::to_string(i / 2)
                                          : prefix + std::to_string(i);
          auto* link = new urllabel::TUrlLabel(&peer.Owner);
          link->setCaption(address);
          link->setVisited(true);
          delete link;
          std::printf("acked %ld\n", i);
          std::fflush(stdout);
        }
      } else {
        std::string line;
        while (std::getline(std::cin, line)) {
          std::istringstream in(line);
          std::string command, address;
          in >> command >> address;
          if (command == "visit") {
            peer.Link(address).setVisited(true);
            std::cout << "ok" << std::endl;
          } else if (command == "show") {
            std::cout << (peer.Link(address).Visited() ? "visited" : "not visited") << std::endl;
          } else if (command == "wait") {
            int ms = 0;
            in >> ms;
            auto& link = peer.Link(address);
            if (WaitFor(history, ms, [&] { return link.Visited(); }))
              std::cout << "seen " << Now() << std::endl;
            else
              std::cout << "timeout" << std::endl;
          } else if (command == "count") {
            history.CheckForChanges();
            std::cout << "count " << history.Count() << std::endl;
          } else if (command == "forget") {
            history.Forget();
            std::cout << "ok" << std::endl;
          } else if (command == "watch") {
            // Until standard input closes: what others store is echoed.
            pollfd p[2] = {{history.Handle(), POLLIN, 0}, {0, POLLIN, 0}};
            while (poll(p, 2, -1) > 0 && !(p[1].revents & (POLLIN | POLLHUP)))
              if (p[0].revents & POLLIN) history.CheckForChanges();
            break;
          } else if (!command.empty()) {
            std::cout << "unknown " << command << std::endl;
          }
        }
      }
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << std::endl;
      status = 1;
    }
  }
  urllabel::FinalizeModule();
  return status;
}
