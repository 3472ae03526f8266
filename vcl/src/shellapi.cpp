#include "vcl/shellapi.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "textform/ascii.h"

namespace vcl {

namespace {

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
  return ok ? SE_OK : CodeForSpawnError(error.get());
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

int OpenUrl(const std::string& url, const std::string& directory) {
  TObjectPtr<GAppInfo> app(HandlerFor(url));
  GError* raw = nullptr;
  if (app == nullptr) {
    // Inside a sandbox the desktop portal answers for the host's handlers;
    // GIO asks it only there. Elsewhere this fails at once as well.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) return SE_OK;
    TErrorPtr error(raw);
    return SE_ERR_NOASSOC;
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
  return ok ? SE_OK : CodeForSpawnError(error.get());
}

}  // namespace

int SpawnShellExecute(std::intptr_t /*ownerWindow*/, const std::string& verb,
                      const std::string& file, const std::string* parameters,
                      const std::string& directory, int /*showCmd*/) {
  if (!verb.empty() && !detail::SameAsciiText(verb, "open")) return SE_ERR_NOASSOC;
  if (directory.find('\0') != std::string::npos) return SE_ERR_PNF;
  if (!directory.empty() && directory != ".") {
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SE_ERR_PNF;
  }

  if (parameters == nullptr) {
    if (file.empty()) return SE_ERR_FNF;
    if (HasControlCharacter(file) || file.front() == '-') return SE_ERR_BAD_FORMAT;
    return OpenUrl(file, directory);
  }
  if (file.empty() || file.front() == '-' || file.find('\0') != std::string::npos)
    return SE_ERR_FNF;
  if (!parameters->empty() && (HasControlCharacter(*parameters) || parameters->front() == '-'))
    return SE_ERR_BAD_FORMAT;
  return StartProgram(file, parameters, directory);
}

int ShellExecute(std::intptr_t ownerWindow, const std::string& verb, const std::string& file,
                 const std::string* parameters, const std::string& directory, int showCmd) {
  if (HookSlot()) return HookSlot()(ownerWindow, verb, file, parameters, directory, showCmd);
  return SpawnShellExecute(ownerWindow, verb, file, parameters, directory, showCmd);
}

TShellExecuteHook SetShellExecuteHook(TShellExecuteHook hook) {
  return std::exchange(HookSlot(), std::move(hook));
}

}  // namespace vcl
