/*
 * Item records arrive as a byte stream in blocks of any size and are decoded into one record that
 * is reused for each of them. Feed drives the decoder, whose hooks clear the record at its start
 * and call onComplete at its end, so a callback must copy whatever it wants to keep. Repeated
 * embedded fields pass through a working record, and an end hook copies that into a list or map.
 * Apart from this, the code parses key/value text and builds request bodies, where one failed
 * field makes Finish return null.
 */
#include "Engine/Extras/ContentStoreReplies.h"

#include <cctype>
#include <cstring>

namespace {

tq7PAString Text(const LengthDelimitedString& s) { return tq7PAString(s.GetString(), s.GetDataLength()); }

void BindPrice(AbstractStructureDecoder* d, ItemStruct::PriceStruct& p) {
  // Each occurrence starts from a clear record.
  p.Clear();
  // The numbers are the field numbers of the stored format, so changing one makes existing
  // catalogue files unreadable for that field.
  d->BindVarInt(1, &p.period);
  d->BindFixed(2, &p.amount);
  d->BindBytes(3, &p.text);
  d->BindFixed(4, &p.secondAmount);
  d->BindBytes(5, &p.secondText);
}

void BindCountry(AbstractStructureDecoder* d, ItemStruct::CountryStruct& c) {
  // Without this, a country sent without a code would repeat the previous one.
  c.code.Clear();
  d->BindBytes(1, &c.code);
}

void BindParam(AbstractStructureDecoder* d, ItemStruct::ParamStruct& p) {
  // A parameter sent with only a key must not pick up the previous one's value.
  p.key.Clear();
  p.value.Clear();
  d->BindBytes(1, &p.key);
  d->BindBytes(2, &p.value);
}

typedef tq7std::function<void, AbstractStructureDecoder*, ItemStruct::PriceStruct&> PriceBinder;
typedef tq7std::function<void, AbstractStructureDecoder*, ItemStruct::CountryStruct&> CountryBinder;
typedef tq7std::function<void, AbstractStructureDecoder*, ItemStruct::ParamStruct&> ParamBinder;

}  // namespace

void ItemStruct::PriceStruct::Clear() {
  period = 0;
  amount = 0;
  text.Clear();
  secondAmount = 0;
  secondText.Clear();
}

ItemStruct::ItemStruct() { Clear(); }

// Leaves the prices' own fields, the working records and onComplete alone. The binders and
// OnDecodeEnd clear the first two, and the callback has to survive from record to record.
void ItemStruct::Clear() {
  // Not 0, which means a folder: a record without a type field must not pass for one.
  type = kNoType;
  id = 0;
  name.Clear();
  description.Clear();
  versionMajor = 0;
  versionMinor = 0;
  fileName.Clear();
  size = 0;
  hasPrice[0] = hasPrice[1] = false;
  countries.clear();
  language.Clear();
  imageFormat.Clear();
  image.Clear();
  parameters.clear();
  numbers.clear();
  sortNumber = 0;
  catalogueId.Clear();
  parentNumber = 0;
}

ItemStruct::EImageFormat ItemStruct::GetImageFormat() const {
  static const char* const kNames[] = {"bmp", "png", "gif", "jpg", "cvg"};
  if (imageFormat.GetDataLength() != 3) return kImageNone;
  char lower[4] = {};
  for (int i = 0; i < 3; ++i) lower[i] = char(std::tolower(static_cast<unsigned char>(imageFormat.GetString()[i])));
  // The order of the names must match the enum: "PNG" becomes "png", found at index 1, and
  // kImageBmp + 1 is kImagePng.
  for (int i = 0; i < 5; ++i)
    if (std::memcmp(lower, kNames[i], 3) == 0) return EImageFormat(kImageBmp + i);
  return kImageNone;
}

void ItemStruct::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &type);
  d.BindVarInt(2, &id);
  d.BindBytes(3, &name);
  d.BindBytes(4, &description);
  d.BindVarInt(5, &versionMajor);
  d.BindVarInt(6, &versionMinor);
  d.BindBytes(8, &fileName);
  d.BindVarInt(9, &size);
  // The end hook sets hasPrice, which tells a price of 0 from one that was not sent.
  d.BindStructDelegate(10, &prices[0], PriceBinder(&BindPrice), tq7std::function<void>(this, &ItemStruct::FirstPriceEnd));
  d.BindStructDelegate(11, &prices[1], PriceBinder(&BindPrice),
                       tq7std::function<void>(this, &ItemStruct::SecondPriceEnd));
  d.BindStructDelegate(12, &country, CountryBinder(&BindCountry), tq7std::function<void>(this, &ItemStruct::CountryEnd));
  d.BindBytes(13, &language);
  d.BindBytes(14, &imageFormat);
  d.BindBytes(15, &image);
  d.BindStructDelegate(16, &param, ParamBinder(&BindParam), tq7std::function<void>(this, &ItemStruct::ParamEnd));
  d.BindPacked<uint32>(17, &numbers);
  d.BindVarInt(18, &sortNumber);
  d.BindBytes(19, &catalogueId);
  d.BindVarInt(20, &parentNumber);
}

