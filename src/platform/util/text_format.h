#pragma once
// A small "{0} {1}" / "{}" formatter: the log lines and translated captions use this style.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

namespace detail {
template <class T>
std::string toText(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(v));
  } else {
    std::ostringstream s;
    s << v;
    return s.str();
  }
}
std::string formatArgs(std::string_view pattern, const std::vector<std::string>& args);
}  // namespace detail

// "{0}" picks an argument by index, "{}" takes the next one; "{{" and "}}" are literal braces.
template <class... A>
std::string format(std::string_view pattern, const A&... args) {
  return detail::formatArgs(pattern, {detail::toText(args)...});
}

}  // namespace fw
