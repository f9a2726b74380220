#include "locales.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iconv.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string directory; // the process's LOCPATH, made on first use
std::set<std::string> made;

void remove_directory() {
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
    directory = pattern;
    std::atexit(remove_directory);
  }
  if (made.count(charset) == 0) {
    std::string output = directory + "/pt_PT." + charset;
    const char *argv[] = {"localedef",     "-i",           "pt_PT", "-f",
                          charset.c_str(), output.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, "localedef", &quiet, nullptr,
                     const_cast<char *const *>(argv), environ) == 0)
      waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "localedef cannot make pt_PT." + charset + " (status " +
            std::to_string(status) + ")";
      return "";
    }
    made.insert(charset);
  }
  return directory;
}

bool iconv_knows(const char *charset) {
  iconv_t to = iconv_open(charset, "UTF-8"),
          from = iconv_open("UTF-8", charset);
  bool known = to != reinterpret_cast<iconv_t>(-1) &&
               from != reinterpret_cast<iconv_t>(-1);
  if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
  if (from != reinterpret_cast<iconv_t>(-1)) iconv_close(from);
  return known;
}
