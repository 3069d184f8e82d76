/*
 * Covers what the program asks of the host system: language, data directory, a lasting device id
 * and opening web links. Device keeps its state across calls, so each test starts and ends with a
 * reset, and environment changes are undone when the fixture goes away. The id tests work on real
 * files in temporary directories. The link tests run a small script as the opener and read back
 * the arguments it was given.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/log/log.h"
#include "test_support.h"

using fw::Device;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  // A null value unsets the variable, which is different from setting it to an empty string.
  void set(const char* name, const char* value) {
    // Only the first call for a name saves the old value. A later one would save what the test
    // itself had set, and the destructor would then put back the wrong thing.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // An empty optional records that the variable was not set at all, so that the destructor
      // removes it instead of leaving it empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { Device::resetForTests(); }
  void TearDown() override { Device::resetForTests(); }
  // Destroyed after TearDown, so the old environment returns once Device has been reset.
  EnvGuard env;
};

// Upper-case digits are refused too: the id has to be exactly 32 lower-case hex characters.
bool isHexId(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Waits until every child of this process has been reaped (none left as a zombie).
bool noZombieWithin(std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    siginfo_t info{};
    // WNOWAIT only looks at a finished child and leaves it unreaped, so this check cannot do the
    // reaping that it is meant to observe. ECHILD is the one good answer. A child that is still
    // running, or finished but not collected, keeps the loop going until the limit.
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool waitForFile(const std::string& path, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    // The shell creates the output file before printf writes to it, so existing is not enough and
    // some content is required.
    if (fs::exists(path) && !fwtest::readFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

TEST_F(DeviceTest, LocaleNamesMapToLanguages) {
  // Letter case, encoding and modifier make no difference, and the region matters only where the
  // table shows it, for Chinese. "C" and "POSIX" count as English, while an empty name or a
  // three-letter code such as "rus" is Unknown.
  const std::pair<const char*, const char*> cases[] = {
      {"ru_RU.UTF-8", "Russian"},  {"ru", "Russian"},        {"RU_ru", "Russian"},
      {"ru_UA.KOI8-U", "Russian"}, {"en_US.UTF-8", "English"}, {"en_GB", "English"},
      {"en", "English"},           {"C", "English"},         {"POSIX", "English"},
      {"C.UTF-8", "English"},      {"de_DE@euro", "German"}, {"uk_UA.UTF-8", "Ukrainian"},
      {"be_BY", "Belarusian"},     {"pt_BR", "Portuguese"},  {"nb_NO", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"}, {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh-Hant", "ChineseTraditional"},
      {"ja_JP", "Japanese"},       {"xx_YY", "Unknown"},     {"", "Unknown"},
      {"rus", "Unknown"},
  };
  for (auto& [locale, name] : cases) EXPECT_EQ(Device::languageForLocale(locale), name) << locale;

  EXPECT_EQ(Device::languageCode("Russian"), 30);
  EXPECT_EQ(Device::languageCode("English"), 10);
  EXPECT_EQ(Device::languageCode("Afrikaans"), 0);
  // Names that are not in the table share the code of "Unknown".
  EXPECT_EQ(Device::languageCode("Unknown"), 42);
  EXPECT_EQ(Device::languageCode("Klingon"), 42);
}

TEST_F(DeviceTest, SystemLanguageComesFromOverrideThenEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* override_;
    const char* expected;
  };
  // The order of precedence is override, LC_ALL, LC_MESSAGES, LANG, and then English if none is
  // set. In the third case LC_ALL wins although both of the others say Russian.
  const Case cases[] = {
      {nullptr, nullptr, "ru_RU.UTF-8", nullptr, "Russian"},
      {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", nullptr, "Russian"},
      {"en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", nullptr, "English"},
      {"", "", "ru_RU.UTF-8", nullptr, "Russian"},  // empty values do not count
      {nullptr, nullptr, nullptr, nullptr, "English"},
      {nullptr, nullptr, "ru_RU.UTF-8", "en", "English"},
      {"en_US.UTF-8", nullptr, nullptr, "ru", "Russian"},
      {"en_US.UTF-8", nullptr, nullptr, "", "English"},  // empty clears the override
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "-") + " LC_MESSAGES=" +
                 (c.lcMessages ? c.lcMessages : "-") + " LANG=" + (c.lang ? c.lang : "-") +
                 " override=" + (c.override_ ? c.override_ : "-"));
    env.set("LC_ALL", c.lcAll);
    env.set("LC_MESSAGES", c.lcMessages);
    env.set("LANG", c.lang);
    // Drops the override left by the case before. It has to come ahead of setLanguageOverride,
    // which it would otherwise undo.
    Device::resetForTests();
    if (c.override_) Device::setLanguageOverride(c.override_);
    EXPECT_EQ(Device::systemLanguage(), c.expected);
    EXPECT_EQ(Device::systemLanguageCode(), Device::languageCode(c.expected));
  }
}

TEST_F(DeviceTest, DataDirectoryResolution) {
  env.set("XDG_DATA_HOME", "/xdg/data");
  env.set("HOME", "/home/player");
  EXPECT_EQ(Device::resolveDataDir(std::string("/given/dir")), "/given/dir");
  // A directory given by the caller is taken as it stands, even a relative one. An empty one
  // counts as not given.
  EXPECT_EQ(Device::resolveDataDir(std::string("relative/dir")), "relative/dir");
  EXPECT_EQ(Device::resolveDataDir(), "/xdg/data/fallwise");
  EXPECT_EQ(Device::resolveDataDir(std::string()), "/xdg/data/fallwise");
  // A relative XDG_DATA_HOME is passed over in favour of HOME, just as an unset one is.
  env.set("XDG_DATA_HOME", "not/absolute");
  EXPECT_EQ(Device::resolveDataDir(), "/home/player/.local/share/fallwise");
  env.set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(Device::resolveDataDir(), "/home/player/.local/share/fallwise");
  env.set("HOME", nullptr);
  EXPECT_FALSE(Device::resolveDataDir().empty()) << "falls back to the password database";

  Device::setDataDir("/some/where");
  EXPECT_EQ(Device::dataDir(), "/some/where");
}

TEST_F(DeviceTest, DeviceIdIsMadeOnceAndKept) {
  fwtest::TempDir dir;
  std::string data = dir.file("data");  // made on first use
  Device::setDataDir(data);
  std::string id = Device::deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(id)) << id;
  EXPECT_EQ(Device::deviceUniqueIdentifier(), id);
  std::string file = data + "/" + Device::kDeviceIdFile;
  EXPECT_EQ(fwtest::readFile(file), id + "\n");
  // Any other name in the directory would be a leftover from writing the id file.
  for (auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename(), Device::kDeviceIdFile) << "no temporary file left";

  // A later run reads it back.
  Device::resetForTests();
  Device::setDataDir(data);
  EXPECT_EQ(Device::deviceUniqueIdentifier(), id);

  // Another installation has another id.
  fwtest::TempDir other;
  // There is no reset here, so changing the directory alone must be enough to make the id kept for
  // the old one invalid.
  Device::setDataDir(other.path());
  std::string otherId = Device::deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(otherId));
  EXPECT_NE(otherId, id);
}

TEST_F(DeviceTest, DamagedIdFileIsReplaced) {
  fwtest::TempDir dir;
  // Empty, plain text, the right length with one wrong character at the end, and hex digits that
  // are too few.
  for (const char* content : {"", "not an id", "0123456789abcdef0123456789abcdeZ", "00ff"}) {
    SCOPED_TRACE(content);
    dir.write(Device::kDeviceIdFile, content);
    // Without this the id from the previous round could be answered from memory and the damaged
    // file never read.
    Device::resetForTests();
    Device::setDataDir(dir.path());
    std::string id = Device::deviceUniqueIdentifier();
    EXPECT_TRUE(isHexId(id));
    EXPECT_EQ(fwtest::readFile(dir.file(Device::kDeviceIdFile)), id + "\n");
  }
}

TEST_F(DeviceTest, DeviceIdWithoutDataDirectoryLastsForTheRun) {
  // SetUp has cleared the data directory and none is set here, so the id can only be held in
  // memory.
  std::string id = Device::deviceUniqueIdentifier();
  EXPECT_TRUE(isHexId(id));
  EXPECT_EQ(Device::deviceUniqueIdentifier(), id);
}

TEST_F(DeviceTest, OnlyWebLinksAreOpenable) {
  // Shell characters are allowed in a link and the scheme may be in upper case. Other schemes, a
  // missing host, a leading dash, spaces, control characters and non-ASCII bytes are all refused.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/game?id=1&x=2", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"https://example.org/a;b$(c)'d'", true},
      {"market://details?id=com.fallwise.game", false},
      {"itms-apps://itunes.apple.com/app/id0", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-https://example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://example.org/\xD0\xB9", false},
      {"", false},
      {"example.org", false},
  };
  for (auto& [url, ok] : cases) EXPECT_EQ(Device::isOpenableUrl(url), ok) << url;
}

TEST_F(DeviceTest, OpenUrlPassesTheLinkAsOneArgumentWithoutAShell) {
  fwtest::TempDir dir;
  std::string out = dir.file("args.txt");
  std::string script = dir.file("opener.sh");
  // The script records the number of arguments and the first one, so a link that was split or
  // altered on the way shows up in the file.
  dir.write("opener.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" + out + "'\n");
  chmod(script.c_str(), 0755);
  Device::setUrlOpener(script);

  std::string url = "https://example.org/p?a=1&b=$(touch%20x);c='q'`id`";
  EXPECT_TRUE(Device::openUrl(url));
  ASSERT_TRUE(waitForFile(out, std::chrono::seconds(10)));
  EXPECT_EQ(fwtest::readFile(out), "1|" + url + "\n");
  EXPECT_FALSE(fs::exists(dir.file("x")));
  EXPECT_TRUE(noZombieWithin(std::chrono::seconds(10))) << "the opener was not reaped";

  // The earlier output has to go first, as the check below takes the file's presence as proof that
  // the opener ran.
  fs::remove(out);
  EXPECT_FALSE(Device::openUrl("file:///etc/passwd"));
  EXPECT_FALSE(Device::openUrl("market://details?id=x"));
  // The opener runs as a separate process, so one started by mistake gets a moment to write its
  // file before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(out)) << "refused links start nothing";
}

TEST_F(DeviceTest, MissingOpenerAnswersFalse) {
  Device::setUrlOpener("fallwise-no-such-opener");
  EXPECT_FALSE(Device::openUrl("https://example.org"));
}
