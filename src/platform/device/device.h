#pragma once
// What the game asks of the machine it runs on: platform family, system language, the data
// directory, a persistent device id, and opening a link in the desktop's browser.
#include <optional>
#include <string>
#include <string_view>

namespace fw {

class Device {
 public:
  // "Linux" on Linux desktops (the store-link setting is chosen by this name).
  static std::string platformFamily();

  // System language by name ("English", "Russian", ..., "Unknown"): the override set by the
  // app (--lang) when there is one, else the first of LC_ALL, LC_MESSAGES, LANG that is set.
  static std::string systemLanguage();
  // The same as a number of the usual system-language table (English 10, Russian 30,
  // Unknown 42).
  static int systemLanguageCode();
  // "ru", "en", ... (a locale such as "ru_RU.UTF-8" works too); empty clears the override.
  static void setLanguageOverride(std::string_view code);
  // Language name for a locale text: "ru_RU.UTF-8" -> "Russian", "C" -> "English",
  // unknown or empty -> "Unknown".
  static std::string languageForLocale(std::string_view locale);
  static int languageCode(std::string_view languageName);

  // The data directory: the --data-dir value when given, else $XDG_DATA_HOME/fallwise, else
  // ~/.local/share/fallwise. Empty when no home directory can be found.
  static std::string resolveDataDir(const std::optional<std::string>& dataDirArg = std::nullopt);
  static void setDataDir(const std::string& dir);
  static const std::string& dataDir();

  // A random id (32 hex digits) made on first use and kept in the data directory, so it stays
  // the same across runs. Without a usable data directory it lasts for this run only.
  static std::string deviceUniqueIdentifier();
  static constexpr const char* kDeviceIdFile = "device_id";

  // Opens an http or https link with the desktop's opener, without a shell and without
  // waiting for it. False for any other link or when the opener cannot be started.
  static bool openUrl(const std::string& url);
  static bool isOpenableUrl(std::string_view url);
  // The program openUrl starts (default "xdg-open", looked up on PATH).
  static void setUrlOpener(const std::string& program);

  // Clears the override, data directory, cached id and opener (tests).
  static void resetForTests();
};

}  // namespace fw
