#pragma once
// The content files under assets/data/, checked once before the first scene: each must read,
// parse and have exactly the shape the game reads from it. A fault is one line naming the file
// and the place in it ("…/data/characters.json: \"girl\": expected an integer, found a text").
#include <string>

namespace fw {

// Empty when every content file is sound; else the first fault.
std::string checkContent();

// Content files larger than this are refused rather than read into memory.
constexpr long long kMaxContentBytes = 8ll << 20;

}  // namespace fw