void ItemStruct::CountryEnd() { countries.push_back(Text(country.code)); }

void ItemStruct::ParamEnd() {
  tq7PAString key = Text(param.key);
  tq7PAString value = Text(param.value);
  if (tq7PAString* held = parameters.lookup(key))
    *held = value;
  else
    parameters.insert(key, value);
}

void ItemStruct::OnDecodeBegin(uint8&) { Clear(); }

void ItemStruct::OnDecodeEnd(uint8&) {
  // Runs first, while the prices are still filled. Fields not cleared below stay readable through
  // GetRecord until the next record begins.
  onComplete(*this);
  prices[0].Clear();
  prices[1].Clear();
  country.code.Clear();
  param.key.Clear();
  param.value.Clear();
}

ItemReplyDecoder::ItemReplyDecoder() : m_decoder(&m_record) {}

void ItemReplyDecoder::Reset() { m_decoder.Reset(); }

int32 ItemReplyDecoder::Feed(const void* data, uint32 size) {
  if (m_decoder.HasError()) return 0;
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  int32 records = 0;
  while (in.pos < in.end) {
    // True means a record ended, perhaps in mid-block, so decoding goes on at in.pos. False
    // without an error means the record is unfinished, and the next block continues it.
    if (m_decoder.Decode(in)) {
      ++records;
      continue;
    }
    if (m_decoder.HasError()) break;
  }
  return records;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// [from, to) of text trimmed; lower-cased when asked.
tq7PAString Piece(const char* from, const char* to, bool lower) {
  while (from < to && IsSpace(*from)) ++from;
  while (to > from && IsSpace(to[-1])) --to;
  tq7PAString out(from, uint32(to - from));
  if (lower) out.MakeLower();
  return out;
}

}  // namespace

void ParsePropertyString(TPropertyMap& map, const char* text, char pairSeparator, char keySeparator) {
  if (!text) return;
  const char* end = text + std::strlen(text);
  const char* firstKey = std::strchr(text, keySeparator);
  // Asked for 0, strchr finds the terminator, so a zero separator needs its own test.
  if (!firstKey || keySeparator == 0) return;
  const char* pos = text;
  const char* firstPair = pairSeparator ? std::strchr(text, pairSeparator) : nullptr;
  // Drops a leading word that has no value: with '&' and '=', "open&id=7" starts at "id=7".
  if (firstPair && firstPair < firstKey) pos = firstPair + 1;
  while (pos < end) {
    const char* sep = static_cast<const char*>(std::memchr(pos, keySeparator, size_t(end - pos)));
    if (!sep) break;
    tq7PAString key = Piece(pos, sep, true);
    const char* v = sep + 1;
    while (v < end && IsSpace(*v)) ++v;
    tq7PAString value;
    const char* next;
    if (v < end && *v == '"') {
      // With ';' between pairs, a="x;Y";b=2 gives x;Y whole and in its own case, then goes on at
      // b=2. An unclosed quote runs to the end of the text.
      const char* close = static_cast<const char*>(std::memchr(v + 1, '"', size_t(end - v - 1)));
      const char* valueEnd = close ? close : end;
      value = Piece(v + 1, valueEnd, false);
      const char* after = close ? close + 1 : end;
      const char* pair = static_cast<const char*>(std::memchr(after, pairSeparator, size_t(end - after)));
      next = pair ? pair + 1 : end;
    } else {
      // The range stops before the terminator, so a pair separator of 0 is never found and the
      // value takes the rest.
      const char* pair = static_cast<const char*>(std::memchr(v, pairSeparator, size_t(end - v)));
      value = Piece(v, pair ? pair : end, true);
      next = pair ? pair + 1 : end;
    }
    if (tq7PAString* held = map.lookup(key))
      *held = value;
    else
      map.insert(key, value);
    pos = next;
  }
}

bool ShopPutText(StructureEncoder& e, uint16 field, const char* text) {
  // Counts as success, so an optional field left out does not fail the request.
  if (!text || !*text) return true;
  TEncodeCursor* c = e.GetCursor();
  // The tag is the field number shifted by three bits plus wire type 2 (length-delimited): field 3
  // gives 26.
  return c && EncodeBytes(*c, uint32(field) << 3 | 2, text, uint32(std::strlen(text))) == 1;
}

bool ShopPutUInt(StructureEncoder& e, uint16 field, uint32 value) {
  TEncodeCursor* c = e.GetCursor();
  return c && c->PutVarint(uint32(field) << 3) && EncodeValue(*c, 6, value, 0) == 1;
}

// The encoder is given a raw pointer to the stream, so m_body must stay declared before m_encoder.
ShopRequest::ShopRequest(uint32 initialSize)
    : m_body(std::make_shared<tq7PBinMemOutputStream>(initialSize, initialSize)), m_encoder(m_body.get()) {
  m_ok = m_encoder.Begin() == 1;
}

std::shared_ptr<tq7PBinMemOutputStream> ShopRequest::Finish() {
  if (m_encoder.Close() != 1 || !m_ok) return nullptr;
  return m_body;
}
