// The scripted loopback server of the online services (online_test_server.py)
// driven through its control lines: replies scripted per path, requests read
// back with their raw bodies, replies held until the test releases them.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifndef TEST_SERVER_SCRIPT
#define TEST_SERVER_SCRIPT WAYLINE_ONLINE_SERVER_SCRIPT
#endif
#include "Internet/test_server.h"

namespace wayline_test {

using test_server::Hex;

inline std::string FromHex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::strtoul(h.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

struct ServerRequest {
  std::string method, path, body;
};

class OnlineServer {
 public:
  explicit OnlineServer(std::vector<std::string> extra = {}) : m_server((signal(SIGPIPE, SIG_IGN), extra)) {}
  int Port() const { return m_server.Port(); }
  std::string Base(const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(Port());
  }
  // replies: a JSON list of reply objects (see the script's description).
  bool Script(const std::string& path, const std::string& replies) {
    return m_server.Command("script " + path + " " + replies) == "ok";
  }
  // One reply object: status, body bytes and further JSON members.
  static std::string Reply(int status, const std::string& body = std::string(), const std::string& more = "") {
    std::string r = "{\"status\": " + std::to_string(status) + ", \"body\": \"" + Hex(body) + "\"";
    if (!more.empty()) r += ", " + more;
    return r + "}";
  }
  std::vector<ServerRequest> Requests() {
    std::vector<ServerRequest> out;
    int n = std::atoi(m_server.Command("requests").c_str());
    for (int i = 0; i < n; ++i) {
      std::string line = m_server.ReadLine();
      size_t a = line.find(' '), b = line.find(' ', a + 1);
      if (a == std::string::npos || b == std::string::npos) break;
      std::string hex = line.substr(b + 1);
      out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), hex == "-" ? std::string() : FromHex(hex)});
    }
    return out;
  }
  std::string Header(int request, const std::string& name) {
    return m_server.Command("header " + std::to_string(request) + " " + name);
  }
  void Clear() { m_server.Command("clear"); }
  // Waits (at most ms) until n requests arrived; the number that did.
  int WaitRequests(int n, int ms = 5000) {
    return std::atoi(m_server.Command("wait " + std::to_string(n) + " " + std::to_string(ms)).c_str());
  }
  // Waits (at most ms) until n replies are held; the number held.
  int WaitHeld(int n, int ms = 5000) {
    int held = 0;
    for (int i = 0; i < ms / 5 && (held = std::atoi(m_server.Command("held").c_str())) < n; ++i) usleep(5000);
    return held;
  }
  int Release(bool all = false) { return std::atoi(m_server.Command(all ? "release all" : "release").c_str()); }
  // The server maps list of entries (a JSON list of {id, version, kind,
  // name, countries, codes}), written by the server's own encoder.
  std::string MapsList(const std::string& entries) { return FromHex(m_server.Command("maplist " + entries)); }

 private:
  TestServer m_server;
};

}  // namespace wayline_test
