// Coefficient tables of the structure mask: separable Gabor filters of
// wavelengths 4, 5 and 6 pixels (even and odd carriers and their Gaussian
// envelopes) and the 15-tap box. The stored single-precision values are the
// ones the pipeline uses; they include the rounding residues of the carriers'
// zeros, so the even tables do not sum exactly to zero.
#ifndef PICTORN_HALIDE_STRUCTURE_MASK_TABLES_H
#define PICTORN_HALIDE_STRUCTURE_MASK_TABLES_H

namespace pictorn_halide {

inline constexpr float kEven17[17] = {
    0.0012853811f, 3.1363965e-09f,  -0.014608602f, -1.2820822e-08f, 0.082907185f, 1.8152665e-09f,
    -0.23495367f,  -1.3325218e-08f, 0.33249027f,   -1.3325218e-08f, -0.23495367f, 1.8152665e-09f,
    0.082907185f,  -1.2820822e-08f, -0.014608602f, 3.1363965e-09f,  0.0012853811f};
inline constexpr float kOdd17[17] = {
    8.5340757e-10f,  -0.0047286027f, -4.9367155e-09f, 0.03797632f,   9.891439e-10f,  -0.1522999f,
    -1.0275196e-08f, 0.30499518f,    -1.4540748e-08f, -0.30499518f,  2.8031706e-09f, 0.1522999f,
    -2.8017e-08f,    -0.03797632f,   9.699139e-09f,   0.0047286027f, -4.6006633e-11f};
inline constexpr float kGauss17[17] = {
    0.0006428484f, 0.002363721f, 0.0073060943f, 0.018983498f, 0.04146377f,  0.076131254f,
    0.11750568f,   0.15246016f,  0.16628595f,   0.15246016f,  0.11750568f,  0.076131254f,
    0.04146377f,   0.018983498f, 0.0073060943f, 0.002363721f, 0.0006428484f};

inline constexpr float kEven21[21] = {
    0.0007946001f,  0.0007055928f, -0.0047500175f, -0.010929676f, 0.008595853f, 0.05125179f,
    0.026111921f,   -0.10085705f,  -0.13315077f,   0.06008287f,   0.20553976f,  0.06008287f,
    -0.13315077f,   -0.10085705f,  0.026111921f,   0.05125179f,   0.008595853f, -0.010929676f,
    -0.0047500175f, 0.0007055928f, 0.0007946001f};
inline constexpr float kOdd21[21] = {
    5.5468663e-10f, -0.002284361f, -0.003630316f,  0.008353261f,    0.027829215f,   6.4291095e-10f,
    -0.08453769f,   -0.07708236f,  0.10176358f,    0.19451918f,     -9.451009e-09f, -0.19451919f,
    -0.101763554f,  0.077082396f,  0.08453768f,    -1.8210129e-08f, -0.027829211f,  -0.0083532585f,
    0.003630313f,   0.0022843608f, -2.9902785e-11f};
inline constexpr float kGauss21[21] = {
    0.00051431806f, 0.00147793f, 0.0038003256f, 0.008744458f, 0.018004872f, 0.033173572f,
    0.05469397f,    0.08069224f, 0.10652932f,   0.1258495f,   0.13303901f,  0.1258495f,
    0.10652932f,    0.08069224f, 0.05469397f,   0.033173572f, 0.018004872f, 0.008744458f,
    0.0038003256f,  0.00147793f, 0.00051431806f};

inline constexpr float kEven23[23] = {
    0.0007816714f, -0.0017574496f, -0.0073157907f, -0.0070480607f, 0.012571786f, 0.041518793f,
    0.03173377f,   -0.044907447f,  -0.117661595f,  -0.07134783f,   0.080102526f, 0.16650659f,
    0.080102526f,  -0.07134783f,   -0.117661595f,  -0.044907447f,  0.03173377f,  0.041518793f,
    0.012571786f,  -0.0070480607f, -0.0073157907f, -0.0017574496f, 0.0007816714f};
inline constexpr float kOdd23[23] = {
    -0.0015617762f, -0.0035113788f, -2.8504397e-09f, 0.014082002f,  0.02511842f,  5.711275e-10f,
    -0.063404f,     -0.08972499f,   -5.932854e-09f,  0.14255276f,   0.16004466f,  -8.395767e-09f,
    -0.16004466f,   -0.14255275f,   1.6185387e-09f,  0.089725f,     0.063404f,    -1.6176898e-08f,
    -0.025118418f,  -0.014082004f,  5.6002443e-09f,  0.0035113795f, 0.0015617758f};
inline constexpr float kGauss23[23] = {
    0.0010418795f, 0.002342483f, 0.0048755654f, 0.009394273f, 0.016756797f, 0.027669953f,
    0.042297572f,  0.059856616f, 0.07841487f,   0.09509867f,  0.106767714f, 0.11096733f,
    0.106767714f,  0.09509867f,  0.07841487f,   0.059856616f, 0.042297572f, 0.027669953f,
    0.016756797f,  0.009394273f, 0.0048755654f, 0.002342483f, 0.0010418795f};

// The 15 x 15 box: every tap the single-precision value nearest 1/15.
inline constexpr float kBox15Tap = 0.06666667f;

struct CoefficientTable {
  const float* taps;
  int length;
};

// The pipeline's tables b0 ... b24 by number: for each wavelength the x
// carrier's even carrier and Gaussian, odd carrier and Gaussian, then the
// same four for the y carrier (b0 ... b7: 17 taps, b8 ... b15: 21 taps,
// b16 ... b23: 23 taps); b24 is the box. `box` must hold 15 entries.
inline CoefficientTable StructureMaskTable(int n, float* box) {
  const float* even[3] = {kEven17, kEven21, kEven23};
  const float* odd[3] = {kOdd17, kOdd21, kOdd23};
  const float* gauss[3] = {kGauss17, kGauss21, kGauss23};
  const int lengths[3] = {17, 21, 23};
  if (n == 24) {
    for (int i = 0; i < 15; ++i) box[i] = kBox15Tap;
    return {box, 15};
  }
  int group = n / 8, role = n % 8;
  const float* taps = (role % 2) ? gauss[group] : (role % 4 == 0 ? even[group] : odd[group]);
  return {taps, lengths[group]};
}

}  // namespace pictorn_halide

#endif  // PICTORN_HALIDE_STRUCTURE_MASK_TABLES_H
