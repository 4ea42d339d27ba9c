package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;

/** The device's network facts reach the engine; its online notices reach Java. */
final class NetworkTests {
  private NetworkTests() {}

  static void networkFactsReachTheEngine() throws Exception {
    Native.JNIConnectionStatusChanged(1, 0, null, 0);  // no engine: nothing to tell
    BridgeTests.equal(null, HostNetwork.state(), "no engine");
    DeviceSourceTests.startEngine();
    BridgeTests.equal("0 0 0 0 1 1|||", HostNetwork.state(), "after start-up: no connection reported yet");

    Native.JNISetSimMobileCountryCode(213);
    Native.JNISetMobileCountryCode(214);
    Native.JNISetSimOperator("Andorra Telecom");
    Native.JNISetNetworkOperator("Movistar");
    Native.JNISetNetworkImsi("213030000000001");
    BridgeTests.equal("0 213 214 0 1 1|Andorra Telecom|Movistar|213030000000001", HostNetwork.state(), "identity");
    Native.JNISetNetworkImsi(null);
    BridgeTests.check(HostNetwork.state().endsWith("|Movistar|-"), "a null text forgets: " + HostNetwork.state());

    // A connection makes the engine ask its services directory: one on
    // this machine that refuses.
    int port;
    try (java.net.ServerSocket s = new java.net.ServerSocket(0, 1, java.net.InetAddress.getLoopbackAddress())) {
      port = s.getLocalPort();
    }
    HostNetwork.setServicesDirectory("http://127.0.0.1:" + port);
    HostLog.start();
    Native.JNIConnectionStatusChanged(1, 0, null, 0);
    BridgeTests.check(HostNetwork.state().startsWith("1 213 214 1 1 "), "Wi-Fi: " + HostNetwork.state());
    Native.JNIConnectionStatusChanged(0, 0, null, 0);
    BridgeTests.check(HostNetwork.state().startsWith("0 213 214 0 0 "), "none: " + HostNetwork.state());
    Native.JNIConnectionStatusChanged(2, 1, "127.0.0.1", 3128);
    BridgeTests.check(HostNetwork.state().startsWith("2 213 214 1 1 "), "mobile: " + HostNetwork.state());
    String log = HostLog.drain();
    BridgeTests.check(log.contains("[NETWORK][CUI] OnConnectionStatusChanged: None => Wi-Fi"), log);
    BridgeTests.check(log.contains("[NETWORK][CUI] OnConnectionStatusChanged: Wi-Fi => None"), log);
    BridgeTests.check(log.contains("[NETWORK][CUI] OnConnectionStatusChanged: None => 3G"), log);
    BridgeTests.check(log.contains("CCommonSettingsImpl::OnNetworkFailed reason:-23"), log);
    HostLog.stop();
    Native.JNIConnectionStatusChanged(0, 0, null, 0);

    // The online mode's connection and the online helper's pages reach Java.
    ScriptedHost.clearCalls();
    HostLog.start();
    BridgeTests.check(HostNetwork.onlineStatus(true) && HostNetwork.onlineStatus(false), "online listener");
    BridgeTests.check(HostNetwork.webPage("https://127.0.0.1/lbs?a=\u00e9", false), "web observer");
    HostNetwork.webPage(null, false);
    HostNetwork.webPage(null, true);
    BridgeTests.equal(java.util.List.of("JNICallback_OnlineModeConnectionStatusUpdate(true)",
            "JNICallback_OnlineModeConnectionStatusUpdate(false)", "onWebLBSLoadURL(https://127.0.0.1/lbs?a=\u00e9)",
            "onWebLBSCloseWebView()"), BridgeTests.callNames(), "online notices");
    log = HostLog.drain();
    BridgeTests.check(log.contains("OnlineListener::OnConnectionStatusUpdate( ~~~ CONNECTED ~~~ )")
        && log.contains("OnlineListener::OnConnectionStatusUpdate( ~~~ DISCONNECTED ~~~ )"), log);
    HostLog.stop();
    Native.JNIUninitializePlatform();
    BridgeTests.check(!HostNetwork.onlineStatus(true), "no engine: no listener");
    BridgeTests.equal(null, HostNetwork.state(), "no engine");
  }
}
