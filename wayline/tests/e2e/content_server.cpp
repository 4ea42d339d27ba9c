// The loopback shop and content server of the Andorra drive that installs
// its map from the maps list, run as a process of its own beside the Java
// host: the shop over HTTPS (a certificate of a test authority made for the
// run), the content server over plain HTTP, which is also the services
// directory (service 4 the shop, service 8 itself) and the online map
// service (service 1, whose maps list is empty). The shop signs the
// device in anonymously and lists one map, Andorra (map 20, free); the
// content server hands out the map file named on the command line.
//
//   wayline_e2e_content_server MAP_FILE
//
// Prints "directory URL", "authority CERT_PEM", then "ready" (or "failed
// WHY" and exits 1). Reads lines on stdin: "requests" prints the paths
// each server was asked, one "shop PATH" or "content PATH" line each, then
// "end". When stdin closes the servers stop, the certificate's folder is
// removed and the program exits 0.
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Extras/shop_fixtures.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"

namespace {

using wayline_test::OnlineServer;


// The shop's catalogue item of the Andorra map (map 20, its file's size).
std::string AndorraItem(size_t size) {
  return "type: 3 id: 20 name: \"Andorra\" description: \"Andorra city map\" version_major: 2 version_minor: 1 "
         "file_name: \"Andorra.cmap\" size: " + std::to_string(size) +
         " price { amount: 0.0004 text: \"EUR\" } country { code: \"AND\" } language: \"cat\" sort_number: 1";
}

int Fail(const std::string& why) {
  std::cout << "failed " << why << std::endl;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: wayline_e2e_content_server MAP_FILE");
  std::string map;
  {
    std::ifstream f(argv[1], std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    map = s.str();
  }
  if (map.empty()) return Fail(std::string("no map file ") + argv[1]);
  if (!shop_test::HaveProtoc()) return Fail("protoc is not installed");
  char dir[] = "/tmp/e2eshopXXXXXX";
  if (!mkdtemp(dir)) return Fail("no temporary folder");
  const std::string certDir = dir;
  int code = 0;
  if (!test_server::MakeTestCertificate(certDir)) {
    code = Fail("no test certificate");
  } else {
    // (the servers live while the drive runs: far longer than their default)
    const std::vector<std::string> lifetime = {"--lifetime", "900"};
    auto shop = std::make_unique<OnlineServer>(std::vector<std::string>{
        "--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem", "--lifetime", "900"});
    auto content = std::make_unique<OnlineServer>(lifetime);
    const std::string item = shop_test::Record(AndorraItem(map.size()));
    // Signed in (anonymously: the device has no account), nothing to confirm.
    const std::string signedIn = shop_test::Record("result: 0 session: \"S1\"", "Login");
    // The directory names the shop as plain http: it is reached over https
    // all the same.
    const std::string list = wayline_test::Record(1, content->Base()) +
                             wayline_test::Record(4, "http://127.0.0.1:" + std::to_string(shop->Port())) +
                             wayline_test::Record(8, content->Base());
    // The online map service (the engine goes online once it has its maps
    // list; an empty list would fail the online mode) serves only a map far
    // away: Andorra comes from the shop.
    const std::string onlineMaps =
        content->MapsList("[{\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\"}]");
    if (!shop->Port() || !content->Port()) {
      code = Fail("a server did not start");
    } else if (item.size() < 3 || signedIn.size() < 3) {
      code = Fail("protoc did not encode the catalogue");
    } else if (!content->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]") ||
               !content->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, onlineMaps) + "]") ||
               !content->Script("/tq7_content", "[" + OnlineServer::Reply(200, map) + "]") ||
               !shop->Script("/shop_login", "[" + OnlineServer::Reply(200, signedIn) + "]") ||
               !shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, item) + "]") ||
               !shop->Script("/shop_list_items_catalog", "[" + OnlineServer::Reply(200, "") + "]")) {
      code = Fail("the servers took no script");
    } else {
      std::cout << "directory " << content->Base() << "\nauthority " << certDir << "/cert.pem\nready" << std::endl;
      std::string line;
      while (std::getline(std::cin, line)) {
        if (line != "requests") continue;
        for (const auto& r : shop->Requests()) std::cout << "shop " << r.path << "\n";
        for (const auto& r : content->Requests()) std::cout << "content " << r.path << "\n";
        std::cout << "end" << std::endl;
      }
    }
    shop.reset();
    content.reset();
  }
  if (std::system(("rm -rf '" + certDir + "'").c_str()) != 0 && code == 0) code = 1;
  return code;
}
