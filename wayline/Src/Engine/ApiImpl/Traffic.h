// The application's live traffic: the list of installed traffic-service
// items (content kind 103), the four preferences the traffic manager reads
// while it downloads and ages traffic data, and the shared byte counters of
// the traffic downloads. There is one at a time; it registers itself with
// the scene, where the traffic manager, the map and navigation services
// find it.
#pragma once
#include <memory>

#include "Engine/ApiImpl/ContentApi.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include "Engine/Extras/ContentManager.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "TrafficApi.h"

class CSceneMgr;

class CTraffic : public tq7Api::ITraffic, public tq7Api::ITrafficPreferences, public CExtrasList {
 public:
  enum : int32 {
    kKind = 103,
    kMinUpdateInterval = 240,
    kMaxUpdateInterval = 86400,
    kMinDataValidity = 120,
    kMaxDataValidity = 240,
    kMinDownloadRadius = 5000,
    kMaxDownloadRadius = 300000,
    kDefaultDownloadRadius = 40000,
    kPositionRefreshInterval = 120,
  };

  // scene null: the static data's scene (none: not registered).
  explicit CTraffic(CSceneMgr* scene = nullptr);
  ~CTraffic() override;
  CTraffic(const CTraffic&) = delete;
  CTraffic& operator=(const CTraffic&) = delete;

  // tq7Api::ITraffic's list slots: the installed traffic-service items.
  int Count() override { return m_listFace.Count(); }
  tq7Api::IExtrasItem* GetAt(int index) override { return m_listFace.GetAt(index); }
  int SetObserver(tq7Api::IExtrasListObserver* observer) override { return m_listFace.SetObserver(observer); }
  int SetUpdateListener(tq7Api::IListUpdateListener* listener) override {
    return m_listFace.SetUpdateListener(listener);
  }
  int ClearObserver() override { return m_listFace.ClearObserver(); }
  int Refresh() override { return -4; }
  void Add(tq7Api::IExtrasItem* item) override { m_listFace.Add(item); }
  void Remove(tq7Api::IExtrasItem* item) override { m_listFace.Remove(item); }

  // tq7Api::ITraffic and tq7Api::ITrafficPreferences
  tq7Api::ITrafficPreferences* GetPreferences() override { return this; }
  int Reserved() override { return 0; }
  tq7Api::ITransferStatistics* GetTransferStatistics() override;
  // Nothing when unchanged; else every open map makes or drops its traffic.
  int SetEnabled(bool enabled) override;
  bool IsEnabled() override { return m_Enabled; }
  int SetUpdateInterval(int seconds) override;
  int GetUpdateInterval() override { return m_UpdateInterval; }
  int SetDataValidity(int seconds) override;
  int GetDataValidity() override { return m_DataValidity; }
  int SetDownloadRadius(int metres) override;
  int GetDownloadRadius() override { return m_DownloadRadius; }

  // The counters of the traffic downloads, made on first request; they live
  // as long as their last holder.
  std::shared_ptr<TOffboardDataTransferStatistics> GetSharedTransferStatistics();
  int32 GetMaxDownloadRadius() const { return kMaxDownloadRadius; }
  // How often traffic is asked for again around the current position.
  int32 GetPositionRefreshInterval() const {
    return m_UpdateInterval < kPositionRefreshInterval ? m_UpdateInterval : kPositionRefreshInterval;
  }

 private:
  // The public list over this object's list part.
  tq7ApiImpl::CExtrasListApi m_listFace{this, this};
  CSceneMgr* m_pScene;
  std::shared_ptr<TOffboardDataTransferStatistics> m_Statistics;
  bool m_Enabled = false;
  int32 m_UpdateInterval = kMinUpdateInterval;
  int32 m_DataValidity = kMaxDataValidity;
  int32 m_DownloadRadius = kDefaultDownloadRadius;
};
