// The typed value of form rows, settings and option rows: nothing, a
// boolean, an integer, a real or a text, always kept as text, with optional
// bounds, iteration step and display format.
#pragma once
#include <ApiString.h>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {

class IValue {
 public:
  // The numbers cross to Java unchanged.
  enum ValueType : int32 { None = 0, Boolean = 1, Integer = 2, Real = 3, String = 4 };

  virtual bool isValid() const = 0;
  virtual ValueType getType() const = 0;
  virtual bool getValueAsBoolean() const = 0;
  virtual int32 getValueAsInt() const = 0;
  virtual double getValueAsReal(bool snapToStep) const = 0;
  virtual const tq7Api::IString* getValueAsString() const = 0;
  virtual bool isBounded() const = 0;
  // Never null: the shared empty value when absent.
  virtual IValue* getLowerBoundValue() const = 0;
  virtual IValue* getUpperBoundValue() const = 0;
  virtual IValue* getIterationStep() const = 0;
  virtual void setValueAsBoolean(bool value) = 0;
  virtual void setValueAsInt(int32 value) = 0;
  virtual void setValueAsReal(double value) = 0;
  virtual void setValueAsString(const tq7Api::IString& value) = 0;
  virtual void reset() = 0;
  // Valid until the next formatting anywhere in the process.
  virtual const tq7Api::IString* getFormattedValue() const = 0;
  virtual ~IValue() {}
  virtual void setFormat(const tq7Api::IString& format) = 0;
  // The display format, null when none.
  virtual const tq7Api::IString* getFormat() const = 0;
};

class CValue : public IValue, public tq7Alloc {
 public:
  CValue() {}
  explicit CValue(bool value) { setValueAsBoolean(value); }
  explicit CValue(int32 value) { setValueAsInt(value); }
  explicit CValue(double value) { setValueAsReal(value); }
  // Null gives the empty text of kind String.
  explicit CValue(const wchar* text);
  CValue(const CValue& other);
  ~CValue() override;

  CValue& operator=(const IValue& other);
  CValue& operator=(const CValue& other) { return *this = static_cast<const IValue&>(other); }

  bool isValid() const override { return valueType != None && isSet; }
  ValueType getType() const override { return valueType; }
  bool getValueAsBoolean() const override { return getValueAsInt() != 0; }
  int32 getValueAsInt() const override;
  double getValueAsReal(bool snapToStep) const override;
  const tq7Api::IString* getValueAsString() const override { return &valueText; }
  bool isBounded() const override { return lowerBound && upperBound; }
  IValue* getLowerBoundValue() const override;
  IValue* getUpperBoundValue() const override;
  IValue* getIterationStep() const override;
  void setValueAsBoolean(bool value) override;
  void setValueAsInt(int32 value) override;
  void setValueAsReal(double value) override;
  void setValueAsString(const tq7Api::IString& value) override;
  void reset() override {
    valueType = None;
    isSet = false;
  }
  const tq7Api::IString* getFormattedValue() const override;
  void setFormat(const tq7Api::IString& format) override;
  const tq7Api::IString* getFormat() const override { return displayFormat; }

  // Null does nothing.
  void setValueAsString(const wchar* text);
  // true: three new values of kind None as bounds and step; false: none.
  void setBounded(bool bounded);
  // The lower bound, the upper bound and the step; the shared empty value
  // when the value has none (never null).
  CValue* GetMinValue() const;
  CValue* GetMaxValue() const;
  CValue* GetStepValue() const;

  // A display format of a number followed by a unit text: numberFormat
  // (e.g. "%.2f ") then the unit with each '%' doubled, so that a unit from a
  // language file never becomes a conversion.
  static void MakeUnitFormat(const char* numberFormat, const tq7Api::IString& unit, tq7ApiImpl::TStringImpl* out);

 private:
  void DeleteBounds();
  void SetText(const char* utf8);

  ValueType valueType = None;
  bool isSet = false;
  tq7ApiImpl::TStringImpl valueText;
  tq7ApiImpl::TStringImpl* displayFormat = nullptr;
  CValue* lowerBound = nullptr;
  CValue* upperBound = nullptr;
  CValue* iterationStep = nullptr;
};

// Heap values for the bridge and the models; DeleteValue is null-safe.
CValue* NewValue(bool value);
CValue* NewValue(int32 value);
CValue* NewValue(const tq7Api::IString& text);
void DeleteValue(IValue* value);

}  // namespace mvc

// One process-wide empty value (kind None, empty text), made on first use and
// kept until the end; what a missing bound or step reads as.
mvc::CValue* GetSharedEmptyValue();
