// The overlay service's replies: overlay list entries, init data, tiles and
// per-country tiles.
//
// Input: a mode byte (low two bits: 0 list, 1 init, 2 tiles, 3 per-country;
// bits 2-7 a slice size of 1 to 64 bytes), then the body. The body is decoded
// whole and in slices of that size, calling the decoder again after every
// completed message; both must hand on the same elements, complete as often
// and agree on failure. Every text and icon handed on stays within its cap.
#include <cstring>
#include <string>

#include "Engine/Utils/OverlayReplies.h"
#include "wayline_fuzz.h"

namespace {

// The explicit length keeps zero bytes inside the text. A null pointer is swapped for an empty
// literal, which relies on the length being 0 in that case.
std::string Text(const LengthDelimitedString& s) { return std::string(s.GetString() ? s.GetString() : "", s.GetDataLength()); }

// Turns every callback into a piece of one string, so that comparing two logs compares the
// elements, their values and their order together. Init and tiles replies both report descriptions
// and icons; the id type (uint16 or uint32) picks the overload, and upper or lower case letters
// keep the two apart in the log.
struct Recorder : TOverlayInitResponse::ISink, TOverlayTilesResponse::ISink, DecoderOverlayInfo::ISink {
  std::string log;
  void Note(const LengthDelimitedString& s) {
    // Checked as the text arrives, so it also holds for texts handed on before a reply fails,
    // whose logs are not compared.
    FUZZ_CHECK(s.GetDataLength() <= OverlayReplies::kMaxTextBytes);
    log += Text(s) + "|";
  }
  void OnDescription(const OverlayReplies::TDescription<uint16>& d) override {
    log += "D" + std::to_string(d.id);
    for (uint32 i = 0; i < d.translations.size(); ++i) {
      Note(d.translations[i].language);
      Note(d.translations[i].text);
    }
  }
  void OnIcon(uint16 id, uint8 format, const OverlayReplies::TIconBytes& data) override {
    // An init icon may be empty here, while a tile icon must have at least one byte.
    FUZZ_CHECK(data.size() <= OverlayReplies::kMaxIconBytes);
    log += "I" + std::to_string(id) + "/" + std::to_string(format) + "/" + std::to_string(data.size());
  }
  void OnComplete(TOverlayInitResponse& r) override { log += "C" + std::to_string(r.initVersion); }
  void OnDescription(const OverlayReplies::TDescription<uint32>& d) override {
    // Guards the access to element 0 below: a tile description must arrive with exactly one
    // translation.
    FUZZ_CHECK(d.translations.size() == 1);
    log += "d" + std::to_string(d.id);
    Note(d.translations[0].text);
  }
  void OnIcon(uint32 id, uint8 format, const OverlayReplies::TIconBytes& data) override {
    FUZZ_CHECK(data.size() > 0 && data.size() <= OverlayReplies::kMaxIconBytes);
    log += "i" + std::to_string(id) + "/" + std::to_string(format) + "/" + std::to_string(data.size());
  }
  void OnItem(TOverlayTilesResponse&, TOverlayTilesResponse::Item& m) override {
    log += "m" + std::to_string(m.id) + "," + std::to_string(m.latitude) + "," + std::to_string(m.longitude) + "," +
           std::to_string(m.iconSource) + "," + std::to_string(m.iconId) + "," + std::to_string(m.values.size());
    Note(m.name);
    Note(m.previewUrl);
  }
  void OnComplete(TOverlayTilesResponse& r) override { log += "T" + std::to_string(r.initVersion); }
  void OnEntry(DecoderOverlayInfo& e) override {
    log += "e" + std::to_string(e.id) + "," + std::to_string(e.number14) + "x" + std::to_string(e.number15) + "," +
           std::to_string(e.words21.size()) + "," + std::to_string(e.iconData.size());
    Note(e.name);
    Note(e.translatedName);
    Note(e.text16);
  }
};

struct Outcome {
  std::string log;
  int completions = 0;
  bool error = false;
};

template <typename R>
Outcome Run(const uint8_t* data, size_t size, size_t slice) {
  Recorder rec;
  R reply;
  // The reply types have different members, so if constexpr compiles only the matching branch.
  // TMultipleOverlayTilesResponse matches none and gets no sink; its results are read from its
  // fields after the loop.
  if constexpr (std::is_same_v<R, DecoderOverlayInfo>) {
    reply.sink = &rec;
    reply.preferredLanguage = TLanguageCode("deu");
  } else if constexpr (std::is_same_v<R, TOverlayTilesResponse>) {
    reply.SetSink(&rec);
    reply.preferredLanguage = TLanguageCode("qaa");
  } else if constexpr (std::is_same_v<R, TOverlayInitResponse>) {
    reply.SetSink(&rec);
  }
  // Created once, outside the loop, so that a message cut by a slice border can go on in the next
  // slice.
  StructureDecoder<R> decoder(&reply);
  Outcome out;
  for (size_t from = 0; from < size; from += slice) {
    // The last slice may be shorter: 10 bytes in slices of 4 give 4, 4 and 2.
    const size_t n = size - from < slice ? size - from : slice;
    TDecodeInput in{data + from, data + from + n};
    while (in.pos < in.end && decoder.Decode(in)) ++out.completions;
    if (decoder.HasError()) {
      out.error = true;
      break;
    }
    // Without an error, Decode may return false only once the slice is used up. The next slice
    // starts at a fixed offset, so bytes left here would be skipped.
    FUZZ_CHECK(in.pos == in.end);
  }
  if constexpr (std::is_same_v<R, TMultipleOverlayTilesResponse>) {
    for (uint32 i = 0; i < reply.countryCodes.size(); ++i) rec.log += "c" + std::to_string(reply.countryCodes[i]);
    if (reply.decoded) rec.log += "done";
  }
  out.log = rec.log;
  return out;
}

template <typename R>
void Compare(const uint8_t* data, size_t size, size_t slice) {
  // The step is kept at 1 or more; an empty body makes no Decode call in either run.
  const Outcome whole = Run<R>(data, size, size ? size : 1);
  const Outcome sliced = Run<R>(data, size, slice);
  FUZZ_CHECK(whole.error == sliced.error);
  if (whole.error) return;  // the fault may lie in what the slices never reached
  FUZZ_CHECK(whole.completions == sliced.completions);
  FUZZ_CHECK(whole.log == sliced.log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  const uint8 mode = data[0];
  // Mode 14 gives 14 & 3 = 2, tiles, and 1 + (14 >> 2) = 4 bytes a slice. The added 1 keeps the
  // loop in Run advancing.
  const size_t slice = 1 + (mode >> 2);
  ++data;
  --size;
  switch (mode & 3) {
    case 0: Compare<DecoderOverlayInfo>(data, size, slice); break;
    case 1: Compare<TOverlayInitResponse>(data, size, slice); break;
    case 2: Compare<TOverlayTilesResponse>(data, size, slice); break;
    default: Compare<TMultipleOverlayTilesResponse>(data, size, slice); break;
  }
  return 0;
}
