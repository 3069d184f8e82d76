#pragma once
// The one random generator of the game, seeded from --seed so a run can be replayed.
#include <cstdint>
#include <random>

namespace fw {

class Random {
 public:
  static void seed(uint64_t s) { engine() .seed(s); }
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
  static std::mt19937_64& engine() {
    static std::mt19937_64 e(12345);
    return e;
  }
};

}  // namespace fw
