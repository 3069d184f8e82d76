// Saving progress (the seven keys the settings write, then flush: one durable transaction) and
// opening the store at start-up, on a file in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/storage/kv_store.h"

namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    char tmpl[] = "/tmp/fallwise-bench-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void writeProgress(fw::KeyValueStore& s, int n) {
  s.setInt("immch", 0);
  s.setInt("playertype", n & 3);
  s.setInt("isnewuser", 0);
  s.setInt("regtime", 1700000000 + n);
  s.setInt("laststage", 6);
  s.setInt("firstin", 0);
  s.setString("zones", "0:0.1,1.1,2.1,3.1,4.1,5.1,6.1,7.1,8.1,9.1,10.1,11.1,12.1,13.1,14.1,15.1,16.1");
}

void BM_SaveProgress(benchmark::State& state) {
  TempFolder dir;
  fw::KeyValueStore s;
  s.open(dir.path);
  int n = 0;
  for (auto _ : state) {
    writeProgress(s, ++n);
    if (!s.flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMicrosecond);

void BM_OpenStore(benchmark::State& state) {
  TempFolder dir;
  {
    fw::KeyValueStore s;
    s.open(dir.path);
    writeProgress(s, 1);
    s.flush();
  }
  for (auto _ : state) {
    fw::KeyValueStore s;
    benchmark::DoNotOptimize(s.open(dir.path));
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
