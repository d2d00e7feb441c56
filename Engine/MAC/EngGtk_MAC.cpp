// The engine's side of the GTK module (see EngGtk_MAC.h): every dialog and
// alert function forwards to the module, which is loaded on the first call.
#include "EngGtk_MAC.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngFolders_MAC.h"
#include "EngProgram.h"

void* EngLoadModuleFunction_MAC(const char* file_name, const char* symbol) {
  char folder[1024];
  if (!EngMiscGetProgramDirectory_MAC(folder, sizeof(folder))) return nullptr;
  const std::string path = std::string(folder) + "/" + file_name;
  // Its symbols stay its own: a module brings its libraries in with it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load the module %s: %s", path.c_str(), why ? why : "");
    return nullptr;
  }
  void* function = dlsym(module, symbol);
  if (!function) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The module %s has no %s.", path.c_str(), symbol);
    dlclose(module);
  }
  return function;
}

namespace {

const EngGtkApi* gtk_api = nullptr;
// The start-up windows' driver, handed to the module when it loads.
EngResDialogDriver start_up_driver = nullptr;
void* start_up_driver_data = nullptr;
char start_up_own_process = 0;

const EngGtkApi* Api() {
  if (gtk_api) return gtk_api;
  typedef const EngGtkApi* (*ApiFunc)(void);
  ApiFunc get = reinterpret_cast<ApiFunc>(EngLoadModuleFunction_MAC("fernhollow-gtk.so", "FhGtkApi"));
  const EngGtkApi* api = get ? get() : nullptr;
  if (api && api->version != ENG_GTK_API_VERSION) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The GTK module is not of this program's version.");
    return nullptr;
  }
  gtk_api = api;
  if (gtk_api && start_up_driver) gtk_api->EngResDialogSetDriver_MAC(start_up_driver, start_up_driver_data);
  return gtk_api;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Runs window(values) in a forked child: the child answers the window's
// result and the values it changed through a pipe and ends; this process
// waits for them, passing a stop signal on to the child. fail when the child
// could not be made or ended without an answer.
int InChildProcess(const std::function<int(void*)>& window, void* values, size_t size, int fail) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No pipe (%s).", strerror(errno));
    return fail;
  }
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start the window's process (%s).", strerror(errno));
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return fail;
  }
  if (child == 0) {
    close(pipe_fds[0]);
    const int result = window(values);
    const bool sent = WriteAll(pipe_fds[1], &result, sizeof(result)) && (!size || WriteAll(pipe_fds[1], values, size));
    _exit(sent ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::vector<char> answer;
  char stop_passed = 0;
  for (;;) {
    pollfd p = {pipe_fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) break;
    // The player's close, as when this process shows the window.
    if (!stop_passed && EngMainStopRequestedBySignal()) {
      kill(child, SIGTERM);
      stop_passed = 1;
    }
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipe_fds[0], buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.insert(answer.end(), buffer, buffer + n);
  }
  close(pipe_fds[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (answer.size() != sizeof(int) + size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The window's process ended without an answer.");
    return fail;
  }
  int result = fail;
  memcpy(&result, answer.data(), sizeof(result));
  if (size) memcpy(values, answer.data() + sizeof(result), size);
  return result;
}

}  // namespace

void EngResDialogsInOwnProcess_MAC(char on) { start_up_own_process = on ? 1 : 0; }

void EngResDialogSetDriver_MAC(EngResDialogDriver driver, void* data) {
  start_up_driver = driver;
  start_up_driver_data = data;
  if (gtk_api) gtk_api->EngResDialogSetDriver_MAC(driver, data);
}

int EngResDialogRun_MAC(const EngResDialogConfig* config, EngResDialogValues* values, EngResModes* modes) {
  auto run = [&](void* copy) {
    const EngGtkApi* api = Api();
    return api ? api->EngResDialogRun_MAC(config, static_cast<EngResDialogValues*>(copy), modes)
               : static_cast<int>(ENG_RES_DIALOG_NO_WINDOW);
  };
  if (!start_up_own_process || !values) return run(values);
  return InChildProcess(run, values, sizeof(*values), ENG_RES_DIALOG_NO_WINDOW);
}

int EngResLicenseDialog_MAC(const char* ui_file, const char* title, const char* text) {
  auto run = [&](void*) {
    const EngGtkApi* api = Api();
    return api ? api->EngResLicenseDialog_MAC(ui_file, title, text) : -1;
  };
  if (!start_up_own_process) return run(nullptr);
  return InChildProcess(run, nullptr, 0, -1);
}

char EngGtkIsLoaded_MAC() { return gtk_api ? 1 : 0; }

#define ENG_GTK_FORWARD(ret, name, params, args, fail) \
  ret name params {                                    \
    const EngGtkApi* api = Api();                      \
    return api ? api->name args : fail;                \
  }
ENG_GTK_LOADING_FUNCTIONS(ENG_GTK_FORWARD)
#undef ENG_GTK_FORWARD

#define ENG_GTK_QUERY(ret, name, params, args, fail) \
  ret name params { return gtk_api ? gtk_api->name args : fail; }
ENG_GTK_QUERY_FUNCTIONS(ENG_GTK_QUERY)
#undef ENG_GTK_QUERY
