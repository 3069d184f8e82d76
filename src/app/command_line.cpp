/*
 * Turns the argument list into one CommandLine value, or throws std::invalid_argument with a
 * one-line message at the first argument it can't accept. A leading "verify" selects a second,
 * smaller option set with its own loop; the rest goes through the main loop. Both loops walk left
 * to right with an index that the local helper value() moves forward when an option takes a value,
 * and numbers pass through parseCount. Limits are tested as an option is read, but the screenshot
 * pair is tested after the loop because its two halves may come in either order.
 */
#include "app/command_line.h"

#include <stdexcept>

namespace fw {

// Printed after a bad argument and at the top of --help. The text is written by hand, so an option
// added to either parser needs its entry here and in helpText too.
const char* CommandLine::usage() {
  return "usage: fallwise [--scene NAME] [--headless] [--frames N] [--input FILE] [--record FILE]\n"
         "                [--log FILE] [--dump FILE] [--data-dir DIR] [--assets DIR] [--dev] [--lang en|ru]\n"
         "                [--seed N] [--size WxH] [--stats-url URL] [--no-stats] [--screenshot FILE --at FRAME]\n"
         "       fallwise verify [ENTRY...] [--variants N] [--seed N] [--json FILE] [--assets DIR] [--jobs N]\n";
}

const char* CommandLine::helpText() {
  return "Fallwise: turn the level's gravity and guide a tumbling dummy to the exit.\n"
         "Swipe with the left mouse button or press W A S D; Escape pauses; F11 toggles fullscreen.\n"
         "\n"
         "options:\n"
         "  --scene NAME          run the start-up, then go straight to scene NAME (e.g. L00_FirstFall)\n"
         "  --headless            no window and no sound; the same game, as fast as the machine allows\n"
         "  --frames N            stop after N frames (1/60 s each)\n"
         "  --input FILE          play an input script (assets/solutions/ holds one per level)\n"
         "  --record FILE         record the input as a script\n"
         "  --log FILE            write the developer log\n"
         "  --dump FILE           write the running scene as JSON when the run ends\n"
         "  --data-dir DIR        keep progress in DIR (default: $XDG_DATA_HOME/fallwise)\n"
         "  --assets DIR          read the game's assets from DIR\n"
         "  --dev                 development build: debug panels, F3 physics overlay, test statistics address\n"
         "  --lang en|ru          language of the texts (default: the system's)\n"
         "  --seed N              random seed (runs with the same seed and input are identical)\n"
         "  --size WxH            window size in pixels (320x240 to 8192x8192)\n"
         "  --stats-url URL       statistics address (none is configured: nothing is sent without one)\n"
         "  --no-stats            send no statistics in this run, whatever the settings say\n"
         "  --screenshot FILE     save frame --at FRAME as PNG (also headless)\n"
         "  --at FRAME            the frame for --screenshot\n"
         "  --help, -h            show this help and exit\n"
         "  --version             show the version and the libraries it runs on, and exit\n"
         "\n"
         "fallwise verify [ENTRY...]: replay each level's solutions headless with every character, with\n"
         "jittered variants, and check that idling and single swipes lose; exit 0 only when all pass.\n"
         "  ENTRY                 catalogue entries (default: every one that has a scene)\n"
         "  --variants N          jittered variants per solution (default 20; 90 % must win)\n"
         "  --seed N              seed of the jitter\n"
         "  --json FILE           also write the table as JSON\n"
         "  --jobs N              runs at once (default: one per usable core)\n";
}

namespace {
// Accepts zero and above, which leaves -1 free to mean "not given" in fields such as frames and
// at. The whole text must be used up: "12x" parses as 12 with used at 2, which differs from the
// size 3, so it is refused.
long long parseCount(const std::string& opt, const std::string& v) {
  size_t used = 0;
  long long n = -1;
  try {
    n = std::stoll(v, &used);
  } catch (const std::logic_error&) {
    // Covers both text without a number and a value too big for long long, since both exceptions
    // derive from logic_error. For an empty text used equals the size, 0, and it is n, still -1,
    // that gets it refused.
    used = 0;
  }
  if (used != v.size() || n < 0) throw std::invalid_argument(opt + " needs a whole number, not \"" + v + "\"");
  return n;
}
}  // namespace

namespace {
// Starts at index 1 because args[0] is the word "verify" itself. Words without a leading dash are
// collected as entries in the order given, repeats included; whether such an entry exists is not
// looked at here.
CommandLine parseVerify(const std::vector<std::string>& args) {
  CommandLine c;
  c.verify = true;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Refuses to take a following option as the value, so "--json --seed 3" reports that --json
    // needs a value. A single dash is let through: "--seed -5" reaches parseCount, which names the
    // bad number in its message.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2))
        throw std::invalid_argument(a + " needs a value");
      // Moves the loop's own index, so the value isn't read again as an argument. The reference a
      // stays bound to the option's name, which the messages still need.
      return args[++i];
    };
    if (a == "--variants") {
      // The upper limit is tested while the count is still a long long; main narrows it to int
      // afterwards.
      c.variants = parseCount(a, value());
      if (c.variants > 10000) throw std::invalid_argument("--variants takes at most 10000");
    } else if (a == "--seed") c.seed = (unsigned long long)parseCount(a, value());
    else if (a == "--json") c.json = value();
    else if (a == "--assets") c.assets = value();
    else if (a == "--jobs") {
      // A given 0 is refused, so the field's default of 0 can stand for "no --jobs".
      c.jobs = parseCount(a, value());
      if (c.jobs < 1 || c.jobs > 1024) throw std::invalid_argument("--jobs takes 1 to 1024");
    } else if (a == "--help" || a == "-h") c.help = true;
    else if (a.rfind("-", 0) == 0) throw std::invalid_argument("verify: unknown option \"" + a + "\"");
    else c.verifyEntries.push_back(a);
  }
  return c;
}
}  // namespace

