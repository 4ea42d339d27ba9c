/*
 * Ties the field numbers of the overlay service's messages to members and acts as elements begin
 * and end. A begin step resets the reused buffer, the decoder fills it, and the complete step
 * finishes the values and passes them to the sink. Translations are nested in markers and list
 * entries and write the chosen name through a pointer that the enclosing begin step sets. A sink
 * has to take what it needs during its call, because the next element overwrites the buffer.
 */
#include "Engine/Utils/OverlayReplies.h"

#include "Platform/System.h"

namespace OverlayReplies {

// Reads the letters from the lowest byte up, the first being the most significant digit. "DEU" has
// digits 13, 14 and 30, giving 13 * 1296 + 14 * 36 + 30 = 17382. Even three zero bytes give 47988,
// which fits 16 bits.
uint16 PackIso3(uint32 packedCode) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint32 value = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = char((packedCode >> (8 * i)) & 0xFF);
    uint32 digit = 0;
    // The search runs over the 36 digits and the terminating zero.
    for (uint32 k = 0; k <= 36; ++k) {
      if (kDigits[k] == c) {
        digit = k;
        break;
      }
    }
    value = value * 36 + digit;
  }
  return uint16(value);
}

void TNameTranslation::BindFields(AbstractStructureDecoder& d) {
  d.BindBytes(1, &language);
  d.BindBytes(2, &text);
  d.BindVarInt(3, &isDefault);
}

// The target, the preferred language and the best score are left alone: they belong to the
// enclosing element and must last across all its translations.
void TNameTranslation::OnStructureBegin(uint8&) {
  language.Clear();
  text.Clear();
  isDefault = 0;
}

int32 TNameTranslation::Score(const TLanguageCode& preferred, const char* languageText, uint8 isDefaultFlag) {
  if (preferred.language == TLanguageCode::Letters("qaa")) return isDefaultFlag ? 12 : 0;
  const TLanguageCode parsed(languageText ? languageText : "", TLanguageCode::enAliases);
  return TLanguageCode::GetMatchScore(preferred, parsed);
}

void TNameTranslation::OnStructureComplete(uint8&) {
  if (!nameTranslation) {
    TQ7_ASSERT_TEXT(false, "nameTranslation != NULL");
    return;
  }
  const int32 score = Score(preferredLanguage, language.GetString(), isDefault);
  // An empty target takes a translation even with score 0; after that a strictly higher score is
  // needed, so on a tie the earlier one stays. With scores 0, 12 and 12 the second text is kept.
  if (nameTranslation->GetDataLength() == 0 || score > bestScore) {
    *nameTranslation = text;
    bestScore = score;
  }
}

}  // namespace OverlayReplies

using namespace OverlayReplies;

// ---------------------------------------------------------------------------

void TOverlayInitResponse::SetSink(ISink* s) {
  // The nested elements hold their own copies of the pointer, so the sink has to be changed
  // through this method and not by assigning the member.
  sink = s;
  descriptions.description.sink = s;
  icons.icon.sink = s;
}

void TOverlayInitResponse::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &initVersion);
  d.BindStruct(2, &descriptions);
  d.BindStruct(3, &icons);
}

void TOverlayInitResponse::OnStructureComplete(uint8&) {
  // Set before the call, so the sink already sees the reply as complete.
  completed = true;
  if (sink) sink->OnComplete(*this);
}

// ---------------------------------------------------------------------------

TOverlayTilesResponse::TOverlayTilesResponse(ISink* s) {
  // Markers reach the sink and the preferred language through this pointer to the reply, so
  // SetSink has nothing to set in them.
  countrySection.items.item.reply = this;
  SetSink(s);
}

void TOverlayTilesResponse::SetSink(ISink* s) {
  sink = s;
  initSection.descriptions.description.sink = s;
  initSection.icons.icon.sink = s;
}

void TOverlayTilesResponse::PrepareStorage(std::shared_ptr<OverlayTileFileWriter> writer,
                                           std::shared_ptr<OverlayInitMemoryStorage> localStorage) {
  m_TileWriter = std::move(writer);
  m_LocalStorage = std::move(localStorage);
}

// Markers are handed on while the reply is still being decoded, so their sink sees just those
// header values that arrived before them.
void TOverlayTilesResponse::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &tileId);
  d.BindVarInt(2, &initVersion);
  d.BindVarInt(3, &updateTime);
  d.BindVarInt(4, &lifeTimeSeconds);
  d.BindStruct(5, &initSection);
  d.BindStruct(6, &countrySection);
}

void TOverlayTilesResponse::OnStructureComplete(uint8&) {
  completed = true;
  if (sink) sink->OnComplete(*this);
}

void TOverlayTilesResponse::Item::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &id);
  d.BindVarInt(2, &latitude);
  d.BindVarInt(3, &longitude);
  d.BindVarInt(4, &iconSource);
  d.BindVarInt(5, &iconId);
  d.BindBytes(6, &reservedBytes6);
  d.BindVarInt(7, &reserved7);
  d.BindVarInt(8, &reserved8);
  d.BindBytes(9, &name);
  d.BindBytes(10, &previewUrl);
  d.BindVector(11, &values);
  d.BindVarInt(12, &width);
  d.BindVarInt(13, &height);
  d.BindVarInt(14, &shortValue);
  d.BindStruct(15, &translation);
}

