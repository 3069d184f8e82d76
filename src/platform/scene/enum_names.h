#pragma once
// Names of enumeration members, for scene files, dumps and log lines ("CALL CHANGE Right").
// Declare once, at global scope, next to the enumeration, listing member names only (values come
// from the enumeration itself): FW_ENUM(LevelManager::Direction, Up, Down, Left, Right, Zero)
#include <string>
#include <utility>
#include <vector>

namespace fw {

template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};

namespace detail {
std::vector<std::string> splitEnumNames(const char* text);
}

// The member's name, or its number when the enumeration has no names.
template <class E>
std::string enumName(E e) {
  if constexpr (EnumNames<E>::defined) return EnumNames<E>::name(e);
  else return std::to_string(int(e));
}

}  // namespace fw

#define FW_ENUM(E, ...)                                                                        \
  namespace fw {                                                                               \
  template <>                                                                                  \
  struct EnumNames<E> {                                                                        \
    static constexpr bool defined = true;                                                      \
    static const std::vector<std::pair<std::string, E>>& list() {                              \
      static const std::vector<std::pair<std::string, E>> l = [] {                             \
        using enum E;                                                                          \
        const E values[] = {__VA_ARGS__};                                                      \
        auto names = ::fw::detail::splitEnumNames(#__VA_ARGS__);                               \
        std::vector<std::pair<std::string, E>> out;                                            \
        for (size_t i = 0; i < names.size(); ++i) out.emplace_back(names[i], values[i]);       \
        return out;                                                                            \
      }();                                                                                     \
      return l;                                                                                \
    }                                                                                          \
    static std::string name(E e) {                                                             \
      for (auto& [n, v] : list())                                                              \
        if (v == e) return n;                                                                  \
      return std::to_string(int(e));                                                           \
    }                                                                                          \
  };                                                                                           \
  }

