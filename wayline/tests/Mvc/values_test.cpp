// Typed values: kinds kept as text, snapping to the step within the bounds,
// the display format, assignment and copies.
#include <gtest/gtest.h>

#include <string>

#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"
#include "mvc_fixture.h"

namespace {

using mvc::CValue;
using mvc::IValue;

// A null string and a null buffer both read as empty text, so an expectation of u"" below holds
// for a missing string as well as for an empty one.
std::u16string Text(const tq7Api::IString* s) { return s && s->GetBuffer() ? std::u16string(s->GetBuffer()) : u""; }

class ValuesTest : public mvc_test::MvcTest {};

// Bounding has to come first: until then the three accessors return the shared empty value, and
// the numbers would be written into that object instead of into v's own bounds and step.
CValue Stepped(double value, double step, double lo, double hi) {
  CValue v(value);
  v.setBounded(true);
  v.getIterationStep()->setValueAsReal(step);
  v.getLowerBoundValue()->setValueAsReal(lo);
  v.getUpperBoundValue()->setValueAsReal(hi);
  return v;
}

TEST_F(ValuesTest, EachKindIsKeptAsTextAndReadBackAsEveryKind) {
  CValue real(2.5);
  // A real is written with six decimals; read as an integer it loses its fraction, 2.5 giving 2.
  EXPECT_EQ(u"2.500000", Text(real.getValueAsString()));
  EXPECT_EQ(2, real.getValueAsInt());
  EXPECT_TRUE(real.getValueAsBoolean());
  EXPECT_EQ(IValue::Real, real.getType());
  CValue b(true);
  EXPECT_EQ(u"1", Text(b.getValueAsString()));
  b.setValueAsBoolean(false);
  EXPECT_EQ(u"0", Text(b.getValueAsString()));
  // Text is read as a number from its front: "12abc" stops at the letters and gives 12, while text
  // with no leading number gives 0. As an integer, "-7.25" is cut towards zero to -7.
  struct {
    const char16_t* text;
    int32 asInt;
    double asReal;
  } texts[] = {{u"12abc", 12, 12.0}, {u"abc", 0, 0.0}, {u"-7.25", -7, -7.25}, {u"", 0, 0.0}};
  for (auto& c : texts) {
    CValue s(c.text);
    EXPECT_EQ(IValue::String, s.getType());
    // The message narrows the text character by character, which is enough for these ASCII
    // samples.
    EXPECT_EQ(c.asInt, s.getValueAsInt()) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_DOUBLE_EQ(c.asReal, s.getValueAsReal(false));
  }
  // The cast gives the null the type of a text pointer. The result counts as set, unlike the
  // default-constructed value below.
  CValue none(static_cast<const wchar*>(nullptr));
  EXPECT_TRUE(none.isValid()) << "a null text is the empty text of kind String";
  EXPECT_EQ(IValue::String, none.getType());
  CValue unset;
  EXPECT_FALSE(unset.isValid());
  unset.setValueAsInt(-3);
  EXPECT_TRUE(unset.isValid());
  EXPECT_EQ(u"-3", Text(unset.getValueAsString()));
  // Validity is a flag apart from the text: a setter turns it on, and reset turns it off without
  // touching what was stored.
  unset.reset();
  EXPECT_FALSE(unset.isValid());
  EXPECT_EQ(u"-3", Text(unset.getValueAsString())) << "reset keeps the text";
}

TEST_F(ValuesTest, RealsSnapToTheirStepOneStepInsideTheBounds) {
  // The grid counts from zero, not from the lower bound, and a result outside the bounds is moved
  // back by a single step rather than clamped. So 2.04 snaps to 2.05 and returns to 2.0, 0.97
  // snaps to 0.95 and rises to 1.0, and 7.0 with step 2 snaps to 8 and ends at 6, still above its
  // bound of 5. A step of 0 leaves the value as it is.
  struct {
    double value, step, lo, hi, snapped;
  } cases[] = {
      {1.34, 0.05, 1.0, 2.0, 1.35},    {2.04, 0.05, 1.0, 2.0, 2.0},      {0.97, 0.05, 1.0, 2.0, 1.0},
      {-0.07, 0.05, -9.0, 9.0, -0.05}, {0.0, 0.05, -9.0, 9.0, 0.0},      {1.34, 0.000001, 1.0, 2.0, 1.34},
      {1.34, 0.0, 1.0, 2.0, 1.34},     {7.0, 2.0, 1.0, 5.0, 6.0},        {-3.9, 1.0, -3.5, 0.0, -3.0},
  };
  for (auto& c : cases) {
    CValue v = Stepped(c.value, c.step, c.lo, c.hi);
    // Compared with a tolerance because multiples of a step such as 0.05 are not exact in binary.
    EXPECT_NEAR(c.snapped, v.getValueAsReal(true), 1e-9) << c.value << " step " << c.step;
    EXPECT_DOUBLE_EQ(c.value, v.getValueAsReal(false)) << "no snapping unless asked";
  }
  // Bounds of kind None read as 0: a negative real snaps, then moves up once.
  CValue unbound(-0.07);
  unbound.setBounded(true);
  unbound.getIterationStep()->setValueAsReal(0.05);
  // -0.07 snaps to -0.05, which lies below the lower bound read as 0, and one step of 0.05 up
  // gives 0.
  EXPECT_NEAR(0.0, unbound.getValueAsReal(true), 1e-9);
  CValue noStep(1.34);
  EXPECT_DOUBLE_EQ(1.34, noStep.getValueAsReal(true));
}

TEST_F(ValuesTest, BoundsExistFromSetBoundedAndMissingOnesAreTheSharedEmptyValue) {
  CValue v(3);
  EXPECT_FALSE(v.isBounded());
  EXPECT_EQ(GetSharedEmptyValue(), v.getLowerBoundValue());
  EXPECT_FALSE(GetSharedEmptyValue()->isValid());
  // A missing bound can still be read through its pointer and answers 0, so a reader needs no null
  // check here.
  EXPECT_DOUBLE_EQ(0.0, v.getUpperBoundValue()->getValueAsReal(false));
  v.setBounded(true);
  EXPECT_TRUE(v.isBounded()) << "bounded before any bound is set";
  // The bounds now exist as objects of v's own but hold no number yet.
  EXPECT_EQ(IValue::None, v.getLowerBoundValue()->getType());
  EXPECT_NE(GetSharedEmptyValue(), v.getIterationStep());
  v.setBounded(false);
  EXPECT_FALSE(v.isBounded());
  EXPECT_EQ(GetSharedEmptyValue(), v.getIterationStep());
}

TEST_F(ValuesTest, CompanionAccessorsGiveTheBoundsAndStepOrTheSharedEmptyValue) {
  CValue v(3);
  // Pointers to const members let one loop put the same two checks to the three accessors.
  CValue* (CValue::*const companions[])() const = {&CValue::GetMinValue, &CValue::GetMaxValue,
                                                   &CValue::GetStepValue};
  for (auto get : companions) {
    EXPECT_EQ(GetSharedEmptyValue(), (v.*get)()) << "absent: the shared empty value";
    EXPECT_EQ((v.*get)(), (v.*get)()) << "the same object on every call";
  }
  // The settings screens' ranged value: each companion carries its own number.
  MakeBoundedValue(v, false, 5, 1, 9, 2, 0, "%d", -1);
  // Of the arguments 5, 1, 9, 2, the last three come back as lower bound, upper bound and step;
  // distinct numbers would expose a swap.
  EXPECT_EQ(1, v.GetMinValue()->getValueAsInt());
  EXPECT_EQ(9, v.GetMaxValue()->getValueAsInt());
  EXPECT_EQ(2, v.GetStepValue()->getValueAsInt());
  // Both families of accessors return the same objects, so a change made through one name shows
  // through the other.
  EXPECT_EQ(v.getLowerBoundValue(), v.GetMinValue());
  EXPECT_EQ(v.getUpperBoundValue(), v.GetMaxValue());
  EXPECT_EQ(v.getIterationStep(), v.GetStepValue());
  EXPECT_NE(GetSharedEmptyValue(), v.GetStepValue());
}

TEST_F(ValuesTest, TheDisplayFormatAppliesToTheKindAndAUnitNeverBecomesAConversion) {
  CValue real(1.234);
  EXPECT_EQ(u"", Text(real.getFormattedValue())) << "no format, no text";
  tq7ApiImpl::TStringImpl unit(u"km"), format;
  // The composed format is the number's conversion followed by the unit, so 1.234 is rounded to
  // two decimals and shown as "1.23 km".
  CValue::MakeUnitFormat("%.2f ", unit, &format);
  real.setFormat(format);
  EXPECT_EQ(u"1.23 km", Text(real.getFormattedValue()));
  // A translated unit holding '%' (a percentage) shows as it stands.
  tq7ApiImpl::TStringImpl percent(u"%"), percentFormat;
  // Appended as it stands, the unit would leave a lone '%' at the end of the format, the start of
  // an unfinished conversion.
  CValue::MakeUnitFormat("%d ", percent, &percentFormat);
  CValue share(40);
  share.setFormat(percentFormat);
  EXPECT_EQ(u"40 %", Text(share.getFormattedValue()));
  // A format composed without the escape is refused, never printed with a
  // missing argument.
  CValue raw(40);
  raw.setFormat(tq7ApiImpl::TStringImpl(u"%d %s"));
  EXPECT_EQ(u"", Text(raw.getFormattedValue()));
  // The conversion has to suit the value's kind: a real under %d yields empty text, whereas a
  // boolean is accepted there and prints as 1. The width in %05d includes the sign, hence -0012.
  struct {
    CValue value;
    const char16_t* format;
    const char16_t* shown;
  } cases[] = {{CValue(true), u"[%d]", u"[1]"},
               {CValue(int32(-12)), u"%05d", u"-0012"},
               {CValue(u"Andorra"), u"<%s>", u"<Andorra>"},
               {CValue(2.5), u"%d", u""}};
  for (auto& c : cases) {
    c.value.setFormat(tq7ApiImpl::TStringImpl(c.format));
    EXPECT_EQ(std::u16string(c.shown), Text(c.value.getFormattedValue()));
  }
  // A value of kind None has nothing to show, even with a valid format.
  CValue none;
  none.setFormat(tq7ApiImpl::TStringImpl(u"%d"));
  EXPECT_EQ(u"", Text(none.getFormattedValue()));
}

TEST_F(ValuesTest, AssignmentReplacesKindBoundsStepAndFormatAndCopiesKeepTheSetFlag) {
  CValue bounded = Stepped(1.5, 0.5, 1.0, 3.0);
  bounded.setFormat(tq7ApiImpl::TStringImpl(u"%.1f"));
  CValue plain(7);
  plain = bounded;
  EXPECT_EQ(IValue::Real, plain.getType());
  EXPECT_TRUE(plain.isBounded());
  EXPECT_DOUBLE_EQ(3.0, plain.getUpperBoundValue()->getValueAsReal(false));
  EXPECT_DOUBLE_EQ(0.5, plain.getIterationStep()->getValueAsReal(false));
  // Different pointers mean that a later change to one value's bounds cannot reach the other's.
  EXPECT_NE(bounded.getLowerBoundValue(), plain.getLowerBoundValue()) << "own copies";
  EXPECT_EQ(u"1.5", Text(plain.getFormattedValue()));
  // The assignment also takes over what the source lacks: bounds and format disappear along with
  // the old kind.
  bounded = CValue(u"text");
  EXPECT_FALSE(bounded.isBounded()) << "an unbounded value removes the bounds";
  EXPECT_EQ(nullptr, bounded.getFormat());
  EXPECT_EQ(u"text", Text(bounded.getValueAsString()));
  // The reference makes this a self-assignment without writing plain = plain, which compilers may
  // warn about. Bounds released before being copied would be lost here.
  const auto& itself = plain;
  plain = itself;
  EXPECT_TRUE(plain.isBounded()) << "self-assignment keeps everything";
  // A real's text is formatted anew on assignment, copied on copy.
  CValue odd(u"2.5000000001");
  CValue copied(odd);
  EXPECT_EQ(u"2.5000000001", Text(copied.getValueAsString()));
  CValue nested = Stepped(1.5, 0.5, 1.0, 3.0);
  // The upper bound is bounded in its turn before its own upper bound is written; otherwise the 9
  // would go into the shared empty value. The cast relies on the bound being a CValue.
  static_cast<CValue*>(nested.getUpperBoundValue())->setBounded(true);
  nested.getUpperBoundValue()->getUpperBoundValue()->setValueAsInt(9);
  CValue copy(nested);
  EXPECT_EQ(9, copy.getUpperBoundValue()->getUpperBoundValue()->getValueAsInt()) << "nested bounds copied whole";
  CValue wasReset(5);
  wasReset.reset();
  // The copy takes over the cleared flag, although the source still holds its text.
  CValue resetCopy(wasReset);
  EXPECT_FALSE(resetCopy.isValid());
  CValue setCopy(copy);
  EXPECT_TRUE(setCopy.isValid());
  mvc::IValue* heap = mvc::NewValue(tq7ApiImpl::TStringImpl(u"x"));
  EXPECT_EQ(IValue::String, heap->getType());
  // A value from NewValue is given back through DeleteValue, which also accepts null.
  mvc::DeleteValue(heap);
  mvc::DeleteValue(nullptr);
}

}  // namespace
