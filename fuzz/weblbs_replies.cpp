// The replies of the shop's notifications and push registration, fed in
// slices (the first byte gives the slice length) to the services' workers as
// a transfer's body, and the rest read as a command link. Nobody is signed
// in and there is no shop: nothing is sent.
#include <string>

#include "Engine/Extras/WebLBSServices.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Periphery/ApiString.h"
#include "wayline_fuzz.h"

namespace {

struct NoShop : weblbs::IHost {
  CContentManager* GetContentManager() override { return nullptr; }
  tq7PAString GetShopAddress() override { return tq7PAString(); }
  tq7PAString GetLanguageCodeText() override { return tq7PAString(); }
};

template <class Worker>
void Feed(Worker& worker, const uint8_t* data, size_t size, size_t slice, int status) {
  tq7PAString head;
  head.Format("HTTP/1.1 %d X\r\nContent-Length: %u\r\n\r\n", status, unsigned(size));
  worker.HeaderRecieved(HttpEngineHeader(head));
  for (size_t at = 0; at < size; at += slice) {
    const size_t n = size - at < slice ? size - at : slice;
    const int r = worker.DataReceived(data + at, uint32(n));
    FUZZ_CHECK(r == 0 || r == -21);
    if (r != 0) break;
  }
  worker.HttRequestCompleted(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size == 0) return 0;
  const size_t slice = data[0] ? data[0] : 1;
  NoShop host;
  {
    weblbs::ServicePrivateData notifications(&host, nullptr);
    Feed(notifications, data + 1, size - 1, slice, 200);
    FUZZ_CHECK(!notifications.RetrieveNotifications(nullptr, nullptr, nullptr));
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool handled = notifications.HandleUrl(tq7ApiImpl::TStringImpl(text.c_str()));
    FUZZ_CHECK(handled || notifications.GetLinkParameters().Count() == 0);
  }
  {
    weblbs::PushNotificationServicePrivate push(&host, nullptr);
    Feed(push, data + 1, size - 1, slice, data[0] & 1 ? 200 : 500);
    FUZZ_CHECK(push.GetState() == weblbs::PushNotificationServicePrivate::kIdle);
  }
  return 0;
}
