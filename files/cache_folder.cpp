#include "files/cache_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

std::string UserFolder(const char* variable, const char* underHome) {
  // A relative value is ignored, as if the variable were unset: a folder
  // that moved with the working directory would lose what it keeps.
  const char* base = std::getenv(variable);
  if (base != nullptr && base[0] == '/') return std::string(base) + "/folio";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/" + underHome + "/folio";
}

bool PreparePrivateFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  // Each missing folder on the way is made the user's alone too, so that
  // no one else may look into it or put a file there.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // Opened without following a link, and judged by what was opened, so
  // that nothing put at the name between the check and the use counts.
  const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat info;
  bool ok = fstat(handle, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
  if (ok && (info.st_mode & 077) != 0) ok = fchmod(handle, 0700) == 0;
  close(handle);
  return ok;
}

std::string AbsolutePath(const std::string& name) {
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved) == nullptr) return name;
  return resolved;
}
