package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.UIGenericViewData;
import com.tarsel.terra5.mvc.Views;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.zip.CRC32;

/**
 * The list screens through the Java bridge on the started engine: the test
 * list screen opened by the bridge's view factory, read whole through the
 * list natives by a screen dumper and compared with its golden dump, then
 * tapped, filtered and closed. Run under -Xcheck:jni.
 */
public final class ListScreenTests extends HostTestBase {
  private static String out;
  private static String golden;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ScriptedHost.clearCalls();
      ViewCalls.clear();
    }, null);
  }

  static String image(byte[] b) {
    if (b == null) return "null";
    CRC32 crc = new CRC32();
    crc.update(b);
    return b.length + " bytes crc " + Long.toHexString(crc.getValue());
  }

  /** Every reader of UIGenericViewData, as a canonical text. */
  static String dump(long id) {
    StringBuilder d = new StringBuilder();
    d.append("title ").append(q(UIGenericViewData.JNIGetTitle(id))).append('\n');
    d.append("style ").append(UIGenericViewData.JNIGetStyleType(id)).append(" position ")
        .append(UIGenericViewData.JNIGetViewPosition(id)).append(" keyboard ")
        .append(UIGenericViewData.JNIGetKeyboardType(id)).append('\n');
    d.append("expandable ").append(UIGenericViewData.JNIIsExpandable(id)).append(" grid ")
        .append(UIGenericViewData.JNIIsGrid(id)).append(" fast scroll ")
        .append(UIGenericViewData.JNISupportFastScroll(id)).append('/')
        .append(UIGenericViewData.JNIIsFastScrollEnabled(id)).append('\n');
    d.append("filtering ").append(UIGenericViewData.JNISupportsFiltering(id)).append(" dim ")
        .append(UIGenericViewData.JNIDimListWhenFiltering(id)).append(" hint ")
        .append(q(UIGenericViewData.JNIGetFilterHint(id))).append(" filter ")
        .append(q(UIGenericViewData.JNIGetFilter(id))).append('\n');
    int bar = UIGenericViewData.JNIGetFilterBarButtonsCount(id);
    d.append("filter bar ").append(bar);
    for (int i = 0; i <= bar; ++i) d.append(' ').append(q(UIGenericViewData.JNIGetFilterBarButtonLabel(id, i)));
    d.append('\n');
    d.append("no data ").append(q(UIGenericViewData.JNIGetNoDataSimpleText(id))).append(' ')
        .append(q(UIGenericViewData.JNIGetNoDataDetailedText(id))).append(' ')
        .append(image(UIGenericViewData.JNIGetNoDataSectionImage(id, 8, 8))).append('\n');
    int chapters = UIGenericViewData.JNIGetChaptersCount(id);
    d.append("chapters ").append(chapters).append('\n');
    for (int ch = 0; ch < chapters; ++ch) {
      int items = UIGenericViewData.JNIGetItemsCount(id, ch);
      d.append("chapter ").append(ch).append(' ').append(q(UIGenericViewData.JNIGetChapterTitle(id, ch)))
          .append(" items ").append(items).append(" type ").append(UIGenericViewData.JNIGetChapterType(id, ch))
          .append(" expanded ").append(UIGenericViewData.JNIIsChapterExpanded(id, ch)).append(" size ")
          .append(UIGenericViewData.JNIGetChapterItemSize(id, ch)).append(" has ")
          .append(UIGenericViewData.JNIHasSimpleText(id, ch) ? "S" : "-")
          .append(UIGenericViewData.JNIHasDetailedText(id, ch) ? "D" : "-")
          .append(UIGenericViewData.JNIHasSimpleStatusText(id, ch) ? "s" : "-")
          .append(UIGenericViewData.JNIHasDetailedStatusText(id, ch) ? "d" : "-")
          .append(UIGenericViewData.JNIHasContentImage(id, ch) ? "C" : "-")
          .append(UIGenericViewData.JNIHasStatusImage(id, ch) ? "I" : "-")
          .append(UIGenericViewData.JNIHasProgress(id, ch) ? "P" : "-").append(" ratio ")
          .append(UIGenericViewData.JNIGetContentImageAspectRatio(id, ch)).append('\n');
      for (int it = 0; it < items; ++it) {
        d.append("  ").append(it).append(' ').append(q(UIGenericViewData.JNIGetSimpleText(id, ch, it))).append(' ')
            .append(q(UIGenericViewData.JNIGetDetailedText(id, ch, it))).append(' ')
            .append(q(UIGenericViewData.JNIGetSimpleStatusText(id, ch, it))).append(' ')
            .append(q(UIGenericViewData.JNIGetDetailedStatusText(id, ch, it))).append(" wrap ")
            .append(UIGenericViewData.JNIAllowSimpleTextWrapping(id, ch, it) ? "y" : "n")
            .append(UIGenericViewData.JNIAllowDetailedTextWrapping(id, ch, it) ? "y" : "n").append(" rich ")
            .append(UIGenericViewData.JNIHasRichText(id, ch, it)).append(" style ")
            .append(UIGenericViewData.JNIGetItemStyle(id, ch, it)).append(" checked ")
            .append(UIGenericViewData.JNIIsChecked(id, ch, it)).append(" enabled ")
            .append(UIGenericViewData.JNIIsEnabled(id, ch, it)).append(" press ")
            .append(UIGenericViewData.JNIShowSelectionWhenPressed(id, ch, it)).append(" progress ")
            .append(UIGenericViewData.JNIItemHasProgress(id, ch, it)).append(' ')
            .append(UIGenericViewData.JNIGetProgressValue(id, ch, it)).append('\n');
        d.append("    content ").append(image(UIGenericViewData.JNIGetContentImage(id, ch, it, 4, 3)))
            .append(" status ").append(image(UIGenericViewData.JNIGetStatusImage(id, ch, it, 2, 2)));
        int actions = UIGenericViewData.JNIGetItemActionsCount(id, ch, it);
        d.append(" actions ").append(actions);
        for (int a = 0; a <= actions; ++a)
          d.append(' ').append(UIGenericViewData.JNIGetItemActionId(id, ch, it, a)).append('=')
              .append(q(UIGenericViewData.JNIGetItemActionLabel(id, ch, it, a)));
        d.append('\n');
      }
    }
    for (int b = 0; b < 2; ++b) {
      int count = UIGenericViewData.JNIGetButtonsCount(id, b);
      d.append("bar ").append(b).append(" has ").append(UIGenericViewData.JNIHasButtons(id, b)).append(" count ")
          .append(count).append(" unique ").append(UIGenericViewData.JNIHasUniqueButtonSelection(id, b)).append(' ')
          .append(UIGenericViewData.JNIGetUniqueButtonSelectionIndex(id, b)).append('\n');
      for (int i = 0; i <= count; ++i)
        d.append("  ").append(i).append(' ').append(q(UIGenericViewData.JNIGetButtonLabel(id, b, i)))
            .append(" enabled ").append(UIGenericViewData.JNIIsButtonEnabled(id, b, i)).append(" selected ")
            .append(UIGenericViewData.JNIIsButtonSelected(id, b, i)).append(" icon ")
            .append(image(UIGenericViewData.JNIGetButtonIcon(id, b, i, 4, 4))).append('\n');
    }
    return d.toString();
  }

  static void write(String name, String text) throws Exception {
    Files.writeString(Path.of(out, name), text, StandardCharsets.UTF_8);
  }

  /**
   * The row pictures (48 x 48) and status pictures (16 x 16) of the first
   * 40 rows as Java received them, 8 rows a line, into a PNG.
   */
  static void writeSheet(long id) throws Exception {
    java.awt.image.BufferedImage sheet = new java.awt.image.BufferedImage(8 * 72, 5 * 56,
        java.awt.image.BufferedImage.TYPE_INT_ARGB);
    for (int row = 0; row < 40; ++row) {
      int ox = (row % 8) * 72, oy = (row / 8) * 56;
      byte[] content = UIGenericViewData.JNIGetContentImage(id, 1, row, 48, 48);
      byte[] status = UIGenericViewData.JNIGetStatusImage(id, 1, row, 16, 16);
      equal(48 * 48 * 4, content.length, "content picture of row " + row);
      equal(16 * 16 * 4, status.length, "status picture of row " + row);
      paint(sheet, content, 48, ox, oy);
      paint(sheet, status, 16, ox + 52, oy);
    }
    javax.imageio.ImageIO.write(sheet, "png", new File(out, "list-screen-pictures.png"));
  }

  // RGBA bytes of a side x side picture at (ox, oy).
  static void paint(java.awt.image.BufferedImage sheet, byte[] rgba, int side, int ox, int oy) {
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        int i = (y * side + x) * 4;
        int argb = (rgba[i + 3] & 0xFF) << 24 | (rgba[i] & 0xFF) << 16 | (rgba[i + 1] & 0xFF) << 8 | (rgba[i + 2] & 0xFF);
        sheet.setRGB(ox + x, oy + y, argb);
      }
  }

  static long opened;

  static void theFactoryOpensTheScreenAndJavaReadsItWhole() throws Exception {
    long id = HostList.open(false);
    opened = id;
    check(id >= 0, "a view from the bridge's factory");
    List<String> calls = ViewCalls.calls();
    equal(1, calls.size(), "Java calls: " + calls);
    equal("startGenericActivity(" + HostList.activityIdOf(id) + ", " + id + ")", calls.get(0), "open call");
    String text = dump(id);
    write("list-screen-dump.txt", text);
    if (System.getProperty("wayline.demo") != null) {
      String[] lines = text.split("\n");
      for (int i = 0; i < lines.length && i < 16; ++i) System.out.println("java list screen: " + lines[i]);
      System.out.println("java list screen: ... (" + lines.length + " lines, in " + out + "/list-screen-dump.txt)");
    }
    String expected = Files.readString(Path.of(golden), StandardCharsets.UTF_8);
    equal(expected, text, "the dump of the test list (written to " + out + "/list-screen-dump.txt)");
    // The pictures: each pixel (row, x, y, 255) at the size asked.
    byte[] p = UIGenericViewData.JNIGetContentImage(id, 1, 5, 2, 3);
    equal(24, p.length, "2 x 3 picture");
    int at = (2 * 2 + 1) * 4;  // x 1, y 2
    equal("5 1 2 -1", p[at] + " " + p[at + 1] + " " + p[at + 2] + " " + p[at + 3], "pixel (1, 2) of row 5");
    writeSheet(id);
    // Refused sizes give no picture.
    for (int[] s : new int[][] {{0, 4}, {4, -1}, {65536, 65536}, {-65536, -65536}, {1 << 14, 1 << 14}})
      equal(null, UIGenericViewData.JNIGetContentImage(id, 1, 5, s[0], s[1]), s[0] + " x " + s[1]);
    // Ids compare by their low 32 bits.
    equal("Trees", UIGenericViewData.JNIGetTitle(id | (7L << 32)), "title with high bits set");
    equal(null, UIGenericViewData.JNIGetTitle(id + 1000), "an id never registered");
  }

  static void tapsFiltersAndNoticesReachTheController() throws Exception {
    long id = opened;
    UIGenericViewData.JNIOnTap(id, 1, 4);
    UIGenericViewData.JNIOnTap(id, 1, 40);  // outside: nothing
    UIGenericViewData.JNIOnTap(id, 0, 0);
    UIGenericViewData.JNIDidChooseAction(id, 1, 3, 1);
    UIGenericViewData.JNIOnPushButton(id, 0, 2);
    UIGenericViewData.JNIOnPushFilterBarButton(id, 1);
    UIGenericViewData.JNIOnPushKeyboardSubmitButton(id);
    equal(0, UIGenericViewData.JNIOnChangeFastScrollValue(id, "E"), "fast scroll result left alone");
    equal(false, UIGenericViewData.jniOnHardwareButtonPressed(id, 4), "hardware button, default answer");
    UIGenericViewData.JNIDidChangeFilterValue(id, "e");
    equal("tap 1 4;action 1 3 1;button 0 2;filter bar 1;submit;filter 1;", HostList.events(), "delegate calls");
    equal("[didUpdateAllItems(" + id + "), didChangeViewLayout(" + id + ")]", ViewCalls.calls().toString(),
        "Java's notices");
    equal(8, UIGenericViewData.JNIGetItemsCount(id, 1), "rows starting with e");
    equal("Elm 4", UIGenericViewData.JNIGetSimpleText(id, 1, 0), "first row left");
    equal("e", UIGenericViewData.JNIGetFilter(id), "filter");
    UIGenericViewData.JNIDidChangeFilterValue(id, "");
    equal(40, UIGenericViewData.JNIGetItemsCount(id, 1), "filter cleared");
    HostList.events();
    // Many notices in one tick (local references are freed as they go).
    ViewCalls.clear();
    HostList.notify(id, 300);
    List<String> calls = ViewCalls.calls();
    equal(303, calls.size(), "notices");
    equal("didUpdateItemProgress(" + id + ", 1, 7, 0.175)", calls.get(300), "progress notice");
    equal("didUpdateAllButtons(" + id + ", 0)", calls.get(302), "buttons notice");
    List<String> busy = new ArrayList<>();
    for (ScriptedHost.Call c : ScriptedHost.calls()) busy.add(c.toString());
    equal("[JNICallback_showBusyIndicator(" + id + "), JNICallback_hideBusyIndicator(" + id + ")]", busy.toString(),
        "the screen's busy indicator");
  }

  static void javasCloseEndsTheControllerOnTheNextTick() throws Exception {
    long id = opened;
    int live = HostList.live();
    UIGenericViewData.jniNotifyCloseView(id);
    equal("close;", HostList.events(), "close notice");
    check(HostList.registered(id), "registered until the controller goes");
    check(tickUntil(() -> HostList.live() == live - 1), "the controller deleted on a later tick");
    check(!HostList.registered(id), "released with its controller");
    // Every native now gives its missing value.
    equal(null, UIGenericViewData.JNIGetTitle(id), "title");
    equal(0, UIGenericViewData.JNIGetChaptersCount(id), "chapters");
    equal(null, UIGenericViewData.JNIGetContentImage(id, 1, 0, 2, 3), "picture");
    equal(-1, UIGenericViewData.JNIOnChangeFastScrollValue(id, "x"), "fast scroll");
    UIGenericViewData.JNIOnTap(id, 1, 0);
    equal("", HostList.events(), "nothing reaches a released view");
  }

  static void anEngineCloseAsksJavaFirst() throws Exception {
    long id = HostList.open(false);
    equal(opened + 1, id, "the next id of the class");
    HostList.closeFromEngine(id);
    equal("releaseGenericView(" + id + ")", ViewCalls.calls().get(1), "Java asked to close");
    check(HostList.registered(id), "kept until Java reports");
    equal("Trees", UIGenericViewData.JNIGetTitle(id), "still answering");
    UIGenericViewData.jniNotifyCloseView(id);
    check(tickUntil(() -> !HostList.registered(id)), "released after Java's report");
    equal("close;", HostList.events(), "close notice");
  }

  static void sharedIdsAndBackgroundScreens() throws Exception {
    equal("cm", HostList.missingJava(), "a missing class or method calls nothing");
    equal(0, ViewCalls.calls().size(), "Java calls");
    // (The earlier proxy's release finds no entry and keeps the object.)
    equal("second;gone;", HostList.sharedId(), "two proxies under one id");
    long first = HostList.open(true);
    equal(first, HostList.backgroundViewId(), "background id");
    long second = HostList.open(true);
    equal(second, HostList.backgroundViewId(), "background id follows the newest");
    equal("close;", HostList.events(), "the first background screen's controller told it closed");
    check(tickUntil(() -> !HostList.registered(first)), "the first background screen released with its controller");
    long normal = HostList.open(false);
    equal(second, HostList.backgroundViewId(), "a normal screen leaves it");
    equal("[startGenericBackgroundActivity(" + first + "), startGenericBackgroundActivity(" + second
            + "), startGenericActivity(" + HostList.activityIdOf(normal) + ", " + normal + ")]",
        ViewCalls.calls().toString(), "Java calls");
    HostList.closeFromEngine(normal);
    UIGenericViewData.jniNotifyCloseView(normal);
    UIGenericViewData.jniNotifyCloseView(second);
    check(tickUntil(() -> !HostList.registered(normal) && !HostList.registered(second)), "both released");
    HostList.events();
  }

  static void aNewBackgroundMenuEndsThePreviousOne() throws Exception {
    HostList.launchScreen(9);
    long shortcuts = HostList.shortcutsViewId();
    check(shortcuts >= 0, "the shortcuts menu opened: " + shortcuts);
    equal(shortcuts, HostList.backgroundViewId(), "as the background screen");
    HostList.launchScreen(8);
    long main = HostList.backgroundViewId();
    check(main != shortcuts && HostList.registered(main), "the main menu in its place");
    check(tickUntil(() -> !HostList.registered(shortcuts)), "the shortcuts screen released");
    equal(-1L, HostList.shortcutsViewId(), "its controller ended with it");
    ViewCalls.clear();
    equal(false, HostList.refreshMenu(), "no shortcuts menu left to refresh");
    equal(0, ViewCalls.calls().size(), "Java calls: " + ViewCalls.calls());
    // Opened again, the shortcuts menu is a new screen, and a refresh reaches it.
    HostList.launchScreen(9);
    long again = HostList.shortcutsViewId();
    check(again >= 0 && again != shortcuts, "a new shortcuts screen: " + again);
    check(tickUntil(() -> !HostList.registered(main)), "the main menu released in turn");
    ViewCalls.clear();
    equal(true, HostList.refreshMenu(), "the live menu refreshed");
    equal("[didUpdateAllItems(" + again + ")]", ViewCalls.calls().toString(), "Java told");
    UIGenericViewData.jniNotifyCloseView(again);
    check(tickUntil(() -> !HostList.registered(again) && HostList.shortcutsViewId() == -1), "closed by Java");
  }

  /** A text of the byte records: its byte count, then UTF-16LE units. */
  static String recordText(java.nio.ByteBuffer in) {
    int n = in.getInt();
    check(n >= 0 && n % 2 == 0 && n <= in.remaining(), "a text's byte count: " + n);
    char[] units = new char[n / 2];
    for (int i = 0; i < units.length; ++i) units[i] = in.getChar();
    return new String(units);
  }

  static void theFactoryCarriesOutNavigation() throws Exception {
    long id = HostList.open(false);
    synchronized (Native.class) {
      ScriptedHost.unmanagedRecords.clear();
    }
    HostList.factoryRequests(id);
    List<String> calls = new ArrayList<>();
    for (ScriptedHost.Call c : ScriptedHost.calls()) calls.add(c.toString());
    List<byte[]> records;
    synchronized (Native.class) {
      records = new ArrayList<>(ScriptedHost.unmanagedRecords);
    }
    check(records.size() == 3, "three byte records: " + records.size());
    String location = "createUnmanagedView(2, byte[" + records.get(1).length + "])";
    String message = "createUnmanagedView(3, byte[" + records.get(2).length + "])";
    equal("[createUnmanagedView(4), createUnmanagedView(4, Terms), createUnmanagedView(0, byte[0]), " + location
            + ", " + message + ", popToView(" + HostList.activityIdOf(id)
            + "), popToMap(), ShowBackgroundView(true), ShowBackgroundView(false), "
            + "ShowBusyIndicator(true), ShowBusyIndicator(false)]",
        calls.toString(), "calls into Native");

    // The place's compact location record, read back field by field.
    java.nio.ByteBuffer in = java.nio.ByteBuffer.wrap(records.get(1)).order(java.nio.ByteOrder.LITTLE_ENDIAN);
    equal(42.5063, in.getDouble(), "latitude");
    equal(1.5218, in.getDouble(), "longitude");
    // The details title from the screen controller: the place's name.
    equal("Casa", recordText(in), "title");
    List<String> fields = new ArrayList<>();
    for (int i = 0; i < 8; ++i) fields.add(recordText(in));
    equal("[Av. Meritxell, 12, , , Andorra la Vella, , , AND]", fields.toString(), "address fields");
    equal("Av. Meritxell, 12, AND, Andorra la Vella", recordText(in), "one-line address");
    equal(1, in.getInt(), "contact count");
    equal(0, in.getInt(), "contact kind");
    equal("+376 800 002", recordText(in), "telephone");
    equal(0, in.remaining(), "nothing after the record");

    // Its lines for a message: count, then the texts.
    in = java.nio.ByteBuffer.wrap(records.get(2)).order(java.nio.ByteOrder.LITTLE_ENDIAN);
    int count = in.getInt();
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < count; ++i) lines.add(recordText(in));
    equal(0, in.remaining(), "nothing after the lines");
    equal(4, lines.size(), "message lines " + lines);
    equal("Casa", lines.get(0), "message name");
    equal("Av. Meritxell, 12, AND, Andorra la Vella", lines.get(1), "message address");
    check(lines.get(2).startsWith("42.506300 ") && lines.get(2).contains(", 1.521800 "),
        "message coordinates: " + lines.get(2));
    equal("+376 800 002", lines.get(3), "message telephone");
    HostList.closeFromEngine(id);
    UIGenericViewData.jniNotifyCloseView(id);
    check(tickUntil(() -> !HostList.registered(id)), "released");
    HostList.events();
  }

  /** A screen host of another application: the list screens' notices it received. */
  static final class OtherScreens implements Views.Host {
    final List<String> got = new ArrayList<>();

    @Override
    public void didUpdateItemProgress(long viewId, int chapter, int item, float progress) {
      got.add("progress " + viewId + " " + chapter + " " + item);
    }

    @Override
    public void didUpdateAllButtons(long viewId, int bar) {
      got.add("buttons " + viewId + " " + bar);
    }

    @Override
    public void releaseGenericView(long viewId) {
      got.add("release " + viewId);
    }
  }

  static void theNoticesGoToTheInstalledScreenHost() throws Exception {
    long id = HostList.open(false);
    check(id >= 0, "a view");
    OtherScreens other = new OtherScreens();
    try {
      ViewCalls.clear();
      Views.setHost(other);
      HostList.notify(id, 1);
      check(other.got.contains("progress " + id + " 1 7") && other.got.contains("buttons " + id + " 0"),
          "the installed host's notices: " + other.got);
      // No host: the notices and the engine's close reach no one, and the
      // screen stays open until Java reports its close.
      Views.setHost(null);
      HostList.notify(id, 1);
      HostList.closeFromEngine(id);
      check(HostList.registered(id), "kept until Java reports");
    } finally {
      ViewCalls.install();
    }
    equal(List.of(), ViewCalls.calls(), "nothing reached the tests' screen host");
    check(!other.got.contains("release " + id), "no close after the host went: " + other.got);
    UIGenericViewData.jniNotifyCloseView(id);
    check(tickUntil(() -> !HostList.registered(id)), "released after Java's report");
    HostList.events();
  }

  public static void main(String[] argv) throws Exception {
    String root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    golden = System.getProperty("wayline.golden");
    new File(out).mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(320, 240), "an off-screen GL context");
    equal(-1L, HostList.open(false), "no view before the engine starts");
    startEngine(root);
    test("the factory opens the list screen and Java reads it whole",
        ListScreenTests::theFactoryOpensTheScreenAndJavaReadsItWhole);
    test("taps, filters and notices reach the controller", ListScreenTests::tapsFiltersAndNoticesReachTheController);
    test("Java's close ends the controller on the next tick", ListScreenTests::javasCloseEndsTheControllerOnTheNextTick);
    test("an engine close asks Java first", ListScreenTests::anEngineCloseAsksJavaFirst);
    test("shared ids and background screens", ListScreenTests::sharedIdsAndBackgroundScreens);
    test("a new background menu ends the previous one", ListScreenTests::aNewBackgroundMenuEndsThePreviousOne);
    test("the factory carries out navigation", ListScreenTests::theFactoryCarriesOutNavigation);
    test("the notices go to the installed screen host", ListScreenTests::theNoticesGoToTheInstalledScreenHost);
    Native.JNIUninitializePlatform();
    equal(-1L, HostList.open(false), "no view after the engine went");
    finish();
  }
}
