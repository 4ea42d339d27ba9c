// Single-precision constants of the pipelines, written as their bit patterns
// so that no decimal rounding stands between the source and the value used.
#ifndef PICTORN_HALIDE_GENERATORS_FLOAT_BITS_H
#define PICTORN_HALIDE_GENERATORS_FLOAT_BITS_H

#include <bit>
#include <cstdint>

namespace pictorn_halide_generators {

constexpr float F32(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace pictorn_halide_generators

#endif  // PICTORN_HALIDE_GENERATORS_FLOAT_BITS_H