// "verify" counts as the subcommand just in first place; after another option it ends up as an
// unknown option. When an option is repeated, the later value replaces the earlier one. --help and
// --version merely set a flag, so a bad argument after them still throws.
CommandLine CommandLine::parse(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "verify") return parseVerify(args);
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2))
        throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--scene") c.scene = value();
    else if (a == "--headless") c.headless = true;
    else if (a == "--frames") c.frames = parseCount(a, value());
    else if (a == "--input") c.input = value();
    else if (a == "--record") c.record = value();
    else if (a == "--log") c.log = value();
    else if (a == "--dump") c.dump = value();
    else if (a == "--data-dir") c.dataDir = value();
    else if (a == "--assets") c.assets = value();
    else if (a == "--dev") c.dev = true;
    else if (a == "--lang") {
      // Without --lang the field stays empty, which is how the rest of the program sees that no
      // language was asked for.
      c.lang = value();
      if (c.lang != "en" && c.lang != "ru") throw std::invalid_argument("--lang takes en or ru, not \"" + c.lang + "\"");
    } else if (a == "--seed") c.seed = (unsigned long long)parseCount(a, value());
    else if (a == "--size") {
      std::string v = value();
      // Splits at the first "x": "1280x720" gives position 4, then "1280" and "720". In
      // "1280x720x2" the second half is "720x2", which parseCount refuses, and so is a missing
      // half.
      size_t x = v.find('x');
      if (x == std::string::npos) throw std::invalid_argument("--size takes WxH, like 1280x720, not \"" + v + "\"");
      long long w = parseCount(a, v.substr(0, x)), h = parseCount(a, v.substr(x + 1));
      // Runs before the casts below, so both numbers are known to fit an int.
      if (w < 320 || h < 240 || w > 8192 || h > 8192)
        throw std::invalid_argument("--size must be between 320x240 and 8192x8192, not \"" + v + "\"");
      c.width = int(w);
      c.height = int(h);
      // Tells an explicit "--size 1280x720" from the identical defaults.
      c.sizeGiven = true;
    } else if (a == "--stats-url") c.statsUrl = value();
    else if (a == "--no-stats") c.noStats = true;
    else if (a == "--screenshot") c.screenshot = value();
    else if (a == "--at") c.at = parseCount(a, value());
    else if (a == "--help" || a == "-h") c.help = true;
    else if (a == "--version") c.version = true;
    else throw std::invalid_argument("unknown option \"" + a + "\"");
  }
  // Frame 0 is a valid choice, so "not given" is -1 and the tests compare with zero. Each option
  // is useless without the other, so half a pair is an error rather than ignored.
  if (!c.screenshot.empty() && c.at < 0) throw std::invalid_argument("--screenshot needs --at FRAME");
  if (c.screenshot.empty() && c.at >= 0) throw std::invalid_argument("--at needs --screenshot FILE");
  return c;
}

}  // namespace fw
