// Replies of the online map service as the engine's online connection reads
// them: the first byte picks the receiver (bits 0-1: 0 the map list, handed
// to a real installed-maps list; 1 a map file, written into the online
// folder and renamed; 2 a route, streamed into a recorder) and the transfer
// result (bit 2: a failure), the second byte the block size (1 + its value).
// The reply header comes first in the input, up to its empty line; the rest
// is the body. Whatever the header says, the receiver sees exactly the bytes
// of a reply with status 200 and none of any other.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/HTTPOffboardCalculateRoute.h"
#include "Engine/Utils/HTTPOffboardInitMap.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/ThreadsPool.h"
#include "Platform/Timers.h"
#include "wayline_fuzz.h"
#include "support/online_folder_host.h"

namespace {

using ListHost = wayline_test::OnlineFolderHost;

class Host : public HTTPOffboard::THost {
 public:
  bool ReloadMapList(tq7PStream* reply) override {
    received.assign(size_t(reply->GetSize()), '\0');
    if (!received.empty()) FUZZ_CHECK(reply->Read(&received[0], uint32(received.size())) == received.size());
    reply->SeekToBegin();
    return list && list->Load(*reply);
  }
  COnlineDataStorage* GetStorage() override { return storage; }
  bool OnlineRouteResponseUpdated(uint32, const uint8* data, uint32 size) override {
    if (data) received.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  std::string received;
  CInstalledMapsList* list = nullptr;
  COnlineDataStorage* storage = nullptr;
};

// Runs what the receivers posted to the timer thread.
void RunPosted() {
  for (int i = 0; i < 3; ++i) tq7Platform::GetTimerService()->OnTimer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& scratch = fuzz::WaylinePlatform();
  if (size < 2 || size > 1 << 16) return 0;
  const int kind = data[0] & 3;
  const int result = data[0] & 4 ? HTTP_TIMED_OUT : 0;
  const size_t block = 1 + data[1];
  const std::string all(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t end = all.find("\r\n\r\n");
  if (end == std::string::npos || kind == 3) return 0;
  HttpEngineHeader header(all.substr(0, end + 4).c_str());
  const std::string body = all.substr(end + 4);
  const bool good = header.GetStatus() == 200 && result == 0;

  Host host;
  HTTPOffboard offboard(nullptr, &host);
  auto feed = [&](HttpEngineObserver& o) {
    o.HeaderRecieved(header);
    for (size_t at = 0; at < body.size(); at += block) {
      if (o.DataReceived(body.data() + at, uint32(std::min(block, body.size() - at))) != 0) return false;
    }
    return true;
  };

  if (kind == 0) {
    ListHost listHost;
    listHost.folder = fuzz::Wide(scratch + "/");
    const std::string maps = scratch + "/maps";
    host.list = CInstalledMapsList::Create(&listHost, tq7PWString(fuzz::Wide(maps).c_str()));
    FUZZ_CHECK(host.list != nullptr);
    offboard.state = HTTPOffboard::kConnecting;
    bool whole = feed(offboard);
    offboard.HttRequestCompleted(result);
    RunPosted();
    if (good && whole && !body.empty()) FUZZ_CHECK(host.received == body);
    if (!good) FUZZ_CHECK(host.received.empty());
    offboard.Disconnect();
    CInstalledMapsList::Destroy(host.list);
  } else if (kind == 1) {
    COnlineDataStorage storage;
    FUZZ_CHECK(storage.Init());
    host.storage = &storage;
    HTTPOffboardInitMap init(&offboard);
    const tq7PWString folder = storage.GetPath();
    tq7PFiles::CreateFolder(HTTPOffboardInitMap::FileName(folder, 1, 2, true).GetString());
    tq7PBinFile* file = new tq7PBinFile();
    FUZZ_CHECK(file->Open(HTTPOffboardInitMap::FileName(folder, 1, 2, true).GetString(), 3, 0, 0));
    {
      InitMapEngineObserver receiver(&init, 1, 2, file, HTTPOffboard::TOperationObserver());
      bool whole = feed(receiver);
      receiver.HttRequestCompleted(whole ? result : HTTP_IO_ERROR);
    }
    RunPosted();
    const std::string done = std::string(tq7PAString(HTTPOffboardInitMap::FileName(folder, 1, 2, false)));
    const std::string part = std::string(tq7PAString(HTTPOffboardInitMap::FileName(folder, 1, 2, true)));
    FILE* f = std::fopen(done.c_str(), "rb");
    std::string written;
    if (f) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) written.append(buf, n);
      std::fclose(f);
    }
    FUZZ_CHECK(good ? written == body : f == nullptr);
    FUZZ_CHECK(access(part.c_str(), F_OK) != 0);
    std::remove(done.c_str());
    tq7Platform::Get()->GetThreadsPool()->Wait(&storage);
  } else {
    HTTPOffboardCalculateRoute route(&offboard);
    std::shared_ptr<TOnlineRouteRequest> request(new TOnlineRouteRequest());
    CalculateRoute_Observer receiver(&route, 9, 1, request, nullptr);
    feed(receiver);
    // A failed transfer would be retried: there is no address, so it ends.
    receiver.HttRequestCompleted(result);
    if (header.GetStatus() != 200) FUZZ_CHECK(host.received.empty());
    if (good) FUZZ_CHECK(host.received == body);
  }
  return 0;
}
