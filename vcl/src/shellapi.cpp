#include "vcl/shellapi.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "textform/ascii.h"

namespace vcl {

namespace {

std::string& LastErrorSlot() {
  thread_local std::string reason;
  return reason;
}

// Records why a request failed and gives back its code.
int Failed(int code, std::string reason) {
  LastErrorSlot() = std::move(reason);
  return code;
}

TShellExecuteHook& HookSlot() {
  static TShellExecuteHook hook;
  return hook;
}

bool HasControlCharacter(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

template <class T>
using TObjectPtr = std::unique_ptr<T, decltype([](T* p) { g_object_unref(p); })>;
using TErrorPtr = std::unique_ptr<GError, decltype([](GError* e) { g_error_free(e); })>;
using TCharPtr = std::unique_ptr<char, decltype([](char* s) { g_free(s); })>;

int CodeForSpawnError(const GError* error) {
  if (error == nullptr || error->domain != G_SPAWN_ERROR) return SE_ERR_NOASSOC;
  switch (error->code) {
    case G_SPAWN_ERROR_NOENT:
      return SE_ERR_FNF;
    case G_SPAWN_ERROR_CHDIR:
    case G_SPAWN_ERROR_NOTDIR:
      return SE_ERR_PNF;
    case G_SPAWN_ERROR_ACCES:
    case G_SPAWN_ERROR_PERM:
    case G_SPAWN_ERROR_TXTBUSY:
      return SE_ERR_ACCESSDENIED;
    case G_SPAWN_ERROR_NOMEM:
    case G_SPAWN_ERROR_TOO_BIG:
      return SE_ERR_OOM;
    case G_SPAWN_ERROR_NOEXEC:
    case G_SPAWN_ERROR_LIBBAD:
      return SE_ERR_BAD_FORMAT;
    case G_SPAWN_ERROR_FORK:
    case G_SPAWN_ERROR_MFILE:
    case G_SPAWN_ERROR_NFILE:
      return SE_ERR_OOR;
    default:
      return SE_ERR_FNF;
  }
}

// PATH without empty or relative entries: an empty entry would make the
// program lookup search the current folder. With no PATH at all, the
// system's default path (which has no such entry).
std::string SearchPath() {
  const char* path = std::getenv("PATH");
  std::string from;
  if (path != nullptr) {
    from = path;
  } else {
    const std::size_t n = confstr(_CS_PATH, nullptr, 0);
    std::string def(n, '\0');
    if (n > 0) confstr(_CS_PATH, def.data(), n);
    from = def.c_str();
  }
  std::string out;
  std::size_t start = 0;
  while (start <= from.size()) {
    std::size_t end = from.find(':', start);
    if (end == std::string::npos) end = from.size();
    const std::string entry = from.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') {
      if (!out.empty()) out += ':';
      out += entry;
    }
    start = end + 1;
  }
  return out;
}

// The started program's own session, and default signal handling with
// nothing blocked: it neither inherits our blocked or ignored signals nor
// dies with our terminal. Runs in the child between fork and exec.
void PrepareChild(gpointer) {
  setsid();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
}

// Flags for every start: the program runs detached from us. Without
// G_SPAWN_DO_NOT_REAP_CHILD, GLib starts it through a short-lived
// intermediate process that it waits for at once, so the program itself is
// never our child: nothing to reap later, no zombie, and no dependence on what
// the host does with SIGCHLD. The call still learns whether exec succeeded.
constexpr int kSpawnFlags = G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_STDIN_FROM_DEV_NULL;

// The environment of a started program: ours, with the cleaned search path.
gchar** ChildEnvironment() {
  gchar** env = g_get_environ();
  return g_environ_setenv(env, "PATH", SearchPath().c_str(), TRUE);
}

int StartProgram(const std::string& program, const std::string* argument,
                 const std::string& directory) {
  std::vector<gchar*> argv{const_cast<gchar*>(program.c_str())};
  if (argument != nullptr && !argument->empty())
    argv.push_back(const_cast<gchar*>(argument->c_str()));
  argv.push_back(nullptr);
  gchar** env = ChildEnvironment();
  GError* raw = nullptr;
  const gboolean ok = g_spawn_async(
      directory.empty() || directory == "." ? nullptr : directory.c_str(), argv.data(), env,
      static_cast<GSpawnFlags>(kSpawnFlags), PrepareChild, nullptr, nullptr, &raw);
  g_strfreev(env);
  TErrorPtr error(raw);
  if (ok) return SE_OK;
  return Failed(CodeForSpawnError(error.get()), error ? error->message : std::string());
}

// The handler the desktop's association data names for a URL: by its scheme,
// and for a local file by the file's content type.
GAppInfo* HandlerFor(const std::string& url) {
  TCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  if (scheme != nullptr && scheme.get()[0] != '\0') {
    if (GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.get())) return app;
    if (g_ascii_strcasecmp(scheme.get(), "file") != 0) return nullptr;
  }
  TObjectPtr<GFile> file(g_file_new_for_uri(url.c_str()));
  return g_file_query_default_handler(file.get(), nullptr, nullptr);
}

// Why nothing opens a URL: GIO's own words say little ("Operation not
// supported"), so the scheme that has no handler comes first.
std::string NoHandlerReason(const std::string& url, const GError* error) {
  TCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  std::string reason = scheme != nullptr && scheme.get()[0] != '\0'
                           ? std::string("No application is registered for \"") + scheme.get() +
                                 ":\" links on this desktop"
                           : "It names no scheme (such as http:), so no application is registered "
                             "for it";
  if (error != nullptr && error->message != nullptr)
    reason += std::string(" (") + error->message + ")";
  return reason;
}

int OpenUrl(const std::string& url, const std::string& directory) {
  TObjectPtr<GAppInfo> app(HandlerFor(url));
  GError* raw = nullptr;
  if (app == nullptr) {
    // Inside a sandbox the desktop portal answers for the host's handlers;
    // GIO asks it only there. Elsewhere this fails at once as well.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) return SE_OK;
    TErrorPtr error(raw);
    return Failed(SE_ERR_NOASSOC, NoHandlerReason(url, error.get()));
  }
  GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
  gboolean ok = FALSE;
  if (G_IS_DESKTOP_APP_INFO(app.get())) {
    TObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    g_app_launch_context_setenv(context.get(), "PATH", SearchPath().c_str());
    ok = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(app.get()), &uris, context.get(), static_cast<GSpawnFlags>(kSpawnFlags),
        PrepareChild, nullptr, nullptr, nullptr, &raw);
  } else {
    ok = g_app_info_launch_uris(app.get(), &uris, nullptr, &raw);
  }
  (void)directory;  // the handler starts where its desktop entry says
  TErrorPtr error(raw);
  if (ok) return SE_OK;
  std::string reason =
      "Its handler " + std::string(g_app_info_get_name(app.get())) + " could not be started";
  if (error != nullptr && error->message != nullptr) reason += std::string(": ") + error->message;
  return Failed(CodeForSpawnError(error.get()), reason);
}

}  // namespace

