// The loopback server of a frame test's online services: its map list names
// the written Andorra map (which stays on the device) and its services list
// is the given one.
#pragma once
#include <string>

#include "OsmMap.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"

namespace engine_test {

inline bool ScriptAndorraServices(wayline_test::OnlineServer& online, const std::string& servicesList) {
  const osmmap::Options o;
  const std::string maps = online.MapsList("[{\"id\": " + std::to_string(o.mapId) + ", \"version\": " +
                                           std::to_string(o.version) + ", \"kind\": 4, \"name\": \"Andorra\", " +
                                           "\"countries\": [[" + std::to_string(unsigned(o.country)) + ", 0]]}]");
  return online.Script("/listmap_terra6", "[" + wayline_test::OnlineServer::Reply(200, maps) + "]") &&
         online.Script("/services_list", "[" + wayline_test::OnlineServer::Reply(200, servicesList) + "]");
}

}  // namespace engine_test
