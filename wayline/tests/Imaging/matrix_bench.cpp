// mat4::Multiply against glm's 4x4 product.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include "Platform/Imaging/Matrix.h"

namespace {
void BM_Mat4Multiply(benchmark::State& s) {
  mat4 a, b, out;
  for (int i = 0; i < 16; ++i) {
    a[i] = float(i) * 0.5f;
    b[i] = float(16 - i) * 0.25f;
  }
  for (auto _ : s) {
    mat4::Multiply(out, a, b);
    // Without this and the clobber below, the compiler could drop the product as unused or compute
    // it once outside the loop.
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
void BM_GlmMultiply(benchmark::State& s) {
  glm::mat4 a, b, out;
  for (int i = 0; i < 16; ++i) {
    // Fills glm's storage in memory order, so both benchmarks multiply the same 32 floats. The
    // layouts differ, so the products may differ too; just the cost is compared.
    a[i / 4][i % 4] = float(i) * 0.5f;
    b[i / 4][i % 4] = float(16 - i) * 0.25f;
  }
  for (auto _ : s) {
    out = a * b;
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mat4Multiply);
BENCHMARK(BM_GlmMultiply);
}  // namespace

BENCHMARK_MAIN();
