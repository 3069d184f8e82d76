/*
 * Answers what the game asks of the machine: language, data directory, a lasting device id and
 * opening links. The settings are shared globals behind gMutex, which is not recursive, so a
 * function holding it must not call another that locks it. resolveDataDir() only computes a path,
 * which takes effect when passed to setDataDir(); until then deviceUniqueIdentifier() makes an id
 * for the run alone. Links must pass isOpenableUrl() before openUrl() spawns the opener, which a
 * detached thread then waits for.
 */
#include "platform/device/device.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/log/log.h"

extern char** environ;

namespace fw {

namespace fs = std::filesystem;

namespace {

// languageCode() searches by name, so the names here must match those in kIso and
// languageForLocale() exactly; a mismatch quietly becomes 42.
struct Language {
  const char* name;
  int code;
};

// The usual system-language table, in its order.
constexpr Language kLanguages[] = {
    {"Afrikaans", 0},   {"Arabic", 1},      {"Basque", 2},         {"Belarusian", 3},
    {"Bulgarian", 4},   {"Catalan", 5},     {"Chinese", 6},        {"Czech", 7},
    {"Danish", 8},      {"Dutch", 9},       {"English", 10},       {"Estonian", 11},
    {"Faroese", 12},    {"Finnish", 13},    {"French", 14},        {"German", 15},
    {"Greek", 16},      {"Hebrew", 17},     {"Hungarian", 18},     {"Icelandic", 19},
    {"Indonesian", 20}, {"Italian", 21},    {"Japanese", 22},      {"Korean", 23},
    {"Latvian", 24},    {"Lithuanian", 25}, {"Norwegian", 26},     {"Polish", 27},
    {"Portuguese", 28}, {"Romanian", 29},   {"Russian", 30},       {"SerboCroatian", 31},
    {"Slovak", 32},     {"Slovenian", 33},  {"Spanish", 34},       {"Swedish", 35},
    {"Thai", 36},       {"Turkish", 37},    {"Ukrainian", 38},     {"Vietnamese", 39},
    {"ChineseSimplified", 40}, {"ChineseTraditional", 41}, {"Unknown", 42},
};

// ISO 639 codes (with a few old ones still seen in locales) to names of the table.
struct Iso {
  const char* iso;
  const char* name;
};
constexpr Iso kIso[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
    {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
    {"he", "Hebrew"},    {"iw", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
    {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},
    {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"no", "Norwegian"},
    {"nb", "Norwegian"}, {"nn", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},  {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"bs", "SerboCroatian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},
    {"es", "Spanish"},   {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
};

std::mutex gMutex;
std::string gLanguageOverride;
std::string gDataDir;
std::string gDeviceId;  // cached for gDeviceIdDir
std::string gDeviceIdDir;
std::string gOpener = "xdg-open";

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isDeviceId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string newDeviceId() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may be interrupted or give fewer bytes than asked, so it is repeated until 16 are
  // in; any other failure goes on to random_device, which refills the whole array.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got < sizeof bytes) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: byte 0xa7 becomes "a7".
    id += hex[b >> 4];
    id += hex[b & 15];
  }
  return id;
}

// Writes text to path through a temporary file and a rename, so a reader sees all or nothing.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
  // In the same directory as path, since rename is atomic only within one file system; the process
  // id keeps two running games from sharing a temporary file.
  std::string tmp = path + ".tmp-" + std::to_string(getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A short write counts as failure. The fsync comes before the rename so that a crash does not
  // leave the final name on data that never reached the disk.
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Reaps a started opener without making anyone wait for it.
void reapLater(pid_t pid) {
  // An unreaped child would stay a zombie until the game exits. The pid is captured by value
  // because the thread outlives this call.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

std::string Device::platformFamily() {
#if defined(__linux__)
  return "Linux";
#elif defined(__APPLE__)
  return "OSX";
#elif defined(_WIN32)
  return "Windows";
#else
  return "Desktop";
#endif
}

std::string Device::languageForLocale(std::string_view locale) {
  std::string l = lower(locale);
  // The dot matters: "c.utf-8" is the C locale, while "ca_es" must go on to Catalan.
  if (l == "c" || l == "posix" || l.rfind("c.", 0) == 0) return "English";
  size_t end = l.find_first_of("_-.@");
  // "pt_BR.UTF-8" is lowered to "pt_br.utf-8" and cut at 2, leaving "pt". Without a separator end
  // is npos and the whole text is the code.
  std::string iso = l.substr(0, end);
  if (iso == "zh") {
    // Two letters after the separator: "zh_TW" gives "tw", traditional. "zh-Hant" gives "ha" and
    // is caught by the search for "hant"; a bare "zh" falls to simplified.
    std::string region = end == std::string::npos ? "" : l.substr(end + 1, 2);
    bool traditional = region == "tw" || region == "hk" || region == "mo" ||
                       l.find("hant") != std::string::npos;
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
  }
  for (auto& e : kIso)
    if (iso == e.iso) return e.name;
  return "Unknown";
}

int Device::languageCode(std::string_view languageName) {
  for (auto& l : kLanguages)
    if (languageName == l.name) return l.code;
  return 42;
}

void Device::setLanguageOverride(std::string_view code) {
  std::lock_guard lock(gMutex);
  gLanguageOverride = std::string(code);
}

std::string Device::systemLanguage() {
  {
    std::lock_guard lock(gMutex);
    // An override that matches no language gives "Unknown"; it does not fall back to the
    // environment.
    if (!gLanguageOverride.empty()) return languageForLocale(gLanguageOverride);
  }
  // In the order POSIX gives them precedence; a variable set to an empty text counts as unset.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return languageForLocale(v);
  return "English";
}

int Device::systemLanguageCode() { return languageCode(systemLanguage()); }

std::string Device::resolveDataDir(const std::optional<std::string>& dataDirArg) {
  // Taken as given, with no "fallwise" added.
  if (dataDirArg && !dataDirArg->empty()) return *dataDirArg;
  // Relative values of XDG_DATA_HOME are to be ignored.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/')
    return (fs::path(x) / "fallwise").string();
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return (fs::path(home) / ".local" / "share" / "fallwise").string();
}

void Device::setDataDir(const std::string& dir) {
  std::lock_guard lock(gMutex);
  gDataDir = dir;
}

const std::string& Device::dataDir() {
  std::lock_guard lock(gMutex);
  return gDataDir;
}

std::string Device::deviceUniqueIdentifier() {
  // Held throughout, so two threads at the first call cannot each make an id.
  std::lock_guard lock(gMutex);
  // The cache counts only for the directory it was made for: after setDataDir() names another, the
  // id is looked up again there.
  if (!gDeviceId.empty() && gDeviceIdDir == gDataDir) return gDeviceId;
  gDeviceIdDir = gDataDir;
  gDeviceId.clear();
  if (gDataDir.empty()) {
    gDeviceId = newDeviceId();
    Log::line("DEVICE: no data directory; the device id lasts for this run only");
    return gDeviceId;
  }
  std::string path = (fs::path(gDataDir) / kDeviceIdFile).string();
  std::ifstream in(path);
  std::string stored;
  if (in >> stored && isDeviceId(stored)) {
    gDeviceId = lower(stored);
    return gDeviceId;
  }
  // Tells a missing file, as on a first run, from one with other content, whose replacement is
  // logged.
  bool existed = in.is_open();
  in.close();
  gDeviceId = newDeviceId();
  std::error_code ec;
  // The error is ignored here because writeWhole() then fails to open its file and reports why;
  // the new id still serves for this run.
  fs::create_directories(gDataDir, ec);
  std::string error;
  if (!writeWhole(path, gDeviceId + "\n", error))
    Log::line("DEVICE: cannot keep the device id in " + path + " (" + error +
              "); it lasts for this run only");
  else if (existed)
    Log::line("DEVICE: " + path + " did not hold a device id; a new one was made");
  return gDeviceId;
}

bool Device::isOpenableUrl(std::string_view url) {
  if (url.size() > 4096) return false;
  std::string head = lower(url.substr(0, 8));
  size_t rest;
  if (head.rfind("https://", 0) == 0)
    rest = 8;
  else if (head.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;  // links come percent-encoded
  }
  return true;
}

void Device::setUrlOpener(const std::string& program) {
  std::lock_guard lock(gMutex);
  gOpener = program.empty() ? "xdg-open" : program;
}

bool Device::openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    Log::line("DEVICE: not opening \"" + url.substr(0, 200) + "\": only http and https links");
    return false;
  }
  std::string opener;
  {
    std::lock_guard lock(gMutex);
    // Copied so the lock is not held while the process starts.
    opener = gOpener;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The opener starts with default signal handling and an empty mask, in a group of its own
  // so a Ctrl-C meant for the game does not reach the browser it starts.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  // The attributes set above are ignored unless their flags are named here.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string arg = url;
  // argv wants writable text, hence the copy of url; no shell parses it, so characters such as &
  // stay part of the link.
  char* argv[] = {opener.data(), arg.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, opener.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself instead of setting errno. Success means only that
  // the opener started, not that a page opened.
  if (rc != 0) {
    Log::line("DEVICE: cannot start " + opener + " (" + std::strerror(rc) + ")");
    return false;
  }
  reapLater(pid);
  return true;
}

// An id file already on disk is left in place.
void Device::resetForTests() {
  std::lock_guard lock(gMutex);
  gLanguageOverride.clear();
  gDataDir.clear();
  gDeviceId.clear();
  gDeviceIdDir.clear();
  gOpener = "xdg-open";
}

}  // namespace fw
