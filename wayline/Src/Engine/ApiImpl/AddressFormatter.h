// Display lines of a landmark's address, following the address template of
// the landmark's country (the country table's templates: "<Tag>" fields,
// "!" between lines, "?" a space, "," and "~" a comma, "|" the next tag
// only when the one before added nothing).
#pragma once
#include <vector>

#include "LandmarkApi.h"
#include "Platform/DString.h"

namespace tq7ApiImpl {

class TAddressFormatter {
 public:
  enum : int32 { kDefaultCountryRow = 226 };
  typedef std::vector<int32> TFieldList;

  // Takes the landmark's address (not copied: the landmark outlives the
  // formatter) and picks the template: that of the country code (field
  // 14, case ignored), else of the country at the landmark's position;
  // row 226's when neither is known.
  explicit TAddressFormatter(const tq7Api::ILandmark& landmark);
  TAddressFormatter(const TAddressFormatter&) = delete;
  TAddressFormatter& operator=(const TAddressFormatter&) = delete;

  // Mode 1: house number, street, city; mode 0: those with settlement,
  // district, county and country; any other mode: mode 0 without country.
  static void SelectFields(int32 mode, TFieldList& out);
  // One line per template line, empty ones included; only the listed
  // fields (indexes outside 0..18 ignored) are shown.
  void Format(const TFieldList& fields);
  int32 GetLineCount() const { return int32(m_Lines.size()); }
  const tq7PWString& GetLine(int32 index) const;
  const tq7PWString& GetTemplate() const { return m_Template; }

  // The country row of a code (ISO 3166 alpha-3, whole text, case ignored)
  // through the process-wide one-entry cache of the last match; -1 when
  // no row has it (the cache is then left as it was).
  static int32 CountryRowOfCode(const wchar* code);
  static void ResetCountryCache();

 private:
  void FormatSegment(const wchar* begin, const wchar* end);

  const tq7Api::IAddressInfo* m_pAddress;
  tq7PWString m_Template;
  uint32 m_Position = 0;
  std::vector<tq7PWString> m_Lines;
  bool m_Selected[tq7Api::IAddressInfo::kFieldCount];
  tq7PWString m_Empty;
};

}  // namespace tq7ApiImpl
