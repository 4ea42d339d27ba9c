// The engine's side of the services list: the connection state and the
// offboard permission the test gives, the online states and download
// network kinds it is told (in order), the countries of each map, and the
// transfer statistics (requests started, bytes received).
#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Engine/ApiImpl/ServicesList.h"
#include "Platform/Internet/HTTPConnectionPool.h"

namespace wayline_test {

struct ServicesListOwner : ServicesListService::IOwner {
  bool IsConnected() override { return connected; }
  bool IsConnectionAllowed() override { return allowed; }
  bool AreOffboardServicesAllowed() override { return offboard; }
  void SetOnline(bool on) override { online.push_back(on); }
  void SetDownloadNetworkKind(int32 kind) override { kinds.push_back(kind); }
  HTTPConnectionPool::ITransfer* GetTransferStatistics() override { return &transfers; }
  std::vector<std::string> GetMapCountries(int64 mapId) override {
    auto it = mapCountries.find(mapId);
    return it == mapCountries.end() ? std::vector<std::string>() : it->second;
  }
  std::map<int64, std::vector<std::string>> mapCountries;
  struct Transfers : HTTPConnectionPool::ITransfer {
    void RequestStarted() override { ++started; }
    void AddSentBytes(uint32) override {}
    void RequestFinished() override {}
    void AddReceivedBytes(uint32 n) override { received += n; }
    std::atomic<int> started{0};
    std::atomic<uint32> received{0};
  } transfers;
  bool connected = true, allowed = true, offboard = true;
  std::vector<bool> online;
  std::vector<int32> kinds;
};

}  // namespace wayline_test
