/*
 * Builds one comma-separated line of library names and version numbers, taken mostly from calls
 * that the linked libraries answer at run time.
 */
#include "platform/engine/versions.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <curl/curl.h>
#include <sqlite3.h>

namespace fw {

namespace {
std::string dotted(int major, int minor, int patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
std::string dotted(const SDL_version& v) { return dotted(v.major, v.minor, v.patch); }
}  // namespace

std::string libraryVersions() {
  SDL_version linked, compiled;
  SDL_GetVersion(&linked);
  // A macro that writes in the numbers of the headers used for compiling, whereas SDL_GetVersion
  // asks the loaded library; a shared SDL can be swapped later, so the two may differ.
  SDL_VERSION(&compiled);
  std::string s = "Box2D " + dotted(b2_version.major, b2_version.minor, b2_version.revision);
  s += ", SDL " + dotted(linked);
  // One differing number is enough to add the bracket.
  if (linked.major != compiled.major || linked.minor != compiled.minor || linked.patch != compiled.patch)
    s += " (built against " + dotted(compiled) + ")";
  s += ", SDL_image " + dotted(*IMG_Linked_Version());
  s += ", SDL_ttf " + dotted(*TTF_Linked_Version());
  s += ", SDL_mixer " + dotted(*Mix_Linked_Version());
  s += ", SQLite " + std::string(sqlite3_libversion());
  s += ", libcurl " + std::string(curl_version_info(CURLVERSION_NOW)->version);
  return s;
}

}  // namespace fw
