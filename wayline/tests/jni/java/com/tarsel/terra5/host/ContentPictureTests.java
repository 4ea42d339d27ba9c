package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * Pictures of the content store through the Java bridge on the engine
 * started over Andorra, against the scripted loopback shop (HTTPS) and
 * content server: the composed download and badge pictures, the store
 * items' state icons and the installed car's preview drawn into Java's
 * shared pixel area; the colour-schemes list walks the shop's catalogue,
 * downloads "Dusk" from the content server and chooses it, and the next
 * frames of Andorra la Vella in Java's GL surface take the scheme's colours.
 * Run under -Xcheck:jni.
 */
public final class ContentPictureTests extends HostTestBase {
  private static String root, out;
  private static LoopbackServer shop, content;
  private static byte[] dusk;

  static final long DUSK = 2L << 32 | 31, ROADSTER = 1L << 32 | 21;
  // The land of the Andorra map in the built-in scheme (R, G, B, A).
  static final int LAND = 0xF0FFE2FF;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ScriptedHost.clearCalls();
      ViewCalls.clear();
    }, null);
  }

  /** A colour (R, G, B, A) at dusk, as the scheme's file has its day colours (content_pictures_writer.cpp). */
  static int duskColour(int rgba) {
    int r = (rgba >>> 24) * 2 / 5, g = (rgba >>> 16 & 0xFF) * 2 / 5, b = (rgba >>> 8 & 0xFF) / 2 + 64;
    return r << 24 | g << 16 | b << 8 | (rgba & 0xFF);
  }

  static boolean near(int a, int b, int tolerance) {
    for (int shift = 8; shift < 32; shift += 8)
      if (Math.abs((a >>> shift & 0xFF) - (b >>> shift & 0xFF)) > tolerance) return false;
    return true;
  }

  static byte[] read(ByteBuffer b, int n) {
    byte[] bytes = new byte[n];
    for (int i = 0; i < n; ++i) bytes[i] = b.get(i);
    return bytes;
  }

  static void fill(ByteBuffer b, byte v) {
    for (int i = 0; i < b.capacity(); ++i) b.put(i, v);
  }

  static int untouched(ByteBuffer b, int from, byte v) {
    int n = 0;
    for (int i = from; i < b.capacity(); ++i) if (b.get(i) == v) ++n;
    return n;
  }

  /** R, G, B of a pixel of a picture read from the buffer (w wide). */
  static int[] rgb(byte[] p, int w, int x, int y) {
    int at = (y * w + x) * 4;
    return new int[] {p[at] & 0xFF, p[at + 1] & 0xFF, p[at + 2] & 0xFF};
  }

  static boolean rgbNear(int[] c, int rgb, int tolerance) {
    return Math.abs(c[0] - (rgb >> 16 & 0xFF)) <= tolerance && Math.abs(c[1] - (rgb >> 8 & 0xFF)) <= tolerance
        && Math.abs(c[2] - (rgb & 0xFF)) <= tolerance;
  }

  // ---- the sheet of what Java read ----

  private static final List<byte[]> sheetPictures = new ArrayList<>();
  private static final List<int[]> sheetSizes = new ArrayList<>();

  static void keep(byte[] picture, int w, int h) {
    sheetPictures.add(picture);
    sheetSizes.add(new int[] {w, h});
  }

  /** The kept pictures side by side at twice their size, on grey. */
  static File writeSheet(String name) throws Exception {
    int width = 8, height = 0;
    for (int[] s : sheetSizes) {
      width += 2 * s[0] + 8;
      height = Math.max(height, 2 * s[1]);
    }
    BufferedImage sheet = new BufferedImage(width, height + 16, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < sheet.getHeight(); ++y)
      for (int x = 0; x < sheet.getWidth(); ++x) sheet.setRGB(x, y, 0xFF808080);
    int left = 8;
    for (int k = 0; k < sheetPictures.size(); ++k) {
      byte[] p = sheetPictures.get(k);
      int w = sheetSizes.get(k)[0], h = sheetSizes.get(k)[1];
      for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x) {
          int i = ((y / 2) * w + x / 2) * 4;
          int a = p[i + 3] & 0xFF;
          // over the grey, by the pixel's alpha
          int r = ((p[i] & 0xFF) * a + 0x80 * (255 - a)) / 255, g = ((p[i + 1] & 0xFF) * a + 0x80 * (255 - a)) / 255,
              b = ((p[i + 2] & 0xFF) * a + 0x80 * (255 - a)) / 255;
          sheet.setRGB(left + x, 8 + y, 0xFF000000 | r << 16 | g << 8 | b);
        }
      left += 2 * w + 8;
    }
    File f = new File(out, name);
    javax.imageio.ImageIO.write(sheet, "png", f);
    return f;
  }

  // ---- the tests ----

  static void theComposedDownloadAndBadgePicturesAreTheControllersIcons() throws Exception {
    ByteBuffer b = (ByteBuffer) Native.JNISetupDirectBuffer(64, 64);
    check(b != null, "the shared area");
    // (kind, value, badge kind, badge value, size)
    int[][] cases = {{1, 50, 0, 0, 48}, {2, 0, 0, 0, 48}, {0, 0, 2, 7, 48}, {1, 100, 3, 0, 32}};
    for (int[] c : cases) {
      String what = c[0] + "," + c[1] + "," + c[2] + "," + c[3] + " at " + c[4];
      fill(b, (byte) 0x5A);
      equal(true, Native.JNIGetComposedIcon(c[0], c[1], c[2], c[3], c[4], c[4]), what);
      byte[] read = read(b, c[4] * c[4] * 4);
      byte[] engine = HostIcons.decorations(c[0], c[1], c[2], c[3], c[4], c[4]);
      check(engine != null, "the controller draws " + what);
      check(java.util.Arrays.equals(engine, read), what + " as the controller's icons draw it");
      equal(64 * 64 * 4 - c[4] * c[4] * 4, untouched(b, c[4] * c[4] * 4, (byte) 0x5A), "nothing beyond " + what);
      keep(read, c[4], c[4]);
    }
    // The bar at half: the progress colour left of its middle, the grey
    // right of it, the download background (the root's icon 24047) above.
    byte[] bar = HostIcons.decorations(1, 50, 0, 0, 48, 48);
    check(rgbNear(rgb(bar, 48, 12, 34), 0xE16941, 2), "the progress at 12,34: " + java.util.Arrays.toString(rgb(bar, 48, 12, 34)));
    check(rgbNear(rgb(bar, 48, 36, 34), 0x9D9E9D, 2), "the grey at 36,34: " + java.util.Arrays.toString(rgb(bar, 48, 36, 34)));
    int[] bg = ShopTests.iconColour(24047);
    check(rgbNear(rgb(bar, 48, 40, 4), bg[0] << 16 | bg[1] << 8 | bg[2], 2), "the download background");
    // An unknown badge kind: false and the log.
    HostShop.engineLog();
    equal(false, Native.JNIGetComposedIcon(0, 0, 9, 0, 48, 48), "an unknown badge");
    String log = HostShop.engineLog();
    check(log.contains("IconsManager::GetLaneIcon failed!"), log);
    equal(false, Native.JNIGetComposedIcon(1, 50, 0, 0, 65, 64), "beyond the set-up size");
  }

  static void theInstalledCarsPreviewReachesJavaAtItsOwnSize() throws Exception {
    ByteBuffer b = (ByteBuffer) Native.JNISetupDirectBuffer(64, 64);
    BufferedImage preview = javax.imageio.ImageIO.read(new File(root, "roadster_preview.png"));
    int w = preview.getWidth(), h = preview.getHeight();
    equal(40 + "x" + 24, w + "x" + h, "the preview's size");
    fill(b, (byte) 0x5A);
    equal(false, Native.JNIGetCarPreviewIcon(1L << 32 | 99), "a car in neither list");
    equal(false, Native.JNIGetCarPreviewIcon(DUSK), "a colour scheme has no car preview");
    equal(64 * 64 * 4, untouched(b, 0, (byte) 0x5A), "pixels untouched");
    equal(true, Native.JNIGetCarPreviewIcon(ROADSTER), "the installed car");
    byte[] read = read(b, w * h * 4);
    int wrong = 0;
    String first = "";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int p = preview.getRGB(x, y);
        int[] c = rgb(read, w, x, y);
        // (Away from the picture's edges: the drawing smooths across them.)
        boolean flat = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int xx = Math.min(w - 1, Math.max(0, x + dx)), yy = Math.min(h - 1, Math.max(0, y + dy));
            flat &= preview.getRGB(xx, yy) == p;
          }
        if (flat && (!rgbNear(c, p & 0xFFFFFF, 2) || (read[(y * w + x) * 4 + 3] & 0xFF) != 255)) {
          if (wrong++ == 0)
            first = x + "," + y + " " + java.util.Arrays.toString(c) + " a " + (read[(y * w + x) * 4 + 3] & 0xFF)
                + " for " + Integer.toHexString(p);
        }
      }
    equal(0, wrong, "the preview's pixels as Java reads them (first " + first + ")");
    // The red body and a black wheel.
    check(rgbNear(rgb(read, w, 20, 12), 0xE02020, 1), "the body");
    check(rgbNear(rgb(read, w, 11, 18), 0x000000, 1), "a wheel");
    check(rgbNear(rgb(read, w, 2, 2), 0xFFFFFF, 1), "the white round it");
    equal(64 * 64 * 4 - w * h * 4, untouched(b, w * h * 4, (byte) 0x5A), "nothing beyond the preview");
    keep(read, w, h);
    // The installed car's state icon: installed.
    equal(true, Native.JNIGetItemStatusIcon(ROADSTER, 16, 16), "the car's state");
    equal(22015, ShopTests.statusIcon(read(b, 16 * 16 * 4)), "installed");
    // A set-up smaller than the preview: refused, nothing drawn.
    ByteBuffer small = (ByteBuffer) Native.JNISetupDirectBuffer(32, 16);
    fill(small, (byte) 0x5A);
    equal(false, Native.JNIGetCarPreviewIcon(ROADSTER), "a preview larger than the set-up");
    equal(32 * 16 * 4, untouched(small, 0, (byte) 0x5A), "the small area untouched");
  }

  static Path settingsFile() throws Exception {
    try (Stream<Path> files = Files.walk(Path.of(root))) {
      List<Path> found = files.filter(p -> p.getFileName().toString().equals("Settings.ini")).collect(Collectors.toList());
      return found.isEmpty() ? null : found.get(0);
    }
  }

  static int[] frame() {
    int[] f = new int[200 * 120];
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) f[y * 200 + x] = HostGL.pixel(4 * x + 2, 4 * y + 2);
    return f;
  }

  static void settle(int ticks) throws InterruptedException {
    for (int i = 0; i < ticks; ++i) {
      Native.JNIEngineNotifyObservers();
      Thread.sleep(10);
    }
  }

  static void theSchemesListDownloadsDuskAndTheMapTakesItsColours() throws Exception {
    // Andorra la Vella under the middle of the surface, close enough for
    // its streets.
    HostPlaces.hideBubble();
    Native.JNIHandleIntentURI("geo:42.5063,1.5218?z=82");
    HostPlaces.hideBubble();
    check(tickUntil(() -> HostPlaces.zoomLevel() == 82), "zoomed in: " + HostPlaces.zoomLevel());
    settle(60);
    File before = new File(out, "andorra_la_vella_default.png");
    HostGL.writePng(before.getPath());
    double[] centre = HostPlaces.mapPoint(400, 240);
    check(centre != null && Math.abs(centre[0] - 42.5063) < 0.001 && Math.abs(centre[1] - 1.5218) < 0.001,
        "the town under the middle: " + (centre == null ? null : centre[0] + "," + centre[1]));
    int[][] land = {{5, 5}, {795, 5}, {200, 100}, {700, 400}};
    for (int[] p : land)
      equal(Integer.toHexString(LAND), Integer.toHexString(HostGL.pixel(p[0], p[1])),
          "the built-in land at " + p[0] + "," + p[1] + "; see " + before);
    // (Online, the loopback map service has no tiles of the town's streets:
    // the land alone. The town's name came only from the map read at the
    // start, whose street-level view shows no settlement names.)
    String labels = HostPlaces.cityLabels();
    equal("", labels, "no settlement names without the town's tiles");
    int[] day = frame();

    // The list: the built-in row, then the catalogue's Dusk to download.
    equal(1, HostShop.openScreen(4), "the launcher's answer");
    long id = ShopTests.newestView("startGenericActivity");
    check(id >= 0, "a list screen opened: " + ViewCalls.calls());
    check(tickUntil(() -> ShopTests.find(id, "Dusk") != null), "Dusk listed: " + ShopTests.rows(id));
    int[] at = ShopTests.find(id, "Dusk");
    equal(1, shop.requests("/shop_list_catalog").size(), "one catalogue request");
    check(at[0] > 0 || at[1] > 0, "the built-in row first");
    equal(22016, ShopTests.statusIcon(UIGenericViewData.JNIGetStatusImage(id, at[0], at[1], 16, 16)),
        "Dusk to download");
    // Its state icon, as the row shows it, through the shared area.
    ByteBuffer b = (ByteBuffer) Native.JNISetupDirectBuffer(32, 32);
    fill(b, (byte) 0x5A);
    equal(false, Native.JNIGetItemStatusIcon(2L << 32 | 77, 16, 16), "an item no one knows");
    equal(32 * 32 * 4 - 16 * 16 * 4, untouched(b, 0, (byte) 0x5A), "only its 16 x 16 cleared");
    equal(true, Native.JNIGetItemStatusIcon(DUSK, 16, 16), "Dusk's state");
    byte[] absent = read(b, 16 * 16 * 4);
    equal(22016, ShopTests.statusIcon(absent), "absent, as its row");
    keep(absent, 16, 16);

    // A tap downloads it from the content server.
    check(content.script("/tq7_content", "[" + LoopbackServer.reply(200, dusk, null) + "]"), "scripted");
    UIGenericViewData.JNIOnTap(id, at[0], at[1]);
    check(tickUntil(() -> {
      int[] d = ShopTests.find(id, "Dusk");
      return d != null && ShopTests.statusIcon(UIGenericViewData.JNIGetStatusImage(id, d[0], d[1], 16, 16)) == 22015;
    }), "Dusk installed: " + ShopTests.rows(id));
    long downloads = content.requests().stream().filter(r -> r.path.startsWith("/tq7_content?type=2&id=31&")).count();
    equal(1L, downloads, "one download of the scheme");
    equal(true, Native.JNIGetItemStatusIcon(DUSK, 16, 16), "Dusk's state again");
    byte[] installed = read(b, 16 * 16 * 4);
    equal(22015, ShopTests.statusIcon(installed), "installed, as its row");
    keep(installed, 16, 16);
    // Not chosen yet: the built-in colours.
    settle(10);
    equal(Integer.toHexString(LAND), Integer.toHexString(HostGL.pixel(5, 5)), "not chosen yet");

    // Chosen: stored at once, the screen closes, the map takes its colours.
    HostShop.engineLog();
    at = ShopTests.find(id, "Dusk");
    UIGenericViewData.JNIOnTap(id, at[0], at[1]);
    check(ViewCalls.calls().contains("releaseGenericView(" + id + ")"), "the list closes: " + ViewCalls.calls());
    Path settings = settingsFile();
    check(settings != null, "the settings file under " + root);
    String stored = SettingsTests.iniValue(settings, "colorscheme");
    check(stored.endsWith("Data/ColorSchemes/Dusk_31.lgd"), "the scheme's file stored: " + stored);
    String log = HostShop.engineLog();
    check(log.contains("Set color scheme [" + stored + "]"), "the store set it on the map: " + log);
    int duskLand = duskColour(LAND);
    check(tickUntil(() -> HostGL.pixel(5, 5) == duskLand), "the land at dusk: " + Integer.toHexString(HostGL.pixel(5, 5))
        + " for " + Integer.toHexString(duskLand));
    settle(60);
    File after = new File(out, "andorra_la_vella_dusk.png");
    HostGL.writePng(after.getPath());
    for (int[] p : land)
      equal(Integer.toHexString(duskLand), Integer.toHexString(HostGL.pixel(p[0], p[1])),
          "the land at dusk at " + p[0] + "," + p[1] + "; see " + after);
    // The whole frame: what the scheme colours (the land, the labels)
    // in its dusk colours.
    int[] evening = frame();
    int same = 0, kept = 0;
    for (int i = 0; i < day.length; ++i) {
      if (near(evening[i], duskColour(day[i]), 3)) ++same;
      if (near(evening[i], day[i], 3)) ++kept;
    }
    check(same > day.length * 9 / 10, "the frame in the scheme's colours: " + same + " of " + day.length + "; see " + after);
    check(kept < day.length / 50, "little left of the day colours: " + kept);
    if (System.getProperty("wayline.demo") != null)
      System.out.println("java host frames of Andorra la Vella before and after choosing Dusk: " + before + " " + after);
  }

  public static void main(String[] argv) throws Exception {
    root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    ShopFixtures.protoDir = System.getProperty("wayline.proto");
    new File(out).mkdirs();
    LoopbackServer[] servers = ShopTests.startServers(root, out);
    shop = servers[0];
    content = servers[1];
    dusk = Files.readAllBytes(Path.of(root, "Dusk.content"));
    check(shop.script("/shop_login", ShopTests.replies(ShopFixtures.record("Login", "result: 0 session: \"S1\""))),
        "login scripted");
    byte[] schemes = ShopFixtures.item("type: 2 id: 31 name: \"Dusk\" file_name: \"Dusk.lgd\" size: " + dusk.length);
    check(shop.script("/shop_list_catalog", ShopTests.replies(schemes)), "catalogue scripted");

    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(800, 480), "an off-screen GL context");
    HostShop.trust(new File(new File(out, "tls"), "cert.pem").getPath());
    ScriptedHost.answer("JNICallback_EnableGpsService", true);
    ScriptedHost.answer("JNICallback_IsPositionSourceAvailable", true);
    startEngine(root);
    check(HostShop.captureLog(true), "the engine's log");
    HostNetwork.setServicesDirectory(content.base("http"));
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    // Standing in Andorra la Vella (guidance reads its map) before the
    // engine goes online.
    LinkActionTests.fix();
    check(HostShop.start(), "the shop made");
    Native.JNIConnectionStatusChanged(1, 0, null, 0);
    check(tickUntil(() -> {
      String s = HostShop.state();
      return s != null && s.startsWith("1 1 1");
    }), "the shop usable: " + HostShop.state());
    test("the composed download and badge pictures are the controller's icons",
        ContentPictureTests::theComposedDownloadAndBadgePicturesAreTheControllersIcons);
    test("the installed car's preview reaches Java at its own size",
        ContentPictureTests::theInstalledCarsPreviewReachesJavaAtItsOwnSize);
    test("the schemes list downloads Dusk and the map takes its colours",
        ContentPictureTests::theSchemesListDownloadsDuskAndTheMapTakesItsColours);
    File sheet = writeSheet("content_pictures.png");
    if (System.getProperty("wayline.demo") != null)
      System.out.println("java host content pictures (composed, car preview, Dusk's states): " + sheet);
    ShopTests.finishWith(shop, content);
  }
}
