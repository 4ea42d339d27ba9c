// The host's network provider of a device with Wi-Fi that answers at once:
// a connect is finished inside the call (mobile, no proxy); the calls it is
// made are noted ("listener", "connect", "disconnect").
#pragma once
#include <CommonSettings.h>

#include <string>
#include <vector>

namespace wayline_test {

struct ConnectingNetworkProvider : tq7Api::INetworkProvider {
  void SetPrimaryListener(tq7Api::INetworkListener* l) override {
    listener = l;
    calls.push_back("listener");
  }
  int32_t Connect() override {
    calls.push_back("connect");
    if (listener) listener->OnConnectFinished(0, tq7Api::INetworkListener::eMobile, tq7Api::INetworkListener::eNoProxy,
                                              nullptr, 0);
    return 0;
  }
  int32_t Disconnect() override {
    calls.push_back("disconnect");
    return 0;
  }
  tq7Api::INetworkListener* listener = nullptr;
  std::vector<std::string> calls;
};

}  // namespace wayline_test
