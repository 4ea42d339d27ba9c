// Values of the content shop's public interface: typed key/value parameters
// of a content item and the prices the catalogue gives for it.
#pragma once
#include <stdint.h>

#include <ApiString.h>

namespace tq7Api {

// Typed key/value parameters, kept in key order (by UTF-16 code unit).
class IParameters {
 public:
  // A value and its type; every getter gives 0 and the converted value when
  // the type is its own, -11 (nothing written) otherwise, -15 without out.
  class IValue {
   public:
    enum EType { eBool = 1, eInt32 = 2, eInt64 = 3, eDouble = 4, eString = 5 };
    virtual ~IValue() {}
    virtual int GetType() const = 0;
    virtual int GetBool(bool* out) const = 0;
    virtual int GetInt(int32_t* out) const = 0;
    virtual int GetInt64(int64_t* out) const = 0;
    virtual int GetDouble(double* out) const = 0;
    virtual int GetString(IString* out) const = 0;
  };

  virtual ~IParameters() {}
  // A copy of the key's value (valid until the next look-up), or null.
  virtual const IValue* GetValue(const IString* key) = 0;
  virtual int Count() const = 0;
  // The setters insert the key when it is absent: 0; -15 without a key (or
  // value).
  virtual int SetBool(const IString* key, bool value) = 0;
  virtual int SetInt(const IString* key, int32_t value) = 0;
  virtual int SetInt64(const IString* key, const int64_t* value) = 0;
  virtual int SetDouble(const IString* key, const double* value) = 0;
  virtual int SetString(const IString* key, const IString* value) = 0;
  // 0, or -12 for an index outside 0..Count()-1.
  virtual int RemoveAt(int index) = 0;
  virtual void Clear() = 0;
  // Null for an index outside 0..Count()-1.
  virtual const IString* GetKeyAt(int index) = 0;
  virtual const IValue* GetValueAt(int index) = 0;
  // Deletes the object.
  virtual void Release() = 0;

  // A new, empty set owned by the caller (Release deletes it).
  static IParameters* Produce();
};

// How long a price holds: a count of units (0 none, 1 days, 3 years).
class IValidity {
 public:
  enum EUnit { eNone = 0, eDays = 1, eYears = 3 };
  virtual ~IValidity() {}
  virtual int GetCount() const = 0;
  virtual int GetUnit() const = 0;
  virtual void SetCount(int count) = 0;
  virtual void SetUnit(int unit) = 0;
};

class IPrice {
 public:
  virtual ~IPrice() {}
  virtual const IString* GetText() const = 0;
  virtual double GetSecondValue() const = 0;
  virtual double GetValue() const = 0;
  virtual const IValidity* GetValidity() const = 0;
  virtual const IString* GetSecondText() const = 0;
  // Copies all of other: 0; -15 without other.
  virtual int Assign(const IPrice* other) = 0;
};

}  // namespace tq7Api
