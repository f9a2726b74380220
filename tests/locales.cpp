/*
 * Builds Portuguese locales on demand with localedef in one temporary directory, reuses those
 * already built, and deletes the directory at normal process exit.
 */
#include "locales.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>

namespace {

std::string directory; // the process's LOCPATH, made on first use
std::set<std::string> made;

void remove_directory() {
  // With an error_code, remove_all reports a failed deletion there; an exception leaving an exit
  // handler would call std::terminate.
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

} // namespace

std::string locale_path(const std::string &charset, std::string &why) {
  if (directory.empty()) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
        "/hockey-locales-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      why = "cannot make a directory for the locales";
      return "";
    }
    // Set only once mkdtemp has filled in the X's, so a failed call leaves it empty and the next
    // one tries again.
    directory = pattern;
    std::atexit(remove_directory);
  }
  if (made.count(charset) == 0) {
    std::string command = "localedef -i pt_PT -f " + charset + " '" +
                          directory + "/pt_PT." + charset + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      // This is the raw wait status: exit code 1 shows as 256.
      why = "localedef cannot make pt_PT." + charset + " (status " +
            std::to_string(status) + ")";
      return "";
    }
    made.insert(charset);
  }
  return directory;
}
