#pragma once
// Shared by the harnesses: the shipped assets, and a scratch asset folder in which one file is
// the fuzzer's input while every other path leads to the shipped file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

std::string assetsDir();

// Points Resources at a scratch copy of assets/ (links, made once) and writes `data` to `rel`
// inside it, so readers that take a path under the asset folder read the input.
void useAssetsWith(const std::string& rel, std::string_view data);

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
