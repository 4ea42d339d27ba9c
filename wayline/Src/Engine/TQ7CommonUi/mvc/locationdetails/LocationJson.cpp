/*
 * Writes a place's facts as one JSON object and reads the provider table that the object draws on.
 * LocationJson() joins the text by hand, passing UTF-16 values through JsonString() and looking a
 * provider up with ProviderTable::Find(). Find() relies on the order Read() sorts the records
 * into, and Read() takes its bytes through the bounds-checked Cursor.
 */
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mvc {
namespace {

// Appends one code point as one to four bytes: 0x20AC takes the three-byte case and gives E2 82
// AC. Surrogate values are not tested here, so the caller has to combine or replace them first.
void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void PutEscape(std::string& out, uint32_t unit) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", unit);
  out += buf;
}

std::string Int(int64_t v) { return std::to_string(v); }

// Reads little-endian values, refusing to pass the end.
struct Cursor {
  const uint8_t* data;
  size_t size, pos;
  bool Has(size_t n) const { return pos <= size && size - pos >= n; }
  bool I32(int32_t& v) {
    if (!Has(4)) return false;
    v = int32_t(uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                uint32_t(data[pos + 3]) << 24);
    pos += 4;
    return true;
  }
  bool I16(int16_t& v) {
    if (!Has(2)) return false;
    v = int16_t(uint16_t(data[pos] | data[pos + 1] << 8));
    pos += 2;
    return true;
  }
  bool U8(uint8_t& v) {
    if (!Has(1)) return false;
    v = data[pos++];
    return true;
  }
  // A string within limit (the record's end).
  bool Str(std::u16string& s, size_t limit) {
    int32_t n = 0;
    if (!I32(n)) return false;
    // The count is taken as unsigned and doubled in 64 bits: a stored -1 becomes 8589934590 bytes
    // and fails the limit test instead of wrapping to a small size.
    const uint64_t bytes = uint64_t(uint32_t(n)) * 2;
    if (pos > limit || bytes > limit - pos || !Has(size_t(bytes))) return false;
    s.resize(size_t(uint32_t(n)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(data[pos + 2 * i] | data[pos + 2 * i + 1] << 8);
    pos += size_t(bytes);
    return true;
  }
};

}  // namespace

std::string JsonString(const std::u16string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // A valid pair becomes one code point, since UTF-8 encodes no surrogates: D83D DE00 gives
      // 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the second half.
      PutUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      PutUtf8(out, 0xFFFD);
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
      PutEscape(out, c);
    } else {
      PutUtf8(out, c);
    }
  }
  return out + "\"";
}

void ProviderTable::Read(const uint8_t* data, size_t size) {
  m_records.clear();
  if (!data) return;
  Cursor in{data, size, 0};
  int32_t header = 0;
  int16_t count = 0;
  if (!in.I32(header) || !in.I16(count) || count <= 0) return;
  for (int16_t i = 0; i < count; ++i) {
    int32_t recordSize = 0;
    if (!in.I32(recordSize) || recordSize < 0) break;
    const size_t start = in.pos;
    const size_t end = start + size_t(recordSize);
    if (end > size) break;
    ProviderRecord r;
    // The id and type are read against the file's end alone, so in.pos > end catches a record too
    // short for them: with size 3 they end at start + 5.
    if (!in.I32(r.id) || !in.U8(r.type) || in.pos > end || !in.Str(r.name, end) || !in.Str(r.secondText, end) ||
        !in.Str(r.url, end))
      break;
    m_records.push_back(std::move(r));
    in.pos = end;
  }
  // Find() does a binary search and needs this order. The stable sort keeps records of equal id in
  // file order, so the first of them is the one found.
  std::stable_sort(m_records.begin(), m_records.end(),
                   [](const ProviderRecord& a, const ProviderRecord& b) { return a.id < b.id; });
}

const ProviderRecord* ProviderTable::Find(int32_t id) const {
  // The result points into m_records and holds until the next Read() or Clear().
  auto it = std::lower_bound(m_records.begin(), m_records.end(), id,
                             [](const ProviderRecord& r, int32_t v) { return r.id < v; });
  return it != m_records.end() && it->id == id ? &*it : nullptr;
}

int32_t ScaledCoordinate(double degrees) { return int32_t(std::round(degrees * 100000.0)); }

