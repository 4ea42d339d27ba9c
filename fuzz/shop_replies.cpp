// Shop replies (and catalogue files, the same bytes): item records fed to
// the reply decoder in slices (the first byte gives the slice length), each
// completed record filling a content item. The
// sliced run must complete the same records, with the same keys and text
// lengths, as the whole input fed at once. The rest of the input is also
// read as the key/value text of links with both separator pairs, and as a
// login reply, sliced the same way, as a content file (header, trailer and
// info block read from memory) and as a property text to type. The sliced
// records also reach the shop's browser as a transfer's body: every record
// fills the registry's item of its key and joins the listing; read again as
// a catalogue file they fill items without listing them.
#include <string>
#include <vector>

#include "Engine/Extras/ContentFile.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Engine/Extras/LoginService.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

namespace {

struct Summary {
  std::vector<uint64> keys;
  std::vector<uint32> lengths;
  void Take(ItemStruct& r) {
    keys.push_back(r.GetKey());
    lengths.push_back(r.name.GetDataLength() + r.fileName.GetDataLength() + r.image.GetDataLength() +
                      r.countries.size() + r.parameters.size() + r.numbers.size());
    r.GetImageFormat();
    // The item a record fills (its file name and language built).
    CContentStoreItem item;
    item.FillFromRecord(r);
    FUZZ_CHECK(item.GetDownloadFileName().GetLength() == item.GetCatalogueFileName().GetLength());
  }
};

void Run(const uint8_t* data, size_t size, uint32 slice, Summary& out) {
  ItemReplyDecoder decoder;
  decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(&out, &Summary::Take);
  decoder.Reset();
  int32 total = 0;
  for (size_t at = 0; at < size; at += slice) {
    const size_t n = size - at < slice ? size - at : slice;
    total += decoder.Feed(data + at, uint32(n));
    if (decoder.HasError()) break;
  }
  FUZZ_CHECK(uint32(total) == out.keys.size());
}

// A browser nobody signed in to: it only reads what it is fed.
struct NoShop : CContentStoreBrowser::IOwner {
  tq7PAString GetSessionString() override { return tq7PAString(); }
  tq7PAString GetShopAddress() override { return tq7PAString(); }
  tq7PAString GetLanguageCodeText() override { return tq7PAString(); }
  int32 GetDataSavePolicy() override { return 0; }
  void OnItemVanished(CContentStoreItem*) override {}
  bool IsSignedIn() override { return false; }
  void OnItemInstalled(CContentStoreItem*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size == 0) return 0;
  const uint32 slice = data[0] ? data[0] : 1;
  Summary whole, sliced;
  Run(data + 1, size - 1, uint32(size), whole);
  Run(data + 1, size - 1, slice, sliced);
  FUZZ_CHECK(whole.keys == sliced.keys);
  FUZZ_CHECK(whole.lengths == sliced.lengths);

  {
    NoShop owner;
    CContentStoreBrowser browser(&owner);
    tq7PAString head;
    head.Format("HTTP/1.1 200 OK\r\nContent-Length: %u\r\n\r\n", unsigned(size - 1));
    browser.HeaderRecieved(HttpEngineHeader(head));
    for (size_t at = 1; at < size; at += slice) {
      const size_t n = size - at < slice ? size - at : slice;
      FUZZ_CHECK(browser.DataReceived(data + at, uint32(n)) == 0);
    }
    browser.HttRequestCompleted(0);
    // Records of key 0 are no items; the others are listed in order.
    FUZZ_CHECK(size_t(browser.GetItemCount()) <= whole.keys.size());
    for (int32 i = 0; i < browser.GetItemCount(); ++i) FUZZ_CHECK(browser.GetItem(i) != nullptr);
    // The same bytes as a catalogue file read at start: the records before
    // any damage, none listed.
    tq7PBinMem file(const_cast<uint8_t*>(data + 1), uint32(size - 1));
    FUZZ_CHECK(browser.LoadCatalogue(file) == int32(whole.keys.size()));
  }

  {
    login::CLoginService::ResponseStruct reply;
    StructureDecoder<login::CLoginService::ResponseStruct> decoder(&reply);
    for (size_t at = 1; at < size && !decoder.HasError(); at += slice) {
      const size_t n = size - at < slice ? size - at : slice;
      TDecodeInput in{data + at, data + at + n};
      while (in.pos < in.end && !decoder.HasError())
        if (decoder.Decode(in)) FUZZ_CHECK(reply.complete);
    }
  }

  {
    tq7PBinMem file(const_cast<uint8_t*>(data + 1), uint32(size - 1));
    Products::TContentHeader header;
    ReadContentHeader(file, header);
    TContentInfo info;
    ReadContentInfo(file, TLanguageCode("fra"), info);
    FUZZ_CHECK(info.imageLength == 0 || info.imageFormat >= 0);
  }

  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  TPropertyMap links, notes;
  ParsePropertyString(links, text.c_str(), '&', '=');
  ParsePropertyString(notes, text.c_str(), ' ', '=');
  tq7PWString typed(text.c_str());
  TypeValueFromText(typed);
  return 0;
}
