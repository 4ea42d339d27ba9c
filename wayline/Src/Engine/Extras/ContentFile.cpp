/*
 * Decodes the metadata of a content file and classifies short texts and periods. ReadContentFile
 * reads the header first and, when a header flag allows it, goes on to ReadContentInfo, which
 * finds the info block through the trailer and feeds it to a decoder block by block. The decoder
 * fills scratch records in InfoData, whose end callbacks copy each finished part into the caller's
 * TContentInfo. Countries and language are the exception: they are written only when the whole
 * record ends.
 */
#include "Engine/Extras/ContentFile.h"

#include <cstdio>
#include <cstring>

#include "Platform/Internet/StructureDecoder.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/stl_bind.h"

namespace {

tq7PAString Text(const LengthDelimitedString& s) { return tq7PAString(s.GetString(), s.GetDataLength()); }

// The info block's root record and its nested records, filling a
// TContentInfo as its parts complete.
struct InfoData {
  struct Country {
    LengthDelimitedString code;
  };
  struct LocalizatedString {
    LengthDelimitedString language;
    LengthDelimitedString text;
  };
  struct Image {
    uint8 format = 0;
    LengthDelimitedString bytes;
  };
  struct Property {
    LengthDelimitedString key;
    uint8 kind = 0;
    LengthDelimitedString text;
    uint64 value = 0;
  };

  // Each binder clears its scratch record before binding the fields, because InfoData reuses one
  // record for all repetitions of a kind. Without the clearing, a property that has no text would
  // show the text of the one before.
  static void BindCountry(AbstractStructureDecoder* d, Country& c) {
    c.code.Clear();
    d->BindBytes(1, &c.code);
  }
  static void BindText(AbstractStructureDecoder* d, LocalizatedString& t) {
    t.language.Clear();
    t.text.Clear();
    d->BindBytes(1, &t.language);
    d->BindBytes(2, &t.text);
  }
  static void BindImage(AbstractStructureDecoder* d, Image& i) {
    i.format = 0;
    i.bytes.Clear();
    d->BindVarInt(1, &i.format);
    d->BindBytes(2, &i.bytes);
  }
  static void BindProperty(AbstractStructureDecoder* d, Property& p) {
    p.key.Clear();
    p.kind = 0;
    p.text.Clear();
    p.value = 0;
    d->BindBytes(1, &p.key);
    d->BindVarInt(2, &p.kind);
    d->BindBytes(3, &p.text);
    d->BindVarInt(4, &p.value);
  }

  InfoData(TContentInfo& out, const TLanguageCode& current) : info(out), language(current) {}
  TContentInfo& info;
  TLanguageCode language;
  Country country;
  LengthDelimitedString code;
  LocalizatedString name, description;
  Image image;
  Property property;
  // Best match scores so far. Since they start at 0, a text whose language scores 0 or less is not
  // taken.
  int32 nameScore = 0, descriptionScore = 0;
  tq7std::vector<tq7PAString> countries;

  void BindFields(AbstractStructureDecoder& d) {
    d.BindStructDelegate(1, &country, tq7std::function<void, AbstractStructureDecoder*, Country&>(&BindCountry),
                         tq7std::function<void>(this, &InfoData::CountryEnd));
    d.BindBytes(2, &code);
    d.BindStructDelegate(3, &name, tq7std::function<void, AbstractStructureDecoder*, LocalizatedString&>(&BindText),
                         tq7std::function<void>(this, &InfoData::NameEnd));
    d.BindStructDelegate(4, &description, tq7std::function<void, AbstractStructureDecoder*, LocalizatedString&>(&BindText),
                         tq7std::function<void>(this, &InfoData::DescriptionEnd));
    d.BindStructDelegate(5, &image, tq7std::function<void, AbstractStructureDecoder*, Image&>(&BindImage),
                         tq7std::function<void>(this, &InfoData::ImageEnd));
    d.BindStructDelegate(6, &property,
                         tq7std::function<void, AbstractStructureDecoder*, Property&>(&BindProperty),
                         tq7std::function<void>(this, &InfoData::PropertyEnd));
  }
  // Runs when the root record ends. A language code that does not parse leaves info.language as it
  // was. The complete flag set here ends the loop in ReadContentInfo and is also its result.
  void OnDecodeEnd(uint8&) {
    tq7PAString text = Text(code);
    if (TLanguageCode::Parse(text.GetString(), nullptr)) info.language = text;
    info.countries = countries;
    info.complete = true;
  }
  void CountryEnd() { countries.push_back(Text(country.code)); }
  // A text replaces the one held when its language matches the current one
  // better; equal scores keep the earlier text.
  void Take(const LocalizatedString& t, int32& best, tq7PWString& target) {
    TLanguageCode code;
    tq7PAString lang = Text(t.language);
    if (!TLanguageCode::Parse(lang.GetString(), &code)) return;
    int32 score = TLanguageCode::GetMatchScore(language, code);
    // With scores 1, 3 and 3 in turn, the first text is taken, the second replaces it and the
    // third is left.
    if (score <= best) return;
    best = score;
    target.AssignUTF8N(t.text.GetString(), t.text.GetDataLength());
  }
  void NameEnd() { Take(name, nameScore, info.name); }
  void DescriptionEnd() { Take(description, descriptionScore, info.description); }
  void ImageEnd() {
    // The format is unsigned, so one test covers 0 to 4. An image of another format also wipes one
    // taken earlier, which keeps format, bytes and length in step.
    if (image.format <= 4) {
      info.imageFormat = image.format;
      info.image.AssignN(image.bytes.GetString(), image.bytes.GetDataLength());
      info.imageLength = image.bytes.GetDataLength();
    } else {
      info.imageFormat = TContentInfo::kNoImage;
      info.image.Empty();
      info.imageLength = 0;
    }
  }
  void PropertyEnd() {
    TContentInfo::Property p;
    p.key = Text(property.key);
    p.kind = property.kind;
    p.text = Text(property.text);
    p.value = property.value;
    info.properties.push_back(p);
  }
};

}  // namespace