std::string LocationJson(const LocationFacts& f, const ProviderTable& providers) {
  std::string j = "{\"landmark\": {\"icon_id\": " + std::to_string(f.iconId);
  j += ",\"latitude\": " + Int(ScaledCoordinate(f.latitude));
  j += ",\"longitude\": " + Int(ScaledCoordinate(f.longitude));
  if (!f.name.empty()) j += ",\"name\": " + JsonString(f.name);
  // An id of 0 or less writes no provider keys. An id absent from the table is still written, with
  // 255 as its type.
  if (f.providerId > 0) {
    const ProviderRecord* r = providers.Find(f.providerId);
    if (r && !r->name.empty()) j += ",\"provider\": " + JsonString(r->name);
    j += ",\"provider_type\": " + Int(r ? r->type : 255);
    j += ",\"provider_id\": " + Int(f.providerId);
    if (r && !r->url.empty()) j += ",\"provider_url\": " + JsonString(r->url);
  }
  j += ",\"description\": [";
  for (size_t i = 0; i < f.description.size(); ++i) j += (i ? "," : "") + JsonString(f.description[i]);
  j += "]";
  // Gathered apart from j so that the comma depends on what was written so far and an address with
  // no text leaves out the whole object. The keys go in unescaped.
  std::string address;
  for (const auto& a : f.address)
    if (!a.second.empty()) address += std::string(address.empty() ? "" : ",") + "\"" + a.first + "\": " + JsonString(a.second);
  if (!address.empty()) j += ",\"address\": {" + address + "}";
  std::string contact;
  // A text becomes a one-element array, so a lone phone gives {"phone": ["..."]}. Empty texts are
  // skipped, yet "contact" itself is written even with nothing in it.
  auto add = [&contact](const char* key, const std::u16string& v) {
    if (!v.empty()) contact += std::string(contact.empty() ? "" : ",") + "\"" + key + "\": [" + JsonString(v) + "]";
  };
  add("url", f.url);
  add("phone", f.phone);
  add("email", f.email);
  j += ",\"contact\": {" + contact + "}}";
  j += ",\"parameters\": {\"color_scheme\": ";
  j += f.night ? "\"N\"" : "\"D\"";
  if (!f.language.empty()) j += ",\"language\": " + JsonString(f.language);
  j += ",\"favorite\": " + Int(f.favourite ? 1 : 0);
  j += ",\"view_mode\": 1";
  if (f.width > 0 && f.height > 0) j += ",\"width\": " + Int(f.width) + ",\"height\": " + Int(f.height);
  j += "},\"actions\": [";
  for (size_t i = 0; i < f.actions.size(); ++i)
    j += std::string(i ? "," : "") + "{\"id\": " + Int(f.actions[i].first) + ",\"name\": " + JsonString(f.actions[i].second) + "}";
  j += "],\"translations\": {";
  // Paired by index with LocationFacts::translations, so both orders have to change together.
  static const char* const keys[5] = {"phone", "address", "website", "email", "source"};
  for (int i = 0; i < 5; ++i) j += std::string(i ? "," : "") + "\"" + keys[i] + "\": " + JsonString(f.translations[i]);
  return j + "}}";
}

const char* ActionLinkName(int32_t id) {
  static const char* const kNames[] = {"add_to_favorites", "show_on_map",     "drive_to",      "drive_via",
                                       "walk_to",          "walk_via",        "get_directions", "call",
                                       "open_website",     "save_as_contact", "what_is_nearby", "search_around",
                                       "show_weather",     "send",            "save_as_home",  "save_as_work",
                                       "save_alert",       "edit_alert"};
  // Names are found by position: id 18 gives kNames[17], "edit_alert", and 19 shares
  // "add_to_favorites" with 1. Reordering the table would change the links.
  if (id == 19) id = 1;
  return id >= 1 && id <= 18 ? kNames[id - 1] : nullptr;
}

std::string FillTemplate(const std::string& templ, const std::string& json) {
  static const char kMark[] = "{{location_json}}";
  const size_t at = templ.find(kMark);
  if (at == std::string::npos) return templ;
  // The size of kMark counts its terminator, hence the - 1 to resume right after the mark. The
  // inserted JSON is not searched again.
  return templ.substr(0, at) + json + templ.substr(at + sizeof kMark - 1);
}

}  // namespace mvc
