package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.util.Calendar;
import java.util.List;

/** What the engine asks of Java's UI, and Java's answers as the engine reads them. */
final class UiListenerTests {
  private UiListenerTests() {}

  static void javasAnswersReachTheEngine() throws Exception {
    DeviceSourceTests.startEngine();
    // Brightness: exactly two values.
    Object[][] brightness = {{null, "false 7 8"}, {new int[] {1, 2, 3}, "false 7 8"}, {new int[] {60, 1}, "true 60 1"}};
    for (Object[] b : brightness) {
      ScriptedHost.values.put("GetScreenBrightnessStatus", b[0]);
      BridgeTests.equal(b[1], HostUI.brightness(), "brightness " + b[1]);
    }
    // The touch: three numbers, none -1.
    String[][] touches = {{null, "-1 0 0 0"}, {"5, -1, 7", "-1 5 -1 7"}, {"5, 6, 7", "1 5 6 7"}, {"5 6", "-1 0 0 0"}};
    for (String[] t : touches) {
      ScriptedHost.values.put("GetCurrentTouchEvent", t[0]);
      BridgeTests.equal(t[1], HostUI.touch(), "touch " + t[0]);
    }
    // Dates through Java's own Calendar.
    int[] newYear = {2027, 1, 1, 9, 30, 15};
    ScriptedHost.values.put("GetFormattedDateTime", "1 Jan 2027 09:30");
    BridgeTests.equal("-15 ", HostUI.formatDate(newYear, 0x104), "date style 4");
    BridgeTests.equal("-15 ", HostUI.formatDate(newYear, 0x001), "no time style");
    ScriptedHost.lastCalendar = null;
    BridgeTests.equal("0 1 Jan 2027 09:30", HostUI.formatDate(newYear, 0x101), "formatted");
    Calendar c = ScriptedHost.lastCalendar;
    BridgeTests.equal("2027 0 1 9 30 15",
        c.get(Calendar.YEAR) + " " + c.get(Calendar.MONTH) + " " + c.get(Calendar.DAY_OF_MONTH) + " "
            + c.get(Calendar.HOUR_OF_DAY) + " " + c.get(Calendar.MINUTE) + " " + c.get(Calendar.SECOND),
        "Java's month from 0");
    BridgeTests.check(BridgeTests.callNames().contains("GetFormattedDateTime(1, 256)"), "styles " + BridgeTests.callNames());
    ScriptedHost.values.put("GetFormattedDateTime", null);
    BridgeTests.equal("-1 ", HostUI.formatDate(newYear, 0x203), "no text");
    // The old landmarks' folder.
    BridgeTests.equal("-11 ", HostUI.oldLandmarks(true), "none");
    ScriptedHost.values.put("GetOldLandmarksPath", "/sdcard/old");
    BridgeTests.equal("0 /sdcard/old", HostUI.oldLandmarks(false), "a folder");

    // Questions: the listener-only one answers at once; the others by id.
    ScriptedHost.clearCalls();
    HostUI.ask(0, 0, 0, null);
    BridgeTests.equal("1 ", HostUI.answers(0), "answered at once");
    BridgeTests.equal(List.of(), BridgeTests.callNames(), "without Java");
    HostUI.ask(1, 0, 0, "Delete the route?");
    HostUI.ask(2, 1, 0, null);
    List<String> calls = BridgeTests.callNames();
    BridgeTests.equal(2, calls.size(), "" + calls);
    BridgeTests.check(calls.get(0).startsWith("OnYesNoConfirmation(") && calls.get(0).endsWith(", Delete the route?)"),
        calls.get(0));
    int yesNo = (Integer) ScriptedHost.calls().get(0).args[0];
    int network = (Integer) ScriptedHost.calls().get(1).args[0];
    Native.JNIConfirmCommonUIOperation(network, 0);
    Native.JNIConfirmCommonUIOperation(yesNo, 1);
    BridgeTests.equal("1 ", HostUI.answers(0), "yes");
    BridgeTests.equal("0 ", HostUI.answers(1), "no network");
    // Social requests: a second one of an id replaces the first; the answer comes once.
    HostUI.ask(3, 0, 9, null);
    HostUI.ask(3, 1, 9, null);
    Native.JNISendSocialNetworkConfirmation(true, 9, "a", "b", "c");
    Native.JNISendSocialNetworkConfirmation(true, 9, "a", "b", "c");
    BridgeTests.equal("", HostUI.answers(0), "the replaced request");
    BridgeTests.equal("1 ", HostUI.answers(1), "the second request, once");
    // The screen controller's social question reaches Java as the request
    // of the network's id; Java's answer comes back to the one that asked.
    ScriptedHost.clearCalls();
    HostUI.ask(4, 0, 1, null);
    BridgeTests.equal(List.of("RequestSocialNetworkConfirmation(1, true)"), BridgeTests.callNames(), "Java asked");
    Native.JNISendSocialNetworkConfirmation(false, 1, "a", "b", "c");
    BridgeTests.equal("0@1 ", HostUI.answers(0), "refused, for Twitter");

    // Full screen hides the status bar the screen adapter counts.
    ScriptedHost.clearCalls();
    BridgeTests.equal(true, HostUI.fullScreen(true), "hidden");
    BridgeTests.equal(false, HostUI.fullScreen(false), "shown");
    BridgeTests.equal(List.of("OnSetFullScreenMode(true)", "OnSetFullScreenMode(false)"), BridgeTests.callNames(), "Java");

    // A fix from the engine writes the last known position, not the current one.
    double[] p = HostUI.positionFix(42.5343, 1.5805);
    BridgeTests.equal("42.5343 1.0 2.0", p[0] + " " + p[2] + " " + p[3], "last known position");
    BridgeTests.check(p[1] != p[0], "the current position untouched: " + p[1]);

    // Plain operations pass their values through.
    ScriptedHost.clearCalls();
    ScriptedHost.values.put("GetCurrentUserAccountName", "Anna");
    ScriptedHost.values.put("GetCurrentUserAccountId", "anna@example.org");
    ScriptedHost.values.put("GetCurrentUserAccountType", 2);
    ScriptedHost.values.put("GetAndroidAPILevel", 33);
    ScriptedHost.values.put("GetEmailAccountsCount", 3);
    BridgeTests.equal("2 Anna anna@example.org 33 3", HostUI.misc(), "the answers");
    BridgeTests.equal(List.of("DisplayMessage(12, Route calculated)", "DisplayMessage(13, null)", "OnSwitchBacklight(true)",
            "GetCurrentUserAccountName()", "GetCurrentUserAccountId()", "GetCurrentUserAccountType()",
            "SetUserAccount(3, Anna, anna@example.org)", "ShareThisApp(Wayline, Try it)", "SetScreenBrightness(40, 0.5)", "GetAndroidAPILevel()",
            "GetEmailAccountsCount()"),
        BridgeTests.callNames(), "the calls in order");
    Native.JNIUninitializePlatform();
  }

