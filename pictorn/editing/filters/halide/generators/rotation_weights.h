// The fixed weights of the tilt estimate, shared by the pipeline and its
// checks: a 7-tap Gaussian blur (sigma 1) and a 101-tap smoothing of the
// direction histogram (sigma 8 bins), each normalised in single precision.
#ifndef PICTORN_HALIDE_GENERATORS_ROTATION_WEIGHTS_H
#define PICTORN_HALIDE_GENERATORS_ROTATION_WEIGHTS_H

#include <array>
#include <cmath>

namespace pictorn_halide_generators {

// weights[k] for k = -r .. r at index k + r: e^(-k^2 / (2 sigma^2)) / sum.
template <int R>
std::array<float, 2 * R + 1> GaussianWeights(float two_sigma_squared) {
  std::array<float, 2 * R + 1> w{};
  float sum = 0.0f;
  for (int j = -R; j <= R; ++j) sum += std::exp(-static_cast<float>(j * j) / two_sigma_squared);
  for (int k = -R; k <= R; ++k) w[k + R] = std::exp(-static_cast<float>(k * k) / two_sigma_squared) / sum;
  return w;
}

inline std::array<float, 7> BlurWeights() { return GaussianWeights<3>(2.0f); }
inline std::array<float, 101> HistogramWeights() { return GaussianWeights<50>(128.0f); }

}  // namespace pictorn_halide_generators

#endif  // PICTORN_HALIDE_GENERATORS_ROTATION_WEIGHTS_H
