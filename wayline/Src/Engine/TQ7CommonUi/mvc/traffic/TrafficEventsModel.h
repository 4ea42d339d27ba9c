// The traffic events on the route the common UI's navigation control holds,
// nearest first, with the distance from the current position to each; while
// guidance or a simulation runs, events already passed are left out. A row
// shows the event's description until the names of its two ends are known
// (read from the map, or after the download of the tiles they need).
#pragma once
#include <ProgressListener.h>

#include <memory>

#include "Engine/TQ7CommonUi/mvc/routedescription/RouteDescriptionModel.h"
#include "Platform/Periphery/RouteInstances.h"

namespace mvc {

class TrafficEventItem : public ModelItem, public tq7Api::IProgressListener {
 public:
  enum { kAction = 2, kStyle = 1, kBothPlacesText = 112, kOnePlaceText = 705 };
  // routeLength: the route's remaining length in metres.
  TrafficEventItem(const tq7ApiImpl::CTrafficEventImpl& event, int32 routeLength);
  ~TrafficEventItem() override;
  int32 getContentImageId() override { return m_route.iconId; }
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override { return drawIconById(bitmap, getContentImageId()); }
  // A set observer asks for the place text with a download allowed.
  void setObserver(IModelItemObserver* observer) override;
  const tq7ApiImpl::CTrafficEventImpl& getEvent() const { return m_event; }
  // The event as the route walk wrote it.
  const TRouteTrafficEvent& getRouteEvent() const { return m_route; }
  // The distance from the current position along the route, metres.
  int32 getDistance() const { return m_distance; }

  // tq7Api::IProgressListener: the details download.
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int result, const tq7Api::IString* message) override;

 private:
  // The place text, or the description (and a download when allowed and
  // an observer listens); whether the places were known.
  bool buildPlaceText(bool allowDownload);
  tq7ApiImpl::CTrafficEventImpl m_event;
  TRouteTrafficEvent m_route;
  int32 m_distance = 0;
  // Where the running download finds this row (emptied when it goes).
  std::shared_ptr<tq7Api::IProgressListener*> m_listenerCell;
};

class TrafficEventsModel : public RouteRowsModel {
 public:
  enum { kTitleText = 143 };
  TrafficEventsModel() {}
  bool initialize() override;
  void reload() override;

 protected:
  ~TrafficEventsModel() override;

 private:
  tq7Api::IList<tq7Api::IRouteTrafficEvent>* m_events = nullptr;
};

}  // namespace mvc