  /** The screen controller asks Java as its host: the alerts feature at start-up, and the unmute after a mute from its screens. */
  static void theScreenControllersHostIsJava() throws Exception {
    ScriptedHost.answer("IsFeatureSupported", true);
    DeviceSourceTests.startEngine();
    try {
      BridgeTests.check(BridgeTests.callNames().contains("IsFeatureSupported(4)"),
          "the alerts feature asked: " + BridgeTests.callNames());
      HostController.setMuteOnUi(true);
      BridgeTests.equal(1, NativeEffectTests.state()[1], "muted from the controller's screens");
      ScriptedHost.clearCalls();
      Native.JNISetMute(false);
      BridgeTests.equal(List.of("OnUnmute()"), BridgeTests.filter(BridgeTests.callNames(), "OnUnmute"),
          "Java told of the unmute");
      HostController.setMuteOnUi(false);
    } finally {
      Native.JNIUninitializePlatform();
    }
  }

  /** The controller's online question goes to Java; Java's answer decides whether the action goes ahead. */
  static void theOnlineQuestionIsAnsweredInJava() throws Exception {
    DeviceSourceTests.startEngine();
    try {
      ScriptedHost.clearCalls();
      BridgeTests.equal(false, HostController.onlineAction(1, "Andorra"), "asked first");
      List<String> asked = BridgeTests.filter(BridgeTests.callNames(), "OnYesNoConfirmation");
      BridgeTests.equal(1, asked.size(), "Java asked: " + BridgeTests.callNames());
      BridgeTests.equal(false, HostController.onlineAction(1, "Andorra"), "one question at a time");
      BridgeTests.equal(1, BridgeTests.filter(BridgeTests.callNames(), "OnYesNoConfirmation").size(), "still one");
      Native.JNIConfirmCommonUIOperation(questionId(), 1);
      BridgeTests.equal(true, HostController.onlineAction(1, "Andorra"), "allowed");

      ScriptedHost.clearCalls();
      BridgeTests.equal(false, HostController.onlineAction(2, null), "asked again");
      BridgeTests.equal(1, BridgeTests.filter(BridgeTests.callNames(), "OnYesNoConfirmation").size(),
          "Java asked: " + BridgeTests.callNames());
      Native.JNIConfirmCommonUIOperation(questionId(), 0);
      BridgeTests.equal(false, HostController.onlineAction(2, null), "refused");
      BridgeTests.equal(1, BridgeTests.filter(BridgeTests.callNames(), "OnYesNoConfirmation").size(),
          "a refusal is not asked again");
    } finally {
      Native.JNIUninitializePlatform();
    }
  }

  // The id of the last yes/no question Java was asked.
  private static int questionId() {
    int id = -1;
    for (ScriptedHost.Call call : ScriptedHost.calls())
      if (call.method.equals("OnYesNoConfirmation")) id = (Integer) call.args[0];
    return id;
  }
}