// A field missing from the message leaves its member untouched, so without this reset a marker
// would inherit values from the previous one.
void TOverlayTilesResponse::Item::OnStructureBegin(uint8&) {
  id = 0;
  latitude = -1;
  longitude = -1;
  iconSource = 255;
  iconId = 0xFFFFFFFFu;
  reservedBytes6.clear();
  reserved7 = 0xFFFFFFFFu;
  reserved8 = 0xFFFFFFFFu;
  name.Clear();
  previewUrl.Clear();
  values.clear();
  width = 0;
  height = 0;
  shortValue = 0;
  // The marker's own name is the target: a name already received is replaced by a translation
  // scoring above 0, while an empty one takes the first translation.
  translation.nameTranslation = &name;
  translation.bestScore = 0;
  if (reply) translation.preferredLanguage = reply->preferredLanguage;
}

void TOverlayTilesResponse::Item::OnStructureComplete(uint8&) {
  if (reply && reply->sink) reply->sink->OnItem(*reply, *this);
}

// ---------------------------------------------------------------------------

void TMultipleOverlayTilesResponse::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &tileId);
  d.BindVarInt(2, &initVersion);
  d.BindVarInt(3, &updateTime);
  d.BindVarInt(4, &reserved4);
  d.BindBytes(5, &skipped);
  d.BindStruct(6, &countries);
}

void TMultipleOverlayTilesResponse::CountryItems::OnStructureComplete(uint8&) {
  // Must come before the three bytes are read. A code of another length is left out of the list
  // and decoding goes on.
  if (iso.GetDataLength() != 3) {
    TQ7_ASSERT_TEXT(false, "iso.GetLength() == 3");
    return;
  }
  const uint8* s = reinterpret_cast<const uint8*>(iso.GetString());
  const uint32 packed = uint32(s[0]) | uint32(s[1]) << 8 | uint32(s[2]) << 16;
  if (reply) reply->countryCodes.push_back(PackIso3(packed));
}

// ---------------------------------------------------------------------------

void DecoderOverlayInfo::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &id);
  d.BindBytes(2, &name);
  d.BindVarInt(3, &iconFormat);
  d.BindBytes(4, &iconData);
  d.BindVarInt(5, &byte5);
  d.BindVarInt(7, &flag7);
  d.BindVarInt(8, &byte8);
  d.BindVarInt(9, &byte9);
  d.BindVarInt(10, &word10);
  d.BindBytes(11, &text11);
  d.BindVarInt(12, &optionalByte12);
  d.BindVarInt(13, &number13);
  d.BindVarInt(14, &number14);
  d.BindVarInt(15, &number15);
  d.BindBytes(16, &text16);
  d.BindStruct(17, &translation);
  d.BindVarInt(18, &optionalByte18);
  d.BindVarInt(19, &optionalByte19);
  d.BindVarInt(20, &initVersion);
  d.BindPacked<uint16>(21, &words21);
}

// The sink, the preferred language and the entry count are not reset, as they span the whole list.
void DecoderOverlayInfo::OnStructureBegin(uint8&) {
  id = 0xFFFF;
  name.Clear();
  iconFormat = 0xFF;
  iconData.clear();
  byte5 = 0;
  flag7 = 0;
  byte8 = 0;
  byte9 = 0;
  word10 = 0;
  text11.Clear();
  optionalByte12 = 0xFF;
  number13 = 0;
  number14 = 0;
  number15 = 0;
  text16.Clear();
  translatedName.Clear();
  optionalByte18 = 0xFF;
  optionalByte19 = 0xFF;
  initVersion = 0;
  words21.clear();
  // The target is a separate text, so the name as sent survives, and the first translation is
  // accepted because the target starts out empty.
  translation.nameTranslation = &translatedName;
  translation.bestScore = 0;
  translation.preferredLanguage = preferredLanguage;
}

void DecoderOverlayInfo::OnStructureComplete(uint8&) {
  // One missing dimension replaces both: width 32 with height 0 and flag7 0 becomes 4 by 4. For a
  // flag7 other than 0 or 1 the values stay as received.
  if (number14 == 0 || number15 == 0) {
    if (flag7 == 1) {
      number14 = number15 = 8;
    } else if (flag7 == 0) {
      number14 = number15 = 4;
    } else {
      TQ7_ASSERT_TEXT(false, "false");
    }
  }
  ++entries;
  if (sink) sink->OnEntry(*this);
}

// Reverses PackIso3 for codes made of digits and capitals: 17382 gives 13, 14 and 30, so "DEU"
// with D in the lowest byte. The remainder on the first digit keeps the index inside the table for
// large numbers, as 65535 / 1296 is 50 and becomes 14. If the list cannot grow the result is false
// and out holds the codes before that point.
bool TOverlayInfoRecord::GetCountries(tq7std::vector<uint32>& out) const {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  out.clear();
  for (uint32 i = 0; i < words21.size(); ++i) {
    const uint32 n = words21[i];
    const uint32 code = uint32(uint8(kDigits[(n / 1296) % 36])) | uint32(uint8(kDigits[(n / 36) % 36])) << 8 |
                        uint32(uint8(kDigits[n % 36])) << 16;
    if (!out.push_back(code)) return false;
  }
  return true;
}
