// The sinks of the overlay service's replies (init, tiles, overlay entries)
// as one log: a line per element handed on, with every field it carries.
#pragma once
#include <string>

#include "Engine/Utils/OverlayReplies.h"

namespace wayline_test {

// The length is taken from the reply and not from a terminator, so bytes after an embedded zero
// are kept. A null pointer is read as "" and therefore needs a length of 0.
inline std::string ReplyText(const LengthDelimitedString& s) {
  return std::string(s.GetString() ? s.GetString() : "", s.GetDataLength());
}

// Every callback appends one line ending in a newline and nothing here clears the log, so one
// object given to several replies shows their calls in order. The letter that starts a line tells
// the callback; for descriptions and icons, upper case means a 16-bit id and lower case a 32-bit
// one.
struct OverlayReplyLog : TOverlayInitResponse::ISink, TOverlayTilesResponse::ISink, DecoderOverlayInfo::ISink {
  std::string log;
  void OnDescription(const OverlayReplies::TDescription<uint16>& d) override {
    log += "D" + std::to_string(d.id);
    // Each translation adds language:text, so id 5 with two of them gives "D5 en:Bridge
    // de:Brücke"; with none the line is just "D5".
    for (uint32 i = 0; i < d.translations.size(); ++i)
      log += " " + ReplyText(d.translations[i].language) + ":" + ReplyText(d.translations[i].text);
    log += "\n";
  }
  void OnIcon(uint16 id, uint8 format, const OverlayReplies::TIconBytes& data) override {
    // The bytes go in verbatim, so id 3, format 2 and bytes "ab" give "I3 f2 ab". Element 0 must
    // not be touched when there are no bytes.
    log += "I" + std::to_string(id) + " f" + std::to_string(format) + " " +
           std::string(data.size() ? reinterpret_cast<const char*>(&data[0]) : "", data.size()) + "\n";
  }
  void OnComplete(TOverlayInitResponse& r) override { log += "init v" + std::to_string(r.initVersion) + "\n"; }
  void OnDescription(const OverlayReplies::TDescription<uint32>& d) override {
    // The count covers all translations, but only the first one's text follows, and an empty list
    // has no first.
    log += "d" + std::to_string(d.id) + " " + std::to_string(d.translations.size());
    if (d.translations.size()) log += " " + ReplyText(d.translations[0].text);
    log += "\n";
  }
  void OnIcon(uint32 id, uint8 format, const OverlayReplies::TIconBytes& data) override {
    // Unlike the 16-bit overload, this writes the number of bytes and not the bytes.
    log += "i" + std::to_string(id) + " f" + std::to_string(format) + " " + std::to_string(data.size()) + "\n";
  }
  void OnItem(TOverlayTilesResponse&, TOverlayTilesResponse::Item& m) override {
    log += "m" + std::to_string(m.id) + " " + std::to_string(m.latitude) + "," + std::to_string(m.longitude) + " s" +
           std::to_string(m.iconSource) + " #" + std::to_string(m.iconId) + " '" + ReplyText(m.name) + "' '" +
           ReplyText(m.previewUrl) + "' " + std::to_string(m.width) + "x" + std::to_string(m.height) + " v" +
           std::to_string(m.shortValue);
    // The values follow the short value without a mark: short value 4 with values 1 and 2 reads
    // "v4 1 2".
    for (uint32 i = 0; i < m.values.size(); ++i) log += " " + std::to_string(m.values[i]);
    log += " r" + std::to_string(m.reservedBytes6.size()) + "/" + std::to_string(m.reserved7) + "/" +
           std::to_string(m.reserved8) + "\n";
  }
  void OnComplete(TOverlayTilesResponse& r) override {
    log += "tiles t" + std::to_string(r.tileId) + " v" + std::to_string(r.initVersion) + " u" +
           std::to_string(r.updateTime) + " l" + std::to_string(r.lifeTimeSeconds) + "\n";
  }
  void OnEntry(DecoderOverlayInfo& e) override {
    log += "e" + std::to_string(e.id) + " '" + ReplyText(e.name) + "' '" + ReplyText(e.translatedName) + "' f" +
           std::to_string(e.iconFormat) + " " + std::to_string(e.iconData.size()) + " " + std::to_string(e.number14) +
           "x" + std::to_string(e.number15) + " flag" + std::to_string(e.flag7) + " b" + std::to_string(e.byte5) + "," +
           std::to_string(e.byte8) + "," + std::to_string(e.byte9) + " w" + std::to_string(e.word10) + " '" +
           ReplyText(e.text11) + "' o" + std::to_string(e.optionalByte12) + "," + std::to_string(e.optionalByte18) + "," +
           std::to_string(e.optionalByte19) + " n" + std::to_string(e.number13) + " '" + ReplyText(e.text16) + "' iv" +
           std::to_string(e.initVersion) + " [";
    // The comma goes before every word but the first: "[1,2,3]", or "[]" when empty.
    for (uint32 i = 0; i < e.words21.size(); ++i) log += (i ? "," : "") + std::to_string(e.words21[i]);
    log += "]\n";
  }
};

}  // namespace wayline_test
