// The details page's provider table ("pois_providers.dat", a downloaded
// resource) and its JSON string escaper: the input read as a table (records
// sorted, each found again by its id) and, as UTF-16 units, escaped as a
// string literal that holds no character able to leave the page's script
// element.
#include <string>

#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationJson.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mvc::ProviderTable table;
  table.Read(data, size);
  const auto& records = table.Records();
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && records[i - 1].id > records[i].id) __builtin_trap();
    const mvc::ProviderRecord* r = table.Find(records[i].id);
    if (!r || r->id != records[i].id) __builtin_trap();
  }
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  const std::string literal = mvc::JsonString(text);
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') __builtin_trap();
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(literal[i]);
    if (c < 0x20 || c == '<' || c == '>' || c == '&') __builtin_trap();
    if (c == 0xE2 && i + 2 < literal.size() && static_cast<unsigned char>(literal[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(literal[i + 2]) == 0xA8 || static_cast<unsigned char>(literal[i + 2]) == 0xA9))
      __builtin_trap();
  }
  return 0;
}
