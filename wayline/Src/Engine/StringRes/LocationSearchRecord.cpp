/*
 * Default-built candidates and bytes of 255 mean "unset", so one record can serve one search after
 * another.
 */
#include "Engine/StringRes/LocationSearchRecord.h"

#include <cstring>

void TLocationSearchRecord::Reset() {
  for (TLocationCandidate& c : candidates) c = TLocationCandidate();
  for (TLocationCandidate& c : extraCandidates) c = TLocationCandidate();
  std::memset(marks, 255, sizeof(marks));
  entry.flag = 0;
  entry.field1 = 0;
  marker = 255;
}
