package com.tarsel.terra5.host;

import com.tarsel.terra5.cloud.BasicCloudSync;
import com.tarsel.terra5.cloud.CloudSync;
import com.tarsel.terra5.engine.Native;
import java.util.List;

/** The engine's cloud requests reach Java's cloud storage; its answers reach the right listener. */
final class CloudTests {
  private CloudTests() {}

  static void cloudRequestsAreAnsweredByName() throws Exception {
    ScriptedCloud.clear();
    DeviceSourceTests.startEngine();
    BridgeTests.check(HostCloud.exists(), "the cloud storage after start-up");
    for (int k = 0; k < 3; ++k) HostCloud.events(k);

    // The file name of a create: after the last slash, unless that is first or last.
    String[][] paths = {{"/file", "error -15 "}, {"dir/", "error -15 "}, {"file", "error -15 "}, {"dir/file", ""}};
    for (String[] p : paths) {
      ScriptedCloud.clear();
      HostCloud.request(HostCloud.CREATE, 0, p[0]);
      BridgeTests.equal(p[1], HostCloud.events(0), "create " + p[0]);
    }
    BridgeTests.equal(List.of("createContent(dir/file)"), ScriptedCloud.requests(), "Java gets the whole path");
    BridgeTests.equal(1, HostCloud.pending(HostCloud.CREATE), "pending under the file name");
    CloudSync.contentCreatedCallback("file", 0);
    BridgeTests.equal("ok ", HostCloud.events(0), "created");
    BridgeTests.equal(0, HostCloud.pending(HostCloud.CREATE), "answered");

    // A second file of the same name elsewhere: the first can no longer be answered.
    HostCloud.request(HostCloud.UPDATE, 0, "a/Favourites.lmk");
    HostCloud.request(HostCloud.UPDATE, 1, "b/Favourites.lmk");
    BridgeTests.equal("error -10 ", HostCloud.events(0), "the replaced update");
    CloudSync.contentUpdatedCallback("Favourites.lmk", 7);
    BridgeTests.equal("error 7 ", HostCloud.events(1), "the update's error");
    BridgeTests.equal("", HostCloud.events(0), "nothing more for the first");

    // Two checks of one name: only the second listener is answered.
    HostCloud.request(HostCloud.CHECK, 0, "History.lmk");
    HostCloud.request(HostCloud.CHECK, 1, "History.lmk");
    CloudSync.contentAvailableCallback("History.lmk", 0);
    BridgeTests.equal("", HostCloud.events(0), "the first check");
    BridgeTests.equal("ok ", HostCloud.events(1), "the second check");
    // A callback for a name without a request changes nothing.
    CloudSync.contentAvailableCallback("History.lmk", 0);
    CloudSync.contentCreatedCallback("nothing", 3);
    for (int k = 0; k < 3; ++k) BridgeTests.equal("", HostCloud.events(k), "no request " + k);
    // Java refusing at once, and an empty name.
    ScriptedCloud.result("Routes.lmk", 4);
    HostCloud.request(HostCloud.CHECK, 2, "Routes.lmk");
    HostCloud.request(HostCloud.CHECK, 0, "");
    BridgeTests.equal("error 4 ", HostCloud.events(2), "Java's refusal");
    BridgeTests.equal("error -15 ", HostCloud.events(0), "empty name");
    BridgeTests.equal(0, HostCloud.pending(HostCloud.CHECK), "no check left");
    // A request without a listener still goes to Java.
    ScriptedCloud.clear();
    HostCloud.request(HostCloud.CHECK, 3, "Other.lmk");
    BridgeTests.equal(List.of("isContentAvailable(Other.lmk)"), ScriptedCloud.requests(), "without listener");
    // An application without cloud storage refuses every request at once:
    // no request is left waiting for an answer that never comes.
    ScriptedCloud.clear();
    CloudSync.setHost(null);
    try {
      HostCloud.request(HostCloud.CHECK, 0, "Routes.lmk");
      HostCloud.request(HostCloud.CREATE, 1, "dir/Home.lmk");
      HostCloud.request(HostCloud.UPDATE, 2, "dir/Work.lmk");
    } finally {
      ScriptedCloud.install();
    }
    for (int k = 0; k < 3; ++k)
      BridgeTests.equal("error " + CloudSync.NO_CLOUD_STORAGE + " ", HostCloud.events(k), "no cloud storage " + k);
    for (int kind : new int[] {HostCloud.CHECK, HostCloud.CREATE, HostCloud.UPDATE})
      BridgeTests.equal(0, HostCloud.pending(kind), "nothing pending of kind " + kind);
    BridgeTests.equal(List.of(), ScriptedCloud.requests(), "the tests' storage asked nothing");

    // Authorisation: the listener stays for later answers.
    ScriptedHost.clearCalls();
    HostCloud.request(HostCloud.AUTHORIZE, 2, null);
    HostCloud.request(HostCloud.DISCONNECT, 0, null);
    BridgeTests.equal(List.of("requestCloudSyncAuthorization()", "requestCloudSyncDisconnect()"),
        BridgeTests.filter(BridgeTests.callNames(), "requestCloudSync"), "Java asked");
    CloudSync.authorizationConfirmationCallback(5);
    CloudSync.authorizationConfirmationCallback(0);
    BridgeTests.equal("error 5 ok ", HostCloud.events(2), "authorisation answers");

    // Content changed in the cloud: each listener once, in order.
    HostCloud.request(HostCloud.ADD, 0, null);
    HostCloud.request(HostCloud.ADD, 1, null);
    HostCloud.request(HostCloud.ADD, 0, null);
    CloudSync.contentUpdateNotification("/cloud/Favourites.lmk");
    BasicCloudSync.notifyContentUpdated("/cloud/Settings.dat");
    BridgeTests.equal("updated /cloud/Favourites.lmk updated /cloud/Settings.dat ", HostCloud.events(0), "first");
    BridgeTests.equal("updated /cloud/Favourites.lmk updated /cloud/Settings.dat ", HostCloud.events(1), "second");
    HostCloud.request(HostCloud.REMOVE, 0, null);
    CloudSync.contentUpdateNotification("x");
    BridgeTests.equal("", HostCloud.events(0), "removed");
    BridgeTests.equal("updated x ", HostCloud.events(1), "kept");

    // The screen controller's alert zones reach Java's area watch.
    ScriptedHost.clearCalls();
    HostCloud.alertZone(true, 42.5063, 1.5218, 250, "alert-7");
    HostCloud.alertZone(false, 0, 0, 0, "alert-7");
    BridgeTests.equal(List.of("onAddAlert(42.5063, 1.5218, 250, alert-7)", "onDeleteAlert(alert-7)"),
        BridgeTests.filter(BridgeTests.callNames(), "on"), "the zones");
    // Java's area watch reports the device entering and leaving an area: the
    // engine logs each report; an id of no stored alert shows and says nothing.
    HostLog.start();
    ScriptedHost.clearCalls();
    Native.JNINotifyAlertTransition(1, "alert-7");
    Native.JNINotifyAlertTransition(0, "alert-7");
    Native.JNINotifyAlertTransition(1, null);
    String log = HostLog.drain();
    HostLog.stop();
    BridgeTests.equal(2, DeviceSourceTests.count(log, "[Native.JNINotifyAlertTransition]ENTER AREA"), log);
    BridgeTests.equal(1, DeviceSourceTests.count(log, "[Native.JNINotifyAlertTransition]EXIT AREA"), log);
    BridgeTests.equal(List.of(), BridgeTests.filter(BridgeTests.callNames(), "onDisplayTextNotificationInStatusBar"),
        "no notice for an unknown alert");
    // The controller's sound and status-bar notices reach Java.
    ScriptedHost.clearCalls();
    HostCloud.controllerNotices("Entering Casa de la Vall", 3000);
    BridgeTests.equal(List.of("onPlaySound(true)", "onPlaySound(false)", "onDisplayApplicationIconInStatusBar()",
            "onHideApplicationIconInStatusBar()", "onDisplayTextNotificationInStatusBar(Entering Casa de la Vall, 3000)"),
        BridgeTests.filter(BridgeTests.callNames(), "on"), "the notices");
    // The debug mode switched on the screens reaches Java as the release
    // logging.
    ScriptedHost.clearCalls();
    HostCloud.debugMode(true);
    HostCloud.debugMode(false);
    BridgeTests.equal(List.of("onEnableLoggingInReleaseMode(true)", "onEnableLoggingInReleaseMode(false)"),
        BridgeTests.filter(BridgeTests.callNames(), "onEnableLogging"), "the release logging");

    Native.JNIUninitializePlatform();
    BridgeTests.check(!HostCloud.exists(), "released with the engine");
    ScriptedHost.clearCalls();
    HostCloud.alertZone(true, 42.5063, 1.5218, 250, "alert-8");
    BridgeTests.equal(List.of(), BridgeTests.filter(BridgeTests.callNames(), "onAddAlert"), "no zone after the engine");
    CloudSync.contentCreatedCallback("file", 0);  // no instance: nothing happens
    ScriptedCloud.clear();
  }
}
