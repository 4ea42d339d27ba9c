package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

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

  static int iconOf(byte[] record) {
    BridgeTests.check(record != null && record.length == 4, "an icon record of one int");
    return ByteBuffer.wrap(record).order(ByteOrder.LITTLE_ENDIAN).getInt();
  }

  static final Row[] ROWS = {
    new Row("JNISetMute", () -> {
      BridgeTests.equal(0, state()[1], "not muted after start-up");
      Native.JNISetMute(true);
      BridgeTests.equal(1, state()[1], "muted");
      BridgeTests.equal(1, HostController.boolSetting(1), "the Mute setting on");
      Native.JNISetMute(false);
      BridgeTests.equal(0, state()[1], "not muted");
      BridgeTests.equal(0, HostController.boolSetting(1), "the Mute setting off");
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
      int firstRun = HostController.boolSetting(29), location = HostController.boolSetting(41);
      for (boolean on : new boolean[] {true, false}) {
        BridgeTests.check(HostController.setBool(29, on) && HostController.setBool(41, on), "settings stored");
        BridgeTests.equal(on, Native.JNIIsFirstAppRun(), "first run");
        BridgeTests.equal(on, Native.JNICanUseLocation(), "location allowed");
      }
      HostController.setBool(29, firstRun == 1);
      HostController.setBool(41, location == 1);
    }),
    new Row("JNIEnableAugmentedReality", () -> {
      int stored = HostController.boolSetting(30);
      Native.JNIEnableAugmentedReality(true);
      BridgeTests.equal(1, HostController.boolSetting(30), "augmented reality on");
      Native.JNIEnableAugmentedReality(false);
      BridgeTests.equal(0, HostController.boolSetting(30), "augmented reality off");
      Native.JNIEnableAugmentedReality(stored == 1);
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
    // Frames on Java's surface: the controller's navigation layout is made by them.
    BridgeTests.check(HostGL.resize(800, 480) && HostGL.makeCurrent(), "Java's surface");
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    BridgeTests.tick(20);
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

  /** Java's request to save the last known position reaches Java's UI listener once per request. */
  static void theLastKnownPositionIsSavedOnRequest() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.tick(2);
    try {
      for (int n = 1; n <= 2; ++n) {
        Native.clearCalls();
        Native.JNISaveLastKnownPosition();
        BridgeTests.equal(1, BridgeTests.filter(BridgeTests.callNames(), "SetLastKnownPosition").size(),
            "request " + n + ": " + Native.calls());
      }
    } finally {
      Native.JNIUninitializePlatform();
    }
    Native.clearCalls();
    Native.JNISaveLastKnownPosition();
    BridgeTests.equal(0, Native.calls().size(), "nothing without an engine");
  }
}