// Expects a fresh info: complete is set but not cleared here, and properties are appended to those
// already held.
bool ReadContentInfo(tq7PStream& stream, const TLanguageCode& current, TContentInfo& info) {
  const uint64 size = stream.GetSize();
  // Room for the header and the trailer; this also keeps size - 12 from wrapping round.
  if (size < 64 + 12) return false;
  uint8 trailer[12];
  if (!stream.Seek(int64(size - 12), 0) || stream.Read(trailer, 12) != 12) return false;
  if (std::memcmp(trailer + 8, "INFO", 4) != 0) return false;
  int64 offset;
  std::memcpy(&offset, trailer, 8);
  // Only an offset between the header and the trailer is the info block's.
  if (offset < 64 || uint64(offset) > size - 12) return false;
  if (!stream.Seek(offset, 0)) return false;
  InfoData record(info, current);
  StructureDecoder<InfoData> decoder(&record);
  // In a file of 1000 bytes the trailer starts at 988, so an info block at 700 leaves 288 bytes to
  // decode. An offset of 988 leaves none, and the loop does not run.
  uint64 left = size - 12 - uint64(offset);
  uint8 block[4096];
  while (left > 0 && !decoder.HasError()) {
    uint32 n = left < sizeof block ? uint32(left) : uint32(sizeof block);
    if (stream.Read(block, n) != n) break;
    left -= n;
    TDecodeInput in{block, block + n};
    while (in.pos < in.end && !decoder.HasError())
      if (decoder.Decode(in)) break;
    if (info.complete) break;
  }
  return info.complete;
}

int32 ReadContentFile(const wchar* path, const TLanguageCode& current, Products::TContentHeader& header,
                      TContentInfo& info) {
  tq7PBinFile file;
  if (!path || !file.Open(path, 2, 0, 0)) return -11;
  if (!ReadContentHeader(file, header) || header.contentType == 0) return -1;
  // The result is not passed on: a file without a readable info block still gives 0, and
  // info.complete tells the two apart.
  if (header.flags & Products::TContentHeader::kFlagSizeMatches) ReadContentInfo(file, current, info);
  return 0;
}

// The order of the tests matters: "5" also reads back as a 64-bit integer, so the 32-bit test
// comes first. "007" reads back as "7" and "1.5" as "1.500000", so both are text, while "1.500000"
// is a double. An empty text equals no printed number and ends as text. The trimming stays in text
// whatever the result.
int32 TypeValueFromText(tq7PWString& text) {
  text.TrimRight();
  text.TrimLeft();
  tq7PWString lower(text);
  lower.MakeLower();
  for (const char16_t* t : {u"t", u"true", u"y", u"yes"}) {
    if (TQ7StrCmp(lower.GetString(), t) == 0) {
      text = u"1";
      return kValueBool;
    }
  }
  for (const char16_t* f : {u"f", u"false", u"n", u"no"}) {
    if (TQ7StrCmp(lower.GetString(), f) == 0) {
      text = u"0";
      return kValueBool;
    }
  }
  tq7PAString narrow(text);
  // Holds 63 characters and the terminator. snprintf cuts longer output, so a text of more than 63
  // characters never matches and ends as text.
  char formatted[64];
  std::snprintf(formatted, sizeof formatted, "%d", narrow.ToInt());
  if (std::strcmp(formatted, narrow.GetString()) == 0) return kValueInt32;
  std::snprintf(formatted, sizeof formatted, "%lld", static_cast<long long>(narrow.ToInt64()));
  if (std::strcmp(formatted, narrow.GetString()) == 0) return kValueInt64;
  std::snprintf(formatted, sizeof formatted, "%f", narrow.ToDouble());
  if (std::strcmp(formatted, narrow.GetString()) == 0) return kValueDouble;
  return kValueText;
}

void ValidityOfPeriod(uint32 seconds, int32& count, int32& unit) {
  // Tested first, because 0 is also a multiple of a year and would get unit 3.
  if (seconds == 0) {
    count = 0;
    unit = 0;
  } else if (seconds % 31536000u == 0) {
    count = int32(seconds / 31536000u);
    unit = 3;
  } else {
    // 63,072,000 s gave 2 years above; 2,592,000 s gives 30 days here. A begun day is dropped:
    // 90,000 s counts as 1 day and 3,600 s as 0.
    count = int32(seconds / 86400u);
    unit = 1;
  }
}
