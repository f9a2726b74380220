#include "locales.h"

#include <bit>
#include <clocale>
#include <cstdio>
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

// Makes the temporary LOCPATH on first use; false with `why` set if it
// cannot be made.
bool have_directory(std::string &why) {
  if (!directory.empty()) return true;
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/hockey-locales-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    why = "cannot make a directory for the locales";
    return false;
  }
  directory = pattern;
  std::atexit(remove_directory);
  return true;
}

// Makes the Portuguese locale `name` in the LOCPATH from the character map
// `charmap`, a name that localedef knows or a file; false with `why` set.
bool make_locale(const std::string &charmap, const std::string &name,
                 std::string &why) {
  std::string output = directory + "/" + name;
  // localedef writes in its own machine's byte order by default; a C library
  // of the other order (big-endian s390x under qemu) reads only its own.
  const char *order = std::endian::native == std::endian::big
                          ? "--big-endian"
                          : "--little-endian";
  const char *argv[] = {"localedef",     "-i",  "pt_PT",        "-f",
                        charmap.c_str(), order, output.c_str(), nullptr};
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
    why = "localedef cannot make " + name + " (status " +
          std::to_string(status) + ")";
    return false;
  }
  made.insert(name);
  return true;
}

} // namespace

std::string locale_path(const std::string &charset, std::string &why) {
  const std::string name = "pt_PT." + charset;
  if (!have_directory(why)) return "";
  if (made.count(name) == 0 && !make_locale(charset, name, why)) return "";
  return directory;
}

std::string unknown_set_locale_path(std::string &why) {
  const std::string name = std::string("pt_PT.") + unknown_set;
  if (!have_directory(why)) return "";
  if (made.count(name) == 0) {
    std::string charmap = directory + "/" + unknown_set + ".charmap";
    std::FILE *file = std::fopen(charmap.c_str(), "w");
    if (file == nullptr) {
      why = "cannot write the character map " + charmap;
      return "";
    }
    std::fprintf(file,
                 "<code_set_name> %s\n<escape_char> /\n"
                 "<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n",
                 unknown_set);
    for (int b = 0; b < 256; ++b) std::fprintf(file, "<U%04X> /x%02x\n", b, b);
    std::fputs("END CHARMAP\n", file);
    bool written = std::fclose(file) == 0;
    if (!written) {
      why = "cannot write the character map " + charmap;
      return "";
    }
    if (!make_locale(charmap, name, why)) return "";
  }
  return directory;
}

testing::AssertionResult locale_says(const std::string &path,
                                     const std::string &name, nl_item item,
                                     const std::string &expected) {
  // The C library finds locales by the LOCPATH of the moment. The locale is
  // taken for this process a moment and the one before put back: newlocale
  // would do without that, but leaks the path it is given.
  const char *was_path = std::getenv("LOCPATH");
  const std::string path_before = was_path != nullptr ? was_path : "";
  const std::string before = std::setlocale(LC_ALL, nullptr);
  setenv("LOCPATH", path.c_str(), 1);
  bool loaded = std::setlocale(LC_ALL, name.c_str()) != nullptr;
  const std::string said = loaded ? nl_langinfo(item) : "";
  std::setlocale(LC_ALL, before.c_str());
  if (was_path != nullptr)
    setenv("LOCPATH", path_before.c_str(), 1);
  else
    unsetenv("LOCPATH");
  if (!loaded)
    return testing::AssertionFailure()
           << "the C library cannot load the locale " << name
           << " that localedef made in " << path
           << " (one in the other byte order, say): no run would have it";
  if (said != expected)
    return testing::AssertionFailure()
           << "the locale " << name << " says \"" << said << "\" where \""
           << expected << "\" was meant";
  return testing::AssertionSuccess();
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