int SpawnShellExecute(std::intptr_t /*ownerWindow*/, const std::string& verb,
                      const std::string& file, const std::string* parameters,
                      const std::string& directory, int /*showCmd*/) {
  LastErrorSlot().clear();
  if (!verb.empty() && !detail::SameAsciiText(verb, "open"))
    return Failed(SE_ERR_NOASSOC, "Only \"open\" can be asked of the desktop");
  if (directory.find('\0') != std::string::npos)
    return Failed(SE_ERR_PNF, "The folder to start in is not a valid name");
  if (!directory.empty() && directory != ".") {
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return Failed(SE_ERR_PNF, "The folder to start in, " + directory + ", does not exist");
  }

  if (parameters == nullptr) {
    if (file.empty()) return Failed(SE_ERR_FNF, "The address is empty");
    if (HasControlCharacter(file))
      return Failed(SE_ERR_BAD_FORMAT, "The address holds a control character");
    if (file.front() == '-')
      return Failed(SE_ERR_BAD_FORMAT,
                    "The address begins with '-', which its handler would take for an option");
    return OpenUrl(file, directory);
  }
  if (file.empty() || file.find('\0') != std::string::npos)
    return Failed(SE_ERR_FNF, "The program's name is empty or not a valid name");
  if (file.front() == '-') return Failed(SE_ERR_FNF, "The program's name begins with '-'");
  if (!parameters->empty() && HasControlCharacter(*parameters))
    return Failed(SE_ERR_BAD_FORMAT, "The address holds a control character");
  if (!parameters->empty() && parameters->front() == '-')
    return Failed(SE_ERR_BAD_FORMAT,
                  "The address begins with '-', which the program would take for an option");
  return StartProgram(file, parameters, directory);
}

int ShellExecute(std::intptr_t ownerWindow, const std::string& verb, const std::string& file,
                 const std::string* parameters, const std::string& directory, int showCmd) {
  LastErrorSlot().clear();
  const int result =
      HookSlot() ? HookSlot()(ownerWindow, verb, file, parameters, directory, showCmd)
                 : SpawnShellExecute(ownerWindow, verb, file, parameters, directory, showCmd);
  if (result > 32)
    LastErrorSlot().clear();
  else if (LastErrorSlot().empty())
    LastErrorSlot() = ShellErrorText(result);
  return result;
}

const std::string& LastShellError() {
  return LastErrorSlot();
}

void SetLastShellError(std::string reason) {
  LastErrorSlot() = std::move(reason);
}

std::string ShellErrorText(int code) {
  switch (code) {
    case SE_ERR_OOR:
      return "The system is out of resources";
    case SE_ERR_FNF:
      return "The file was not found";
    case SE_ERR_PNF:
      return "The path was not found";
    case SE_ERR_ACCESSDENIED:
      return "Access was denied";
    case SE_ERR_OOM:
      return "There was not enough memory";
    case SE_ERR_BAD_FORMAT:
      return "The request is not in a form that can be started";
    case SE_ERR_NOASSOC:
      return "No application is associated with it";
    default:
      return code > 32 ? std::string() : "The request failed (error " + std::to_string(code) + ")";
  }
}

std::string FindProgram(const std::string& program) {
  if (program.empty() || program.find('\0') != std::string::npos) return {};
  struct stat st {};
  if (program.find('/') != std::string::npos)
    return stat(program.c_str(), &st) == 0 ? program : std::string();
  const std::string folders = SearchPath();
  std::size_t start = 0;
  while (start < folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start);
    if (candidate.back() != '/') candidate += '/';
    candidate += program;
    // As the start itself searches: the first one that may be run.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

std::string ProgramRefusal(const std::string& path) {
  struct stat st {};
  if (path.empty() || path.find('\0') != std::string::npos) return "it is not a valid name";
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (access(path.c_str(), X_OK) != 0)
    return std::string("it is not executable (") + std::strerror(errno) + ")";
  return {};
}

TShellExecuteHook SetShellExecuteHook(TShellExecuteHook hook) {
  return std::exchange(HookSlot(), std::move(hook));
}

}  // namespace vcl
