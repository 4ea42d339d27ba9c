// The landmark exchange beside libxml2 on the same 5,000-landmark document:
// importing it (ImportFromString into a list) against libxml2's reader
// (xmlReaderForMemory) walking the same bytes and copying each text node;
// writing it (ExportToString) against libxml2's xmlTextWriter writing the
// same tree to memory. Compare each pair as a ratio. Ours builds an element
// tree per document both ways (the exchange's design): on import from the
// tags read, on export from each landmark, which is written to the string's
// memory stream in pieces of 32 KB.
//
// The import does more than the reader beside it: it measures the document
// (the string's length is counted unit by unit; the reader is handed the
// length), builds an element per tag, converts the texts into numbers, times
// and fields of 5,000 landmark records in a list, and frees the tree and the
// list. The exchange's reader alone, copying each text as the libxml2 reader
// does, is the pair of the same work (BM_ReaderCopiesTexts).
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/LMX/LmxParser.h"
#include "Engine/JSR293/Landmarks/LmxConverter.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Time.h"

namespace {

constexpr int kLandmarks = 5000;

tq7ApiImpl::CLandmarkListImpl& Landmarks() {
  static tq7ApiImpl::CLandmarkListImpl* list = [] {
    CStaticData::Create(nullptr);
    auto* l = new tq7ApiImpl::CLandmarkListImpl();
    for (int i = 0; i < kLandmarks; ++i) {
      CJSRLandmark m;
      tq7PWString name;
      name.Format(u"Place %d of Andorra", i);
      m.SetName(name.GetString());
      m.SetDescription(u"a place to see");
      m.SetPosition(42.43 + (i % 100) * 0.002, 1.41 + (i / 100) * 0.007);
      m.Time().Set(2020, 1 + i % 12, 1 + i % 28, 10, 20, 30, 0);
      m.Address().Field(9).Set(u"Andorra la Vella");
      m.Address().Field(5).Set(u"Avinguda Meritxell");
      m.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"tel"), tq7ApiImpl::TStringImpl(u"+376 800 000"), 0);
      l->Append(m);
    }
    return l;
  }();
  return *list;
}

const tq7ApiImpl::TStringImpl& Document() {
  static tq7ApiImpl::TStringImpl* doc = [] {
    auto* d = new tq7ApiImpl::TStringImpl();
    CLmxConverter().ExportToString(*d, Landmarks());
    return d;
  }();
  return *doc;
}

void BM_ImportFromString(benchmark::State& state) {
  CLmxConverter converter;
  const tq7ApiImpl::TStringImpl& doc = Document();
  size_t n = 0;
  for (auto _ : state) {
    tq7Api::ILandmarkList* list = nullptr;
    if (converter.ImportFromString(list, doc) == 0) {
      n += list->GetCount();
      list->Release();
    }
  }
  if (n != size_t(kLandmarks) * state.iterations()) state.SkipWithError("not every landmark imported");
}

// Each text the exchange's reader reports, copied.
class TTextCopies : public ILmxParserObserver {
 public:
  std::vector<std::u16string> copies;
  bool OnStartElement(const tq7PWString&) override { return true; }
  bool OnText(const tq7PWString& text) override {
    copies.emplace_back(text.GetString());
    return true;
  }
  bool OnEndElement(const tq7PWString&) override { return true; }
};

void BM_ReaderCopiesTexts(benchmark::State& state) {
  const tq7ApiImpl::TStringImpl& doc = Document();
  wchar* units = const_cast<wchar*>(doc.GetBuffer());
  const uint32 size = uint32(doc.GetLength()) * 2;
  size_t texts = 0;
  for (auto _ : state) {
    tq7PBinMem memory(units, size);
    TTextCopies observer;
    CLmxParser parser;
    parser.Set(&memory, &observer);
    if (!parser.Parse()) state.SkipWithError("the document was not read");
    texts += observer.copies.size();
  }
  // the texts of one document, as many as the libxml2 reader's
  state.counters["texts"] = double(texts) / double(state.iterations());
}

