// The transfers of the online overlay service besides the overlays list:
// the init data of one overlay written straight into its ".part" init file,
// and one marker tile written into its ".part" tile file while its markers
// are decoded into the caller's list. Also what the decoded replies become:
// the init file's records, the markers with their icon providers and the
// finished tile file (the reply consumers shared with the cached tile
// loader).
#pragma once
#include <memory>

#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/MapOverlay/Markers/PreviewUrl.h"
#include "Engine/Utils/OverlayReplies.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl_bind.h"
#include "ProgressListener.h"

class CMarkerOverlayManager;
class OverlaysOffboard;
typedef std::shared_ptr<CMarkerOverlayManager> CMarkerOverlayManagerPtr;

// The icons of an overlay's init data (the overlay's file or a reply's own
// init section); nothing without init data.
class COverlayInitIconDataProvider : public IIconRawDataProvider, public tq7Alloc {
 public:
  explicit COverlayInitIconDataProvider(std::shared_ptr<OverlayInit> init);
  TSharedIcon GetIconRawData(uint16 iconId) override;

 private:
  std::shared_ptr<OverlayInit> m_OverlayInit;
};

// The init reply's consumer: every description translation and icon into
// the init file writer, which the reply's end finishes with its version.
class COverlayInitConsumer : public TOverlayInitResponse::ISink {
 public:
  // A writer for the part file, begun (header with the magic "fail"); false
  // (and failed set) when it cannot be made or begun.
  bool CreateStorageWriter(uint16 overlayId, const TSharedPath& partPath);
  void OnDescription(const OverlayReplies::TDescription<uint16>& description) override;
  void OnIcon(uint16 id, uint8 format, const OverlayReplies::TIconBytes& data) override;
  void OnComplete(TOverlayInitResponse& reply) override;

  std::shared_ptr<OverlayInitFileWriter> writer;
  bool failed = false;
};

// The tiles reply's consumer: the reply's init section into its local
// store, each item as a marker into the reply's marker list, and at the end
// the tile file finished with the reply's version and expiry.
class COverlayTilesConsumer : public TOverlayTilesResponse::ISink {
 public:
  void OnDescription(const OverlayReplies::TDescription<uint32>& description) override;
  void OnIcon(uint32 id, uint8 format, const OverlayReplies::TIconBytes& data) override;
  void OnItem(TOverlayTilesResponse& reply, TOverlayTilesResponse::Item& item) override;
  void OnComplete(TOverlayTilesResponse& reply) override;
  // The provider of an icon source (0 the overlay's init data, 1 the reply's
  // own, 6 the icon database), made on first use; empty for another source.
  TSharedIconProvider Provider(TOverlayTilesResponse& reply, uint8 source);
  bool HasProvider(uint32 slot) const { return slot < 3 && m_Providers[slot] != nullptr; }
  // The reply whose init section goes to its local store.
  TOverlayTilesResponse* m_pReply = nullptr;

 private:
  TSharedIconProvider m_Providers[3];
};

// One tiles reply being read: the record, its consumer and its decoder.
struct TTilesReplyReader {
  TOverlayTilesResponse reply;
  COverlayTilesConsumer consumer;
  StructureDecoder<TOverlayTilesResponse> decoder{&reply};
  TTilesReplyReader() {
    reply.SetSink(&consumer);
    consumer.m_pReply = &reply;
  }
  TTilesReplyReader(const TTilesReplyReader&) = delete;
  TTilesReplyReader& operator=(const TTilesReplyReader&) = delete;
  // Decodes a block; false when the decoder failed or left bytes over, or
  // when bytes come after the reply's end.
  bool Feed(const void* data, uint32 size);
  bool ended = false;  // the reply's end was decoded
};

// What the completion of one tile transfer is told.
struct TTileRequestParameter {
  uint32 m_TileId = 0;
  uint32 m_RequestId = 0;
  // The init data version the tile needs (the reply's), 0 when none came.
  uint32 m_DataVersion = 0;
  void* m_Key = nullptr;
};

// The tile lifetime of the "X-TQ7-LIFE-TIME" header value: its leading
// digits in seconds (none give 0), at most a year; 60 s without the header.
uint32 OverlayTileLifetime(const HttpEngineHeader& header);

// The overlay service's address (services list, kind 3) and the client's
// request body framing.
namespace overlay_service {
enum : uint32 {
  kServiceKind = 3,
  kOwnerList = 0x30000,
  kOwnerInit = 0x30001,
  kOwnerTile = 0x30002,
  kOwnerCountries = 0x30003,
};
// True while the engine is connected and its online folder writable.
bool IsOnline();
// "<service address><path>"; false without an address.
bool GetAddress(tq7PAString& out, const char* path);
// Readies a tiles reply for decoding: writer (none for a cached tile) and a
// fresh store for the reply's own init section; false without memory.
bool PrepareTilesStorage(TOverlayTilesResponse& reply, std::shared_ptr<OverlayTileFileWriter> writer);
}  // namespace overlay_service

// The init data of one overlay, received into its part file.
class OverlaysInit : public HttpEngineObserver {
 public:
  typedef tq7std::function<void, CMarkerOverlayManagerPtr, int, tq7Api::IProgressListener*> TDone;
  OverlaysInit(const CMarkerOverlayManagerPtr& manager, const TDone& done);
  // Starts the transfer: the pool's answer (1 started), 0 when nothing was
  // started (no address, the writer not begun).
  int Start(uint16 overlayId, const TSharedPath& partPath, tq7Api::IProgressListener* listener);
  bool CreateStorageWriter(uint16 overlayId, const TSharedPath& partPath);

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  // The transfer's end: the outcome is posted to the timer thread.
  void RequestCompleted(int result);
  void HttRequestCompleted(int result) override { RequestCompleted(result); }
  static void NotifyDone(TDone done, CMarkerOverlayManagerPtr manager, int result,
                         tq7Api::IProgressListener* listener);

