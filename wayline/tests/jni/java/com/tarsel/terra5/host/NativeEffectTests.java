package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.List;

/**
 * The natives of Native on a started engine over the Andorra root: each reaches its engine target, and the table
 * says which effect of that target Java sees.
 */
final class NativeEffectTests {
  private NativeEffectTests() {}

  interface Effect {
    void run() throws Exception;
  }

  static final class Row {
    final String natives;
    final Effect effect;

    Row(String natives, Effect effect) {
      this.natives = natives;
      this.effect = effect;
    }
  }

  static int[] state() {
    int[] s = HostController.state();
    BridgeTests.check(s != null, "a screen controller");
    return s;
  }

  /** Whether the controller's UI sound player hands a text to Java's speech engine. */
  static boolean speaks(String text) {
    Native.clearCalls();
    HostController.say(text);
    List<String> spoken = SpeechTests.spoken();
    if (!spoken.isEmpty()) Native.JNITTSPlayerNotifyFinished();
    return spoken.contains("JNICallback_TTS_OnPlayerSpeak(" + text + ")");
  }

  static int iconOf(byte[] record) {
    BridgeTests.check(record != null && record.length == 4, "an icon record of one int");
    return ByteBuffer.wrap(record).order(ByteOrder.LITTLE_ENDIAN).getInt();
  }

  static final Row[] ROWS = {
    new Row("JNISetMute", () -> {
      BridgeTests.check(speaks("Turn left"), "spoken before the mute");
      Native.JNISetMute(true);
      BridgeTests.equal(1, state()[1], "muted");
      BridgeTests.equal(1, HostController.boolSetting(1), "the Mute setting on");
      BridgeTests.check(!speaks("Turn right"), "nothing spoken while muted");
      Native.JNISetMute(false);
      BridgeTests.equal(0, state()[1], "not muted");
      BridgeTests.check(speaks("Keep left"), "spoken again");
    }),
    new Row("JNIOnEnterBackground, JNIOnEnterForeground", () -> {
      Native.JNIOnEnterBackground();
      BridgeTests.equal(1, state()[0], "in the background");
      Native.JNIOnEnterForeground();
      BridgeTests.equal(0, state()[0], "in the foreground");
    }),
    new Row("JNISetPhoneCallState", () -> {
      BridgeTests.equal(7, HostController.setVolume(7), "the volume before the call");
      Native.JNISetPhoneCallState(1);
      BridgeTests.equal(0, state()[2], "faded for the call");
      Native.JNISetPhoneCallState(2);
      BridgeTests.equal(0, state()[2], "still faded");
      Native.JNISetPhoneCallState(0);
      BridgeTests.equal(7, state()[2], "restored after the call");
    }),
    new Row("JNIGetUseMetric", () -> {
      int stored = HostController.intSetting(48);
      for (int units : new int[] {1, 2, 0}) {
        BridgeTests.check(HostController.setInt(48, units), "units " + units + " stored");
        BridgeTests.equal(units == 0, Native.JNIGetUseMetric(), "metric at units " + units);
      }
      HostController.setInt(48, stored);
    }),
    new Row("JNIGetMapColorSetting", () -> {
      int stored = HostController.intSetting(49);
      for (int mode : new int[] {2, 0}) {
        BridgeTests.check(HostController.setInt(49, mode), "night colours " + mode + " stored");
        BridgeTests.equal(mode, Native.JNIGetMapColorSetting(), "night colours");
      }
      HostController.setInt(49, stored);
    }),
    new Row("JNIIsFirstAppRun, JNICanUseLocation", () -> {
      for (boolean on : new boolean[] {true, false}) {
        BridgeTests.check(HostController.setBool(29, on) && HostController.setBool(41, on), "settings stored");
        BridgeTests.equal(on, Native.JNIIsFirstAppRun(), "first run");
        BridgeTests.equal(on, Native.JNICanUseLocation(), "location allowed");
      }
    }),
    new Row("JNIEnableAugmentedReality", () -> {
      Native.JNIEnableAugmentedReality(true);
      BridgeTests.equal(1, HostController.boolSetting(30), "augmented reality on");
      Native.JNIEnableAugmentedReality(false);
      BridgeTests.equal(0, HostController.boolSetting(30), "augmented reality off");
    }),
    new Row("JNIGetCountryNameByIso, JNIGetCountryFlagByIso", () -> {
      BridgeTests.equal("Andorra", Native.JNIGetCountryNameByIso("AND"), "the country's name");
      BridgeTests.equal(null, Native.JNIGetCountryNameByIso("XYZ"), "no country");
      int flag = iconOf(Native.JNIGetCountryFlagByIso("AND"));
      BridgeTests.check(flag > 0, "Andorra's flag icon: " + flag);
      BridgeTests.check(flag != iconOf(Native.JNIGetCountryFlagByIso("ESP")), "Spain's flag is another icon");
      BridgeTests.equal(-1, iconOf(Native.JNIGetCountryFlagByIso("XYZ")), "no flag");
    }),
    new Row("JNISetDpi", () -> {
      Native.JNISetDpi(320, 300);
      int[] s = state();
      BridgeTests.equal("320 300", s[4] + " " + s[5], "the engine's screen density");
    }),
    new Row("JNISetOrientation", () -> {
      Native.JNISetOrientation(1);
      BridgeTests.equal(1, state()[3], "the layout's orientation");
      Native.JNISetOrientation(0);
      BridgeTests.equal(0, state()[3], "back");
    }),
    new Row("JNIGetURL", () -> {
      String terms = Native.JNIGetURL(1);
      BridgeTests.check(terms != null && terms.contains("/terms-for-online-sales/"), "the sales terms: " + terms);
      BridgeTests.check(Native.JNIGetURL(2).contains("/privacy-policy/"), "the privacy policy");
      BridgeTests.equal("", Native.JNIGetURL(9), "no page of that kind");
    }),
    new Row("JNIGetEmailSubject", () -> {
      String subject = Native.JNIGetEmailSubject("abc", 0);
      BridgeTests.check(subject != null && subject.contains(" - User feedback (") && subject.contains("ABC"),
          "the feedback subject: " + subject);
      BridgeTests.equal(null, Native.JNIGetEmailSubject("abc", 3), "no subject of that kind");
    }),
    new Row("JNIEngineIsNavigationActive, JNIEngineIsSimulationActive, JNIIsARMode", () -> {
      // Nothing guided, simulated or seen through the camera after start-up.
      BridgeTests.equal(false, Native.JNIEngineIsNavigationActive(), "no guidance");
      BridgeTests.equal(false, Native.JNIEngineIsSimulationActive(), "no simulation");
      BridgeTests.equal(false, Native.JNIIsARMode(), "no augmented reality");
    }),
    new Row("JNIUpdateMapControl", () -> {
      BridgeTests.equal(true, Native.JNIUpdateMapControl(10, 10, 0, 0), "a controller to ask");
    }),
  };

