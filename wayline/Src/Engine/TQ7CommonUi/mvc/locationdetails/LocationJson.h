// The location JSON of the details page and the table of data providers it
// names: the values of a place as plain facts, the one string escaper every
// text goes through (safe inside an HTML script element), the writer of the
// JSON object, and the reader of the provider table file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mvc {

// A JSON string literal (quotes included) of UTF-16 text, as UTF-8. Besides
// the quote, the backslash and the control characters, "<", ">" and "&"
// become \u003c, \u003e and \u0026, U+2028 and U+2029 their escapes, and a
// lone surrogate U+FFFD, so that the literal cannot end a script element or
// open a comment in the page and parses back to the same text.
std::string JsonString(const std::u16string& text);

// One data provider of the table.
struct ProviderRecord {
  std::u16string name, secondText, url;
  int32_t id = 0;
  uint8_t type = 0;
};

// The provider table, sorted by id.
class ProviderTable {
 public:
  // Replaces the table with the records of the file's bytes: int32 header,
  // int16 count (nothing for 0 or less), then per record int32 size (bytes
  // after it), int32 id, uint8 type and three strings (uint32 count and that
  // many UTF-16LE units), padding to the record's end. A string longer than
  // its record or the bytes left ends the reading (the records before it
  // are kept); each record is left at its own start + 4 + size.
  void Read(const uint8_t* data, size_t size);
  void Clear() { m_records.clear(); }
  // The record of that id, or null.
  const ProviderRecord* Find(int32_t id) const;
  const std::vector<ProviderRecord>& Records() const { return m_records; }

 private:
  std::vector<ProviderRecord> m_records;
};

// What the page shows of a place, gathered from the place and its services.
struct LocationFacts {
  uint32_t iconId = 0;
  double latitude = 0, longitude = 0;
  std::u16string name;
  int32_t providerId = 0;
  std::vector<std::u16string> description;
  // (key, text) in the page's order; empty texts are left out.
  std::vector<std::pair<const char*, std::u16string>> address;
  std::u16string url, phone, email;
  bool night = false;
  std::u16string language;
  bool favourite = false;
  int32_t width = 0, height = 0;
  // (id, label) in the page's order.
  std::vector<std::pair<int32_t, std::u16string>> actions;
  // phone, address, website, email, source.
  std::u16string translations[5];
};

// Degrees × 100000, rounded half away from zero.
int32_t ScaledCoordinate(double degrees);

// The location JSON: "landmark", "parameters", "actions", "translations".
std::string LocationJson(const LocationFacts& facts, const ProviderTable& providers);

// The action link name of an offered action id (1..18, 19 as 1), null for
// any other id: the page's link is "tarsel://?" and the name.
const char* ActionLinkName(int32_t id);

// The page: the template with its first "{{location_json}}" replaced.
std::string FillTemplate(const std::string& templ, const std::string& json);

}  // namespace mvc