 private:
  TOverlayInitResponse m_Reply;
  COverlayInitConsumer m_Consumer;
  StructureDecoder<TOverlayInitResponse> m_Decoder{&m_Reply};
  CMarkerOverlayManagerPtr m_Manager;
  TDone m_Done;
  tq7Api::IProgressListener* m_Listener = nullptr;
  bool m_StatusError = false;
};

// One marker tile of an overlay.
class OverlaysTiles : public HttpEngineObserver {
 public:
  typedef tq7std::function<void, CMarkerOverlayManagerPtr, int, TTileRequestParameter> TDone;
  struct TInputs {
    std::shared_ptr<OverlayInit> init;
    TSharedPreviewUrlTemplate preview;
    uint32 defaultWidth = 0, defaultHeight = 0;
    uint32 tileId = 0;
    uint32 requestId = 0;
    tq7Api::IList<tq7Api::IMarker*>* markerSink = nullptr;
    tq7PTime* expiration = nullptr;
    TSharedPath partPath;
    void* key = nullptr;
  };
  OverlaysTiles(const CMarkerOverlayManagerPtr& manager, const TDone& done, OverlaysOffboard* client);
  // The pool's answer (1 started), 0 when nothing was started.
  int Start(const TInputs& inputs);
  void* GetKey() const { return m_In.key; }
  uint32 GetRequestId() const { return m_In.requestId; }

  void HeaderRecieved(const HttpEngineHeader& header) override;
  // A plain (unchunked) body is not a tile reply: it is counted, not stored.
  int DataReceived(const void* data, uint32 size) override;
  // The tile's bytes, stored and decoded as they come: 0, or -21 on any
  // error (the whole block is consumed or refused).
  int OnChunkData(const void* data, uint32 size);
  // The chunk's end with the bytes left over (none expected).
  void OnChunkEnd(const void* rest, uint32 size);
  // The transfer's end: the outcome is posted to the timer thread and the
  // transfer leaves the client's registry.
  void RequestCompleted(int result);
  void ChunkStarted(uint32 size) override;
  int ChunkDataReceived(const void* data, uint32& size) override { return OnChunkData(data, size); }
  void ChunkCompleted(const void* rest, uint32 size) override { OnChunkEnd(rest, size); }
  void HttRequestCompleted(int result) override { RequestCompleted(result); }
  static void NotifyDone(TDone done, CMarkerOverlayManagerPtr manager, int result, TTileRequestParameter parameter);

 private:
  bool BeginWriter();
  void FinishEmpty();

  TTilesReplyReader m_Reader;
  TInputs m_In;
  CMarkerOverlayManagerPtr m_Manager;
  TDone m_Done;
  OverlaysOffboard* m_Client;
  int64 m_Expiry = 0;
  bool m_Empty = false;
  bool m_Error = false;
  bool m_GotChunk = false;
  bool m_GotPlainBody = false;
  bool m_LengthGiven = false;
};

// The tiles of one overlay in a set of countries, one chunk per tile, each
// stored as its own tile file; the update store keeps each country's latest
// update time.
class COverlayTilesForIsoDownloader : public HttpEngineObserver {
 public:
  typedef tq7std::function<void, CMarkerOverlayManagerPtr, uint32, int, tq7Api::IProgressListener*> TDone;
  COverlayTilesForIsoDownloader() { m_Reply.countries.reply = &m_Reply; }
  // The pool's answer (1 started), 0 when nothing was started.
  int Start(const TDone& done, const CMarkerOverlayManagerPtr& manager, uint16 overlayId,
            const tq7std::vector<uint16>& countries, const std::shared_ptr<OverlayUpdateInfoStorage>& store,
            tq7Api::IProgressListener* listener, uint32 requestId);

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void*, uint32) override { return 0; }
  // A tile's chunk begins: its request part file is opened.
  void OnChunkBegin();
  // The chunk's bytes, stored and decoded: 0, or -21 when they cannot be.
  int OnChunkData(const void* data, uint32 size);
  // The chunk's end: a decoded tile is finished, its countries' update
  // times raised and its file moved into place.
  void OnChunkEnd(const void* rest, uint32 size);
  // The transfer's end: the outcome and the highest data version met are
  // posted to the timer thread.
  void RequestCompleted(int result);
  void ChunkStarted(uint32) override { OnChunkBegin(); }
  int ChunkDataReceived(const void* data, uint32& size) override { return OnChunkData(data, size); }
  void ChunkCompleted(const void* rest, uint32 size) override { OnChunkEnd(rest, size); }
  void HttRequestCompleted(int result) override { RequestCompleted(result); }

 private:
  void ResetChunk();

  TMultipleOverlayTilesResponse m_Reply;
  StructureDecoder<TMultipleOverlayTilesResponse> m_Decoder{&m_Reply};
  TDone m_Done;
  CMarkerOverlayManagerPtr m_Manager;
  tq7std::vector<uint16> m_Sorted;
  std::shared_ptr<OverlayUpdateInfoStorage> m_Store;
  tq7Api::IProgressListener* m_Listener = nullptr;
  uint32 m_RequestId = 0;
  uint16 m_OverlayId = 0;
  uint32 m_ExpirationSeconds = 0;
  uint32 m_HighestVersion = 0;
  std::shared_ptr<OverlayTileFileWriter> m_Writer;
  bool m_Error = false;
};