void BM_Libxml2ReaderCopiesTexts(benchmark::State& state) {
  const tq7ApiImpl::TStringImpl& doc = Document();
  const char* bytes = reinterpret_cast<const char*>(doc.GetBuffer());
  const int size = doc.GetLength() * 2;
  size_t texts = 0;
  for (auto _ : state) {
    xmlTextReaderPtr r = xmlReaderForMemory(bytes, size, nullptr, "UTF-16", 0);
    std::vector<std::string> copies;
    while (xmlTextReaderRead(r) == 1) {
      if (xmlTextReaderNodeType(r) != XML_READER_TYPE_TEXT) continue;
      copies.emplace_back(reinterpret_cast<const char*>(xmlTextReaderConstValue(r)));
    }
    texts += copies.size();
    xmlFreeTextReader(r);
  }
  state.counters["texts"] = double(texts) / double(state.iterations());
}

void BM_ExportToString(benchmark::State& state) {
  CLmxConverter converter;
  for (auto _ : state) {
    tq7ApiImpl::TStringImpl out;
    converter.ExportToString(out, Landmarks());
    // The document is kept by its buffer: the string's length is counted
    // unit by unit, where the peer's buffer holds its length.
    benchmark::DoNotOptimize(out.GetBuffer()[0]);
  }
}

void BM_Libxml2WriterWritesTheTree(benchmark::State& state) {
  tq7ApiImpl::CLandmarkListImpl& list = Landmarks();
  size_t bytes = 0;
  auto text = [](const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()); };
  for (auto _ : state) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartDocument(w, "1.0", "UTF-16", nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "lm:lmx");
    xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:lm", BAD_CAST kLmxNamespace);
    xmlTextWriterStartElement(w, BAD_CAST "lm:landmarkCollection");
    for (uint32 i = 0; i < list.GetCount(); ++i) {
      const CJSRLandmark& l = *list.At(i);
      tq7PWString lat, lon, time;
      lat.Format(u"%.7f", l.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
      lon.Format(u"%.7f", l.GetQualifiedCoordinates().GetCoordinates().GetLongitude());
      tq7PTime(l.GetTimeValue()).ToIsoText(time);
      xmlTextWriterStartElement(w, BAD_CAST "lm:landmark");
      xmlTextWriterWriteElement(w, BAD_CAST "lm:name", BAD_CAST text(l.GetName()).GetString());
      xmlTextWriterWriteElement(w, BAD_CAST "lm:description", BAD_CAST text(l.GetDescription()).GetString());
      xmlTextWriterStartElement(w, BAD_CAST "lm:coordinates");
      xmlTextWriterWriteElement(w, BAD_CAST "lm:latitude", BAD_CAST tq7PAString(lat).GetString());
      xmlTextWriterWriteElement(w, BAD_CAST "lm:longitude", BAD_CAST tq7PAString(lon).GetString());
      xmlTextWriterWriteElement(w, BAD_CAST "lm:altitude", BAD_CAST "0");
      xmlTextWriterWriteElement(w, BAD_CAST "lm:timeStamp", BAD_CAST tq7PAString(time).GetString());
      xmlTextWriterEndElement(w);
      xmlTextWriterWriteElement(w, BAD_CAST "lm:coverageRadius", BAD_CAST "0");
      xmlTextWriterStartElement(w, BAD_CAST "lm:addressInfo");
      xmlTextWriterWriteElement(w, BAD_CAST "lm:city", BAD_CAST text(l.GetAddressInfo().GetField(9)).GetString());
      xmlTextWriterWriteElement(w, BAD_CAST "lm:street", BAD_CAST text(l.GetAddressInfo().GetField(5)).GetString());
      xmlTextWriterWriteElement(w, BAD_CAST "lm:phoneNumber",
                                BAD_CAST text(l.GetContactInfo().GetValue(0)).GetString());
      xmlTextWriterEndElement(w);
      xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    bytes += size_t(xmlBufferLength(buffer));
    xmlBufferFree(buffer);
  }
  benchmark::DoNotOptimize(bytes);
}

BENCHMARK(BM_ImportFromString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderCopiesTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2ReaderCopiesTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2WriterWritesTheTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
