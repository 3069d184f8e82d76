/*
 * Rewrites gradient coordinates in SVG text by scanning for opening tags, without parsing the
 * document. Each tag found is cut out, passed through fixTag and joined back between untouched
 * stretches of text.
 */
#include "platform/render/svg_gradients.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace fw {

namespace {

bool inUserSpace(const std::string& tag) {
  static const std::regex units(R"re(\sgradientUnits\s*=\s*["']\s*userSpaceOnUse\s*["'])re");
  return std::regex_search(tag, units);
}

std::string percentOf(const std::string& number) {
  char buf[32];
  // "0.25" becomes "25%"; %g keeps six significant digits.
  std::snprintf(buf, sizeof buf, "%g%%", std::strtod(number.c_str(), nullptr) * 100.0);
  return buf;
}

// One gradient's opening tag with its plain-number coordinates turned into percentages.
std::string fixTag(const std::string& tag) {
  if (inUserSpace(tag)) return tag;
  // The closing quote must follow the number directly or after spaces, so "50%" and "3px" do not
  // match.
  static const std::regex coord(
      R"re((\s(?:x1|y1|x2|y2|cx|cy|r|fx|fy)\s*=\s*)(["'])\s*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?)\s*\2)re");
  std::string out;
  auto last = tag.cbegin();
  for (std::sregex_iterator it(tag.begin(), tag.end(), coord), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first);
    out += m[1].str() + m[2].str() + percentOf(m[3].str()) + m[2].str();
    last = m[0].second;
  }
  out.append(last, tag.cend());
  return out;
}

}  // namespace

std::string svgBoxGradientsAsPercent(const std::string& svg) {
  std::string out;
  size_t from = 0;
  for (;;) {
    size_t lin = svg.find("<linearGradient", from), rad = svg.find("<radialGradient", from);
    // npos is the largest size_t, so the minimum is whichever tag comes first, or npos when
    // neither is left.
    size_t at = std::min(lin, rad);
    if (at == std::string::npos) break;
    // The tag ends at the first '>' outside a quoted value.
    size_t end = at + 1;
    char quote = 0;
    for (; end < svg.size(); ++end) {
      char c = svg[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    // An unfinished tag ends the scan, and its text is copied as it stands.
    if (end >= svg.size()) break;
    out.append(svg, from, at - from);
    out += fixTag(svg.substr(at, end - at));
    // The '>' itself is left for the next copied stretch.
    from = end;
  }
  if (from == 0) return svg;
  out.append(svg, from, std::string::npos);
  return out;
}

}  // namespace fw
