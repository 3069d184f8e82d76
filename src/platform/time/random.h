#pragma once
// The one random generator of the game, seeded from --seed so a run can be replayed.
#include <cstdint>
#include <random>

namespace fw {

class Random {
 public:
  static void seed(uint64_t s) {
    seed_() = s;
    engine().seed(s);
  }
  // The seed last given (12345 before any).
  static uint64_t currentSeed() { return seed_(); }
  // Uniform in [0, 1).
  static float value() { return float(double(engine()() >> 11) * (1.0 / 9007199254740992.0)); }
  // Uniform float in [a, b].
  static float range(float a, float b) { return a + (b - a) * value(); }
  // Uniform integer in [a, b) (b excluded); a when the range is empty.
  static int range(int a, int b) {
    if (b <= a) return a;
    return a + int(engine()() % uint64_t(b - a));
  }

 private:
  static uint64_t& seed_() {
    static uint64_t s = 12345;
    return s;
  }
  static std::mt19937_64& engine() {
    static std::mt19937_64 e(12345);
    return e;
  }
};

// A generator of its own, for choices that only change the look (which wall piece, when a star
// blinks): drawing from it leaves the game's own sequence, and so every replay, untouched. Seed it
// from Random::currentSeed() and something of the owner's, so a run stays reproducible.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 12345) : e_(seed) {}
  void seed(uint64_t s) { e_.seed(s); }
  float value() { return float(double(e_() >> 11) * (1.0 / 9007199254740992.0)); }
  float range(float a, float b) { return a + (b - a) * value(); }
  int range(int a, int b) {
    if (b <= a) return a;
    return a + int(e_() % uint64_t(b - a));
  }

 private:
  std::mt19937_64 e_;
};

}  // namespace fw
