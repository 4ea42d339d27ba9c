// Phone-number digits for dialling and the common-UI setting accessors.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Engine/StringRes/CommonUiAccessors.h"
#include "platform_fixture.h"
#include "support/common_ui_settings_double.h"

namespace {

std::u16string Normalized(const char16_t* number, bool national) {
  tq7PWString out;
  out = u"stale";
  NormalizePhoneNumber(out, number, national);
  return std::u16string(out.GetString());
}

TEST(PhoneNumber, DigitsInBothForms) {
  const struct {
    const char16_t* number;
    const char16_t* international;
    const char16_t* national;
  } cases[] = {
      {u"+49-(0)30-1112222", u"+49301112222", u"301112222"},     // bracketed trunk digit
      {u"+49-0-30-1112222", u"+49301112222", u"301112222"},      // the same without brackets
      {u"+49-030-1112222", u"+49301112222", u"301112222"},       // trunk 0 joined to the area code
      {u"+44 20 7946 0958", u"+442079460958", u""},              // no '-': all country code
      {u"+(44)-(0)20-79460958", u"+442079460958", u"2079460958"},  // bracketed country code
      {u"+49-(30 1112222", u"+49", u""},                         // '(' without ')'
      {u"030 1112222", u"030 1112222", u"030 1112222"},          // no '+': unchanged
      {u"", u"", u""},
      // A number without a trunk prefix keeps all its digits.
      {u"+1-212-555-1234", u"+12125551234", u"2125551234"},
      {u"+49-", u"+49", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(c.international), Normalized(c.number, false));
    EXPECT_EQ(std::u16string(c.national), Normalized(c.number, true));
  }
}

class SettingAccessors : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    SetCommonUiSettingsStore(&store);
  }
  void TearDown() override {
    SetCommonUiSettingsStore(nullptr);
    PlatformTest::TearDown();
  }
  wayline_test::StoredSettings store;
};

TEST_F(SettingAccessors, YesNoRowsLoadAndStore) {
  mvc::CValue row;
  store.bools[7] = false;
  EXPECT_EQ(0u, CommonUiBoolSettingAccessor(7, &row, 0));
  EXPECT_TRUE(row.isValid());
  EXPECT_EQ(mvc::IValue::Boolean, row.getType());
  EXPECT_FALSE(row.getValueAsBoolean());
  // A key the store does not hold loads as true.
  EXPECT_EQ(1u, CommonUiBoolSettingAccessor(12, &row, 0));
  EXPECT_TRUE(row.getValueAsBoolean());
  // Store: the row's value written under the key, the store's answer returned.
  row.setValueAsBoolean(true);
  EXPECT_EQ(1u, CommonUiBoolSettingAccessor(7, &row, 1));
  EXPECT_TRUE(store.bools[7]);
  EXPECT_EQ(0u, CommonUiBoolSettingAccessor(50, &row, 1));  // refused by the store
  EXPECT_EQ(0u, store.bools.count(50));
  // Activation: nothing, the key back.
  row.reset();
  EXPECT_EQ(7u, CommonUiBoolSettingAccessor(7, &row, 2));
  EXPECT_FALSE(row.isValid());
}

TEST_F(SettingAccessors, DistanceUnit) {
  store.loaded = false;
  store.ints[48] = 2;
  EXPECT_EQ(0, GetDistanceUnitSetting());  // not loaded yet
  store.loaded = true;
  EXPECT_EQ(2, GetDistanceUnitSetting());
  SetCommonUiSettingsStore(nullptr);
  EXPECT_EQ(0, GetDistanceUnitSetting());
}

}  // namespace
