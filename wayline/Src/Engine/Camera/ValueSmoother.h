// Value smoothers: a value glides from a start to an end value over a
// duration, along the curve of the smoother's kind.
#pragma once
#include <cmath>

namespace RealSmooth {

template <typename V, typename T>
class IValueSmoother {
 public:
  // The curve's value at t, within the glide.
  virtual V Compute(T t) const = 0;
  virtual ~IValueSmoother() {}
  virtual void Set(V end, V start, T duration, T t0) = 0;
  // A new end value, gliding from the value at t over the same duration.
  virtual void Retarget(V end, T t) = 0;
  // The start value before the glide, the end value after it.
  virtual V GetValue(T t) const = 0;
  virtual const V* GetEndValue() const = 0;
};

template <typename V, typename T>
class CValueSmoother : public IValueSmoother<V, T> {
 public:
  void Set(V end, V start, T duration, T t0) override {
    fEnd = end;
    fStart = start;
    fDuration = duration;
    fT0 = t0;
  }
  void Retarget(V end, T t) override { Set(end, GetValue(t), fDuration, t); }
  V GetValue(T t) const override {
    if (t >= fT0 + fDuration) return fEnd;
    if (t <= fT0) return fStart;
    return this->Compute(t);
  }
  const V* GetEndValue() const override { return &fEnd; }

  V fEnd = 0, fStart = 0;
  T fT0 = 0, fDuration = 0;
};

// start + (end - start) * (1 - (1 - u)^exponent), u the progress of the glide:
// fast at first, slowing down to the end value.
template <typename V, typename T>
class CAttenuationSmoother : public CValueSmoother<V, T> {
 public:
  explicit CAttenuationSmoother(float exponent = 5) : fExponent(exponent) {}
  V Compute(T t) const override {
    const double u = (double(t) - this->fT0) / this->fDuration;
    return V(this->fStart + (double(this->fEnd) - this->fStart) * (1 - std::pow(1 - u, double(fExponent))));
  }

  float fExponent;
};

}  // namespace RealSmooth
