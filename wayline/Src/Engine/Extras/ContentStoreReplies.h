// The item record of the content shop's replies (one catalogue folder or one
// downloadable item per top-level message), its resumable decoder, and the
// key/value text of command links and update notes. Catalogue files keep the
// reply bytes unchanged, so this is also their format.
#pragma once
#include <memory>

#include "Platform/DString.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"
#include "Platform/stl_bind.h"

typedef tq7std::map<tq7PAString, tq7PAString, tq7PAStringLess> TPropertyMap;

struct ItemStruct : public tq7Alloc {
  enum : uint32 { kFolderType = 0, kNoType = 0xFFFFFFFFu };
  enum EImageFormat { kImageNone = 0, kImageBmp, kImagePng, kImageGif, kImageJpg, kImageCvg };

  struct PriceStruct {
    uint32 period = 0;
    double amount = 0;
    LengthDelimitedString text;
    double secondAmount = 0;
    LengthDelimitedString secondText;
    void Clear();
  };
  struct CountryStruct {
    LengthDelimitedString code;
  };
  struct ParamStruct {
    LengthDelimitedString key;
    LengthDelimitedString value;
  };

  ItemStruct();
  ItemStruct(const ItemStruct&) = delete;
  ItemStruct& operator=(const ItemStruct&) = delete;

  uint32 type;
  uint32 id;
  LengthDelimitedString name;
  LengthDelimitedString description;
  uint16 versionMajor;
  uint16 versionMinor;
  LengthDelimitedString fileName;
  uint64 size;
  PriceStruct prices[2];
  bool hasPrice[2];
  tq7std::vector<tq7PAString> countries;
  LengthDelimitedString language;
  LengthDelimitedString imageFormat;
  LengthDelimitedString image;
  TPropertyMap parameters;
  LengthDelimitedVector<uint32> numbers;
  uint32 sortNumber;
  LengthDelimitedString catalogueId;
  uint32 parentNumber;

  // The working records of the repeated embedded fields.
  CountryStruct country;
  ParamStruct param;

  // Runs when a record completes, before the prices and the working records
  // are cleared.
  tq7std::function<void, ItemStruct&> onComplete;

  uint64 GetKey() const { return MakeKey(type, id); }
  static uint64 MakeKey(uint32 type, uint32 id) { return (uint64(type) << 32) | id; }
  bool IsFolder() const { return type == kFolderType; }
  // The image format field compared without case.
  EImageFormat GetImageFormat() const;
  // The reset values: no type, all numbers 0, every text and list empty.
  void Clear();

  // The decoder's hooks.
  void BindFields(AbstractStructureDecoder& d);
  void OnDecodeBegin(uint8& state);
  void OnDecodeEnd(uint8& state);

 private:
  void FirstPriceEnd() { hasPrice[0] = true; }
  void SecondPriceEnd() { hasPrice[1] = true; }
  void CountryEnd();
  void ParamEnd();
};

// A reply (or catalogue file) of item records, fed block by block.
class ItemReplyDecoder : public tq7Alloc {
 public:
  ItemReplyDecoder();
  // For the start of a transfer: the decoder (not the record) starts over.
  void Reset();
  // Decodes the whole block; the number of records completed in it. Once
  // the stream is malformed HasError is set and nothing more is decoded
  // until Reset (the records completed before the fault stay counted).
  int32 Feed(const void* data, uint32 size);
  bool HasError() const { return m_decoder.HasError(); }
  ItemStruct& GetRecord() { return m_record; }

 private:
  ItemStruct m_record;
  StructureDecoder<ItemStruct> m_decoder;
};

// Fills map from "key=value" pairs of text (pairSeparator between pairs,
// keySeparator between key and value): keys trimmed and lower-cased, plain
// values trimmed and lower-cased, quoted values trimmed only and free to hold
// the pair separator; a later key replaces an earlier one.
void ParsePropertyString(TPropertyMap& map, const char* text, char pairSeparator, char keySeparator);

// A text field of a shop request in UTF-8; nothing when the text is empty.
bool ShopPutText(StructureEncoder& e, uint16 field, const char* text);
// An unsigned 32-bit varint field of a shop request.
bool ShopPutUInt(StructureEncoder& e, uint16 field, uint32 value);

// A shop request body: one top-level message written into a memory stream
// of initialSize bytes that grows (by as much again) only when the request
// is larger.
class ShopRequest {
 public:
  enum { kInitialSize = 1024 };
  explicit ShopRequest(uint32 initialSize = kInitialSize);
  ShopRequest(const ShopRequest&) = delete;
  ShopRequest& operator=(const ShopRequest&) = delete;
  void AddText(uint16 field, const char* text) { m_ok = ShopPutText(m_encoder, field, text) && m_ok; }
  void AddText(uint16 field, const tq7PAString& text) { AddText(field, text.GetString()); }
  void AddUInt(uint16 field, uint32 value) { m_ok = ShopPutUInt(m_encoder, field, value) && m_ok; }
  // For nested messages (StructureEncoder(&Encoder(), field)).
  StructureEncoder& Encoder() { return m_encoder; }
  // Closes the message: the body, or null when it could not be written.
  std::shared_ptr<tq7PBinMemOutputStream> Finish();

 private:
  std::shared_ptr<tq7PBinMemOutputStream> m_body;
  StructureEncoder m_encoder;
  bool m_ok;
};
