// The engine's map service (CStaticData::GetMapService) is the map service
// the landmark-store server currently uses: guidance, the position arrow and
// the instruction displays read their view from it.
#pragma once

class CJSRServer;
class CMapService;

// Makes the static data's map service the server's current one, when the
// server is the engine's (the static data's) server.
void LinkEngineMapService(const CJSRServer* server);
// Makes service the server's current map service and links it as above.
void SetCurrentEngineMapService(CJSRServer* server, CMapService* service);
// A map service that goes is no longer the engine's map service.
void UnlinkEngineMapService(const CMapService* service);
