// Every FilterParams extension is registered when the program starts, even
// though this program refers to none of the payload classes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "orvane/editing/filters/filter_params_base.pb.h"
#include "wire_bytes.h"

namespace {

using orvane_editing_filters::FilterParams;
using proto_test::Field;
using proto_test::FromHex;

const uint32_t kRegistered[] = {
    42121930,  // auto-enhance options
    43123456,  // straighten
    47515103,  // field list
    48591739,  // AEBCS
    48591830,  // denoise
    48591920,  // tonal structure
    48592003,  // LUT curve
    48592164,  // selective colour pop
    48592239,  // skin softener
    48592306,  // vignette
    49150953,  // red eye
    54053024,  // face colour correction
    58792500,  // auto rectify
    60936852,  // teeth whitening
    72751461,  // look
    77306139,  // light
    77307489,  // colour
    77307817,  // pop
};

TEST(Registration, AllEighteenExtensionsParseAsPayloads) {
  for (uint32_t number : kRegistered) {
    FilterParams filter;
    ASSERT_TRUE(filter.ParseFromString(Field(number, ""))) << number;
    EXPECT_TRUE(filter.unknown_fields().empty()) << number << " was kept as unknown bytes";
    EXPECT_EQ(Field(number, ""), filter.SerializeAsString()) << number;
    // a payload that is not a valid message fails only because it is parsed
    EXPECT_FALSE(filter.ParseFromString(Field(number, FromHex("0D 00")))) << number;
  }
}

TEST(Registration, OtherNumbersInTheRangeStayUnknown) {
  for (uint32_t number : {1000u, 54053025u, 77306140u, 536870911u}) {
    FilterParams filter;
    const std::string wire = Field(number, FromHex("0D 00"));
    ASSERT_TRUE(filter.ParseFromString(wire)) << number;
    EXPECT_EQ(wire, filter.unknown_fields()) << number;
  }
  orvane_editing_filters::FilterControlPointParams point;
  ASSERT_TRUE(point.ParseFromString(Field(77306139, "")));
  EXPECT_EQ(Field(77306139, ""), point.unknown_fields());
}

}  // namespace