  static void eachNativeReachesItsTarget() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.check(HostIcons.hasController(), "a screen controller after start-up");
    try {
      for (Row r : ROWS) {
        try {
          r.effect.run();
        } catch (AssertionError e) {
          throw new AssertionError(r.natives + ": " + e.getMessage(), e);
        }
      }
    } finally {
      Native.JNIUninitializePlatform();
    }
    // Without an engine the same natives give their missing values again.
    BridgeTests.equal(true, Native.JNIGetUseMetric(), "metric without an engine");
    BridgeTests.equal(null, Native.JNIGetCountryNameByIso("AND"), "no country without an engine");
    BridgeTests.equal(null, Native.JNIGetURL(1), "no page without an engine");
  }

  /** The position saved on Java's request is the one the next start begins with. */
  static void theSavedPositionIsTheNextStartsLastKnown() throws Exception {
    DeviceSourceTests.startEngine();
    long now = System.currentTimeMillis();
    DeviceSourceTests.fix(now, DeviceSourceTests.LAT1, DeviceSourceTests.LON1, 3);
    BridgeTests.tick(5);
    Native.clearCalls();
    Native.JNISaveLastKnownPosition();
    List<Native.Call> saved = new java.util.ArrayList<>();
    for (Native.Call c : Native.calls())
      if (c.method.equals("SetLastKnownPosition")) saved.add(c);
    BridgeTests.equal(1, saved.size(), "the position handed to Java: " + Native.calls());
    String text = (String) saved.get(0).args[0];
    BridgeTests.check(text != null && !text.isEmpty(), "a position text");
    Native.JNIUninitializePlatform();
    Native.clearCalls();
    Native.values.put("GetLastKnownPosition", text);
    DeviceSourceTests.startEngine();
    try {
      double[] k = HostSources.lastKnown();
      BridgeTests.check(k != null && k[2] == 1.0, "a last known position at the next start");
      BridgeTests.check(DeviceSourceTests.metres(DeviceSourceTests.LAT1, DeviceSourceTests.LON1, k[0], k[1]) < 5.0,
          "the saved fix: " + k[0] + ", " + k[1] + " from \"" + text + "\"");
    } finally {
      Native.JNIUninitializePlatform();
      Native.values.remove("GetLastKnownPosition");
    }
  }
}
