// The shop's loopback servers over TLS: curl's global state and a temporary
// folder with the servers' certificate, for a test suite.
#pragma once
#include <curl/curl.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "support/online_server.h"

namespace shop_test {

// The folder of cert.pem and key.pem (and, with other, a second pair from
// another authority in "other"); empty on failure.
inline std::string StartTlsSuite(bool other) {
  curl_global_init(CURL_GLOBAL_ALL);
  char dir[] = "/tmp/shoptlsXXXXXX";
  if (!mkdtemp(dir)) return std::string();
  const std::string d = dir;
  if (!test_server::MakeTestCertificate(d)) return std::string();
  if (other && (std::system(("mkdir -p '" + d + "/other'").c_str()) != 0 ||
                !test_server::MakeTestCertificate(d + "/other")))
    return std::string();
  return d;
}

inline bool EndTlsSuite(const std::string& dir) {
  const bool removed = dir.empty() || std::system(("rm -rf '" + dir + "'").c_str()) == 0;
  curl_global_cleanup();
  return removed;
}

}  // namespace shop_test
