// A listener of the network provider: what it hears, in order, as text
// ("connected <result> <type> <proxy> <host> <port>", "failed <reason>",
// "event <value>"; a null host as "(null)").
#pragma once
#include <CommonSettings.h>

#include <string>
#include <vector>

namespace wayline_test {

// A text the network provider hands out, narrowed ("(null)" for none).
inline std::string ProviderText(const tq7Api::IString* s) {
  if (!s) return "(null)";
  std::string out;
  for (int i = 0; i < s->GetLength(); ++i) out += char(s->GetBuffer()[i]);
  return out;
}

// Records what a network listener is told.
class NetworkListenerRecorder : public tq7Api::INetworkListener {
 public:
  void OnConnectFinished(int32_t result, TNetworkType type, TProxyType proxyType, const tq7Api::IString* host,
                         int32_t port) override {
    heard.push_back("connected " + std::to_string(result) + " " + std::to_string(int(type)) + " " +
                    std::to_string(int(proxyType)) + " " + ProviderText(host) + " " + std::to_string(port));
  }
  void OnNetworkFailed(int32_t reason) override { heard.push_back("failed " + std::to_string(reason)); }
  void OnNetworkEvent(int32_t value) override { heard.push_back("event " + std::to_string(value)); }
  std::vector<std::string> heard;
};

}  // namespace wayline_test
