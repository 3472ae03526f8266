#include "vcl/shellapi.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vcl {

namespace {

TShellExecuteHook& HookSlot() {
  static TShellExecuteHook hook;
  return hook;
}

std::chrono::milliseconds& WaitBoundSlot() {
  static std::chrono::milliseconds bound{3000};
  return bound;
}

bool HasControlCharacter(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool SameAsciiText(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (x != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

int CodeForSpawnError(int error) {
  switch (error) {
    case ENOENT:
      return SE_ERR_FNF;
    case ENOTDIR:
      return SE_ERR_PNF;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case E2BIG:
      return SE_ERR_OOM;
    case ENOEXEC:
    case ELIBBAD:
      return SE_ERR_BAD_FORMAT;
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return SE_ERR_OOR;
    default:
      return SE_ERR_FNF;
  }
}

// xdg-open's exit codes: 1 bad command line, 2 file does not exist, 3 a tool
// it needs is missing, 4 the action failed. A started program gets the same
// reading.
int CodeForExitStatus(int status) {
  if (WIFEXITED(status)) {
    switch (WEXITSTATUS(status)) {
      case 0:
        return SE_OK;
      case 1:
        return SE_ERR_BAD_FORMAT;
      case 2:
        return SE_ERR_FNF;
      default:
        return SE_ERR_NOASSOC;
    }
  }
  return SE_ERR_NOASSOC;  // killed by a signal
}

// RAII for the spawn attribute objects.
struct TSpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool ok = false;
  TSpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attr) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    ok = true;
  }
  ~TSpawnSetup() {
    if (!ok) return;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

// Starts argv[0] (looked up on PATH when it has no '/') and waits a bounded
// time for it. Returns a result code.
int Spawn(const std::vector<std::string>& args, const std::string& directory) {
  TSpawnSetup setup;
  if (!setup.ok) return SE_ERR_OOR;
  int rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Nothing of ours beyond stdout and stderr reaches the child.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (rc == 0 && !directory.empty() && directory != ".")
    rc = posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str());
  // A fresh session, default signal handling and an empty signal mask: the
  // child neither inherits our blocked signals nor dies with our terminal.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attr, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attr, &all);
  if (rc == 0)
    rc = posix_spawnattr_setflags(
        &setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  if (rc != 0) return CodeForSpawnError(rc);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  rc = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
  if (rc != 0) return CodeForSpawnError(rc);

  const auto deadline = std::chrono::steady_clock::now() + ShellWaitBound();
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return CodeForExitStatus(status);
    if (done < 0 && errno != EINTR) return SE_OK;  // reaped elsewhere; it did start
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  // Still running: an opener that hands over to a browser may stay a while.
  // Reap it when it ends so that it never lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return SE_OK;
}

}  // namespace

int SpawnShellExecute(std::intptr_t /*ownerWindow*/, const std::string& verb,
                      const std::string& file, const std::string* parameters,
                      const std::string& directory, int /*showCmd*/) {
  if (!verb.empty() && !SameAsciiText(verb, "open")) return SE_ERR_NOASSOC;
  if (directory.find('\0') != std::string::npos) return SE_ERR_PNF;
  if (!directory.empty() && directory != ".") {
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SE_ERR_PNF;
  }

  std::vector<std::string> args;
  if (parameters == nullptr) {
    if (file.empty()) return SE_ERR_FNF;
    if (HasControlCharacter(file) || file.front() == '-') return SE_ERR_BAD_FORMAT;
    args = {"xdg-open", file};
  } else {
    if (file.empty() || file.front() == '-' || file.find('\0') != std::string::npos)
      return SE_ERR_FNF;
    args = {file};
    if (!parameters->empty()) {
      if (HasControlCharacter(*parameters) || parameters->front() == '-') return SE_ERR_BAD_FORMAT;
      args.push_back(*parameters);
    }
  }
  return Spawn(args, directory);
}

int ShellExecute(std::intptr_t ownerWindow, const std::string& verb, const std::string& file,
                 const std::string* parameters, const std::string& directory, int showCmd) {
  if (HookSlot()) return HookSlot()(ownerWindow, verb, file, parameters, directory, showCmd);
  return SpawnShellExecute(ownerWindow, verb, file, parameters, directory, showCmd);
}

TShellExecuteHook SetShellExecuteHook(TShellExecuteHook hook) {
  return std::exchange(HookSlot(), std::move(hook));
}

std::chrono::milliseconds ShellWaitBound() {
  return WaitBoundSlot();
}

void SetShellWaitBound(std::chrono::milliseconds bound) {
  WaitBoundSlot() = bound;
}

}  // namespace vcl
