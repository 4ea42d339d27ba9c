// A stand-in between the day and night rules and the solar position
// calculator.
//
// A test program that links wayline_test_solar_answers has every call of
// TQ7SolarPosition made from another object routed through this stand-in by
// the linker (--wrap): while a test has given it a function, that function
// answers in the calculator's place; otherwise the real calculator answers.
#pragma once
#include "SearchSys/inc/Common/SolarPosition.h"

namespace wayline_test {

typedef int32 (*TSolarAnswer)(TQ7SpaData& spa);
// null gives the calls back to the real calculator.
void AnswerSolarPositionWith(TSolarAnswer answer);

}  // namespace wayline_test
