package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/** Landmark records as Java writes and reads them, through the started engine. */
final class LandmarkRecordTests {
  private LandmarkRecordTests() {}

  /** Java's writer of the little-endian records. */
  static final class Writer {
    final ByteBuffer b = ByteBuffer.allocate(4096).order(ByteOrder.LITTLE_ENDIAN);

    Writer i(int v) {
      b.putInt(v);
      return this;
    }

    Writer d(double v) {
      b.putDouble(v);
      return this;
    }

    Writer s(String t) {
      byte[] units = t.getBytes(StandardCharsets.UTF_16LE);
      b.putInt(units.length);
      b.put(units);
      return this;
    }

    byte[] bytes() {
      byte[] out = new byte[b.position()];
      System.arraycopy(b.array(), 0, out, 0, out.length);
      return out;
    }
  }

  static String string(ByteBuffer in) {
    int n = in.getInt();
    byte[] units = new byte[n];
    in.get(units);
    return new String(units, StandardCharsets.UTF_16LE);
  }

  static List<String> strings(byte[] record) {
    ByteBuffer in = ByteBuffer.wrap(record).order(ByteOrder.LITTLE_ENDIAN);
    List<String> out = new ArrayList<>();
    for (int n = in.getInt(); n > 0; --n) out.add(string(in));
    BridgeTests.equal(0, in.remaining(), "bytes after the texts");
    return out;
  }

  /** A shared place as Java's views write it (the form without the second icon id). */
  static byte[] javaRecord(String name, int extrasClaimed) {
    Writer w = new Writer();
    w.i(3).i(1).i(Integer.reverseBytes(1)).d(42.5063).d(-1.5218).d(1023.0).s(name);
    for (int f = 0; f <= 18; ++f) {
      if (f == 12) continue;
      w.s(f == 5 ? "Av. Meritxell" : f == 6 ? "5" : f == 9 ? "Andorra la Vella" : "");
    }
    w.i(extrasClaimed).i(0).s("tel").s("+376 800 800").i(2).s("web").s("visit.ad");
    w.s("Shop \u00e9t\u00e9").i(1).s("Shops").i(-1).s("").s("");
    return w.bytes();
  }

  static void landmarkRecordsCrossBothWays() throws Exception {
    BridgeTests.equal(null, Native.JNIFormatLandmarkForMessage(javaRecord("Casa", 2)), "no engine");
    DeviceSourceTests.startEngine();
    HostLog.start();
    List<String> lines = strings(Native.JNIFormatLandmarkForMessage(javaRecord("Casa \u20ac", 2)));
    String log = HostLog.drain();
    BridgeTests.check(log.contains("DataSerializer::deserialize(ByteBufferInput&, ILandmark&) - Stop (Buffer offset = "),
        log);
    BridgeTests.equal(5, lines.size(), "lines " + lines);
    BridgeTests.equal("Casa \u20ac", lines.get(0), "name");
    BridgeTests.equal("Av. Meritxell, 5, Andorra la Vella", lines.get(1), "address");
    BridgeTests.check(lines.get(2).startsWith("42.506300 ") && lines.get(2).contains(", -1.521800 "), lines.get(2));
    BridgeTests.equal("+376 800 800", lines.get(3), "phone");
    BridgeTests.equal("visit.ad", lines.get(4), "web page");

    // A record claiming more extra fields than it holds is read up to there.
    lines = strings(Native.JNIFormatLandmarkForMessage(javaRecord("Casa", 0x7fffffff)));
    log = HostLog.drain();
    BridgeTests.check(log.contains("does not fit"), log);
    BridgeTests.equal("Casa", lines.get(0), "name before the bad count");
    BridgeTests.equal(3, lines.size(), "no phone read: " + lines);
    HostLog.stop();
    BridgeTests.equal(null, Native.JNIFormatLandmarkForMessage(null), "null record");

    // The engine's record of the current position: the long form.
    long now = System.currentTimeMillis();
    DeviceSourceTests.fix(now, DeviceSourceTests.LAT1, DeviceSourceTests.LON1, 1);
    byte[] record = Native.JNIEngineGetGpsPosAsLandmark();
    BridgeTests.check(record != null, "a record of the position");
    ByteBuffer in = ByteBuffer.wrap(record).order(ByteOrder.LITTLE_ENDIAN);
    int idA = in.getInt(), idB = in.getInt();
    BridgeTests.equal(idB, ByteBuffer.wrap(record, 8, 4).order(ByteOrder.BIG_ENDIAN).getInt(), "id B big-endian");
    in.getInt();
    BridgeTests.equal(-1, idA, "no landmark id");
    BridgeTests.equal(DeviceSourceTests.LAT1, in.getDouble(), "latitude");
    BridgeTests.equal(DeviceSourceTests.LON1, in.getDouble(), "longitude");
    in.getDouble();
    string(in);
    for (int f = 0; f < 18; ++f) BridgeTests.equal("", string(in), "address field " + f);
    BridgeTests.equal(0, in.getInt(), "extra fields");
    BridgeTests.equal("", string(in), "description");
    BridgeTests.equal(0, in.getInt(), "categories");
    BridgeTests.equal(-1, in.getInt(), "icon");
    BridgeTests.equal(-1, in.getInt(), "icon again (long form)");
    BridgeTests.equal("", string(in), "text A");
    BridgeTests.equal("", string(in), "text B");
    string(in);
    string(in);
    for (int n = in.getInt(); n > 0; --n) string(in);
    string(in);
    BridgeTests.equal(0, in.remaining(), "bytes after the record");
    Native.JNIUninitializePlatform();
    BridgeTests.equal(null, Native.JNIEngineGetGpsPosAsLandmark(), "no engine");
  }
}
