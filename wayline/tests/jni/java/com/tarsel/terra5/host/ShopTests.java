package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.GenericDialogData;
import com.tarsel.terra5.mvc.GenericFormData;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * The content shop through the Java bridge on the started engine, against
 * the scripted loopback shop (HTTPS, a certificate the engine is told to
 * trust) and content server (the services directory, the online map service
 * and the content downloads): Java reports the network, the engine goes
 * online and the shop logs in once, anonymously and silently; Java opens the
 * maps list through the launcher and reads it whole, taps Monaco and sees it
 * installed; Java signs in with an address through the account screens'
 * list and form, the shop's hint opens the verify dialog and the account
 * reaches the host's store. Run under -Xcheck:jni.
 */
public final class ShopTests extends HostTestBase {
  private static String out;
  private static LoopbackServer shop, content;
  private static byte[] monaco;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ScriptedHost.clearCalls();
      ViewCalls.clear();
    }, null);
  }

  // ---- the services list and the shop's records ----

  static byte[] varint(long v) {
    ByteArrayOutputStream o = new ByteArrayOutputStream();
    do {
      int b = (int) (v & 0x7F);
      v >>>= 7;
      o.write(v != 0 ? b | 0x80 : b);
    } while (v != 0);
    return o.toByteArray();
  }

  /** One record of the services directory: the service id and its base address. */
  static byte[] service(int id, String address) {
    byte[] a = address.getBytes(StandardCharsets.US_ASCII);
    return ShopFixtures.concat(new byte[] {3}, varint(8), varint(id), varint(2 * 8 + 2), varint(a.length), a,
        new byte[] {4});
  }

  static String replies(byte[]... bodies) {
    StringBuilder s = new StringBuilder("[");
    for (int i = 0; i < bodies.length; ++i) s.append(i == 0 ? "" : ", ").append(LoopbackServer.reply(200, bodies[i], null));
    return s.append(']').toString();
  }

  // ---- what Java reads of a screen ----

  /** The view id of the newest call of the kind ("startGenericActivity", "createView", "createDialog"); -1 when none. */
  static long newestView(String kind) {
    long id = -1;
    for (String c : ViewCalls.calls()) {
      if (!c.startsWith(kind + "(")) continue;
      String[] args = c.substring(kind.length() + 1, c.length() - 1).split(", ");
      id = Long.parseLong(args[kind.equals("createDialog") ? 0 : 1]);
    }
    return id;
  }

  static final int[] kStatusIcons = {22014, 22015, 22016, 22017, 22018, 22107};

  /** The colour the host's icon file gives an icon away from its black corner (icon_db_writer.cpp). */
  static int[] iconColour(int id) {
    return new int[] {(id * 40) & 0xFF, (255 - id * 20) & 0xFF, (id * 90 + 30) & 0xFF};
  }

  /** The icon id whose colour a 16 x 16 status picture shows at its far corner; 0 without a picture, -1 unknown. */
  static int statusIcon(byte[] rgba) {
    if (rgba == null) return 0;
    int at = (15 * 16 + 15) * 4;
    for (int id : kStatusIcons) {
      int[] c = iconColour(id);
      boolean same = true;
      for (int k = 0; k < 3; ++k) same &= Math.abs((rgba[at + k] & 0xFF) - c[k]) <= 2;
      if (same) return id;
    }
    return -1;
  }

  /** One row of a list screen as Java read it. */
  static final class Row {
    String chapter, text, detail, status;
    int icon, actions;
    List<String> actionTexts = new ArrayList<>();
    boolean progress;
    byte[] picture;

    @Override
    public String toString() {
      return chapter + " | " + text + " | " + status + " | icon " + icon + " | progress " + progress + " | actions "
          + actions + " " + actionTexts;
    }
  }

  static List<Row> rows(long id) {
    List<Row> rows = new ArrayList<>();
    int chapters = UIGenericViewData.JNIGetChaptersCount(id);
    for (int ch = 0; ch < chapters; ++ch) {
      int items = UIGenericViewData.JNIGetItemsCount(id, ch);
      for (int it = 0; it < items; ++it) {
        Row r = new Row();
        r.chapter = UIGenericViewData.JNIGetChapterTitle(id, ch);
        r.text = UIGenericViewData.JNIGetSimpleText(id, ch, it);
        r.detail = UIGenericViewData.JNIGetDetailedText(id, ch, it);
        r.status = UIGenericViewData.JNIGetSimpleStatusText(id, ch, it);
        r.picture = UIGenericViewData.JNIGetStatusImage(id, ch, it, 16, 16);
        r.icon = statusIcon(r.picture);
        r.progress = UIGenericViewData.JNIItemHasProgress(id, ch, it);
        r.actions = UIGenericViewData.JNIGetItemActionsCount(id, ch, it);
        for (int a = 0; a < r.actions; ++a)
          r.actionTexts.add(UIGenericViewData.JNIGetItemActionId(id, ch, it, a) + "="
              + UIGenericViewData.JNIGetItemActionLabel(id, ch, it, a));
        rows.add(r);
      }
    }
    return rows;
  }

  /** The chapter and row of the map named name; null when the list has none. */
  static int[] find(long id, String name) {
    int chapters = UIGenericViewData.JNIGetChaptersCount(id);
    for (int ch = 0; ch < chapters; ++ch)
      for (int it = 0; it < UIGenericViewData.JNIGetItemsCount(id, ch); ++it)
        if (name.equals(UIGenericViewData.JNIGetSimpleText(id, ch, it))) return new int[] {ch, it};
    return null;
  }

  /**
   * The maps list as Java received it, into the output folder: each
   * chapter's title, then per row its status picture (twice its size), name,
   * price and actions. The top of each row's picture, by row.
   */
  static List<Integer> writeSheet(List<Row> rows, String name) throws Exception {
    int lines = rows.size();
    String last = null;
    for (Row r : rows)
      if (!r.chapter.equals(last)) {
        ++lines;
        last = r.chapter;
      }
    BufferedImage sheet = new BufferedImage(420, 8 + lines * 40, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < sheet.getHeight(); ++y)
      for (int x = 0; x < sheet.getWidth(); ++x) sheet.setRGB(x, y, 0xFFFFFFFF);
    List<Integer> tops = new ArrayList<>();
    int y = 4;
    last = null;
    for (Row r : rows) {
      if (!r.chapter.equals(last)) {
        for (int py = y; py < y + 32; ++py)
          for (int px = 0; px < sheet.getWidth(); ++px) sheet.setRGB(px, py, 0xFFDDDDEE);
        SheetText.draw(sheet, r.chapter, 8, y + 8, 3, 0xFF000000);
        y += 40;
        last = r.chapter;
      }
      tops.add(y);
      if (r.picture != null)
        for (int py = 0; py < 32; ++py)
          for (int px = 0; px < 32; ++px) {
            int i = ((py / 2) * 16 + px / 2) * 4;
            byte[] p = r.picture;
            sheet.setRGB(8 + px, y + py,
                (p[i + 3] & 0xFF) << 24 | (p[i] & 0xFF) << 16 | (p[i + 1] & 0xFF) << 8 | (p[i + 2] & 0xFF));
          }
      SheetText.draw(sheet, r.text, 52, y + 2, 2, 0xFF000000);
      SheetText.draw(sheet, r.status == null ? "" : r.status, 52, y + 18, 2, 0xFF505050);
      SheetText.draw(sheet, String.join(" ", r.actionTexts), 260, y + 10, 2, 0xFF800000);
      y += 40;
    }
    javax.imageio.ImageIO.write(sheet, "png", new File(out, name));
    return tops;
  }

  /** Whether the picture's pixel has the colour, give or take 2 in each channel. */
  static boolean pixelIs(String name, int x, int y, int[] c) throws Exception {
    int p = javax.imageio.ImageIO.read(new File(out, name)).getRGB(x, y);
    return Math.abs((p >> 16 & 0xFF) - c[0]) <= 2 && Math.abs((p >> 8 & 0xFF) - c[1]) <= 2 && Math.abs((p & 0xFF) - c[2]) <= 2;
  }

  // ---- the engine's log ----

  private static final StringBuilder engineLog = new StringBuilder();

  /** The engine's log lines since the program started. */
  static String log() {
    engineLog.append(HostShop.engineLog());
    return engineLog.toString();
  }

  static int count(String text, String needle) {
    int n = 0;
    for (int i = text.indexOf(needle); i >= 0; i = text.indexOf(needle, i + 1)) ++n;
    return n;
  }

  static List<String> callNames(String... methods) {
    List<String> out = new ArrayList<>();
    List<String> wanted = List.of(methods);
    for (ScriptedHost.Call c : ScriptedHost.calls())
      if (wanted.contains(c.method)) out.add(c.toString());
    return out;
  }

  /** A step of the demo (with -Dwayline.demo): printed. */
  static void demo(String step) {
    if (System.getProperty("wayline.demo") != null) System.out.println("java shop: " + step);
  }

  // ---- the tests ----

  static void javaReportsTheNetworkAndTheShopLogsInOnceAnonymously() throws Exception {
    check(shop.script("/shop_login", replies(ShopFixtures.record("Login", "result: 0 session: \"S1\""))), "scripted");
    check(HostShop.start(), "the shop made");
    equal("0 0 0 0 ", HostShop.state(), "no network, no login");
    Native.JNIConnectionStatusChanged(1, 0, null, 0);
    check(tickUntil(() -> {
      String s = HostShop.state();
      return s != null && s.startsWith("1 1 1");
    }), "the shop usable: " + HostShop.state());
    // The engine went online through the listed map service.
    List<String> contentPaths = new ArrayList<>();
    for (LoopbackServer.Request r : content.requests()) contentPaths.add(r.method + " " + r.path);
    equal(List.of("GET /services_list", "POST /listmap_terra6"), contentPaths, "the content server's requests");
    List<LoopbackServer.Request> logins = shop.requests("/shop_login");
    equal(1, logins.size(), "logins");
    String login = ShopFixtures.decode(logins.get(0).body, "LoginRequest");
    check(!login.contains("\naccount: ") && !login.startsWith("account: ") && !login.contains("user_name"),
        "no account:\n" + login);
    check(login.contains("account_type: \"null\""), login);
    equal("1 1 0 0", HostShop.observers(), "each observer told once (the first registered twice)");
    equal(List.of("JNICallback_OnlineModeConnectionStatusUpdate(true)", "OnShopConnectionStatusChanged(true)"),
        callNames("JNICallback_OnlineModeConnectionStatusUpdate", "OnShopConnectionStatusChanged", "ShowBusyIndicator",
            "SetCurrentUserAccount", "SetUserAccount", "DisplayMessage"),
        "Java told of the online mode and the shop, silently, nothing stored");
    check(log().contains("[SHOP] AsyncLogin - Account: null, Account Type: -1"), "the login's log line");
    demo("Wi-Fi reported; the engine went online; the shop logged in anonymously (" + logins.size() + " login)");
  }

  /** Back in the foreground, the shop's logged-in user gets the push registration again. */
  static void aLoggedInShopUserRegistersThePushIdAgainInTheForeground() throws Exception {
    String state = HostShop.state();
    check(state != null && state.startsWith("1 1 1"), "the shop logged in: " + state);
    final String sent = "PushNotificationServicePrivate::AsyncSetPushNotificationToken";
    Native.JNISetRemoteNotificationId("push-id-1");
    int before = count(log(), sent);
    check(before >= 1, "the id registered when Java gave it");
    Native.JNIOnEnterBackground();
    equal(before, count(log(), sent), "nothing registered in the background");
    Native.JNIOnEnterForeground();
    check(count(log(), sent) > before, "registered again in the foreground");
  }

  /** Every notifications request the online helper started (the service took) has been answered. */
  static boolean notificationsSettled() {
    String l = log();
    int started = count(l, "~~~WEBLBS retrieve notifications [") - count(l, "RetrieveNotifications() returned false");
    return started
        == count(l, "~~~WEBLBS Notif retrieved count=") + count(l, "~~~WEBLBS Notifications retrieve error=");
  }

  /**
   * Back in the foreground, the shop's logged-in user's notifications are
   * fetched from the shop again. (Before Java gives a push id: a push
   * registration in progress ends the shop's other transfers.)
   */
  static void aLoggedInShopUserGetsTheNotificationsAgainInTheForeground() throws Exception {
    final String path = "/shop_retrieve_notifications";
    check(tickUntil(ShopTests::notificationsSettled), "the requests answered:\n" + log());
    List<LoopbackServer.Request> first = shop.requests(path);
    check(!first.isEmpty(), "fetched after the login");
    check(ShopFixtures.decodeRaw(first.get(0).body).contains("10: \"S1\""), "with the login's session");
    int before = first.size();
    Native.JNIOnEnterBackground();
    Native.JNIOnEnterForeground();
    check(tickUntil(() -> {
      try {
        return shop.requests(path).size() > before;
      } catch (java.io.IOException e) {
        return false;
      }
    }), "fetched again in the foreground (" + before + " before)");
    List<LoopbackServer.Request> all = shop.requests(path);
    check(ShopFixtures.decodeRaw(all.get(all.size() - 1).body).contains("10: \"S1\""), "the same account's");
    check(tickUntil(ShopTests::notificationsSettled), "answered:\n" + log());
  }

  static String rowLine(Row r) {
    return r.chapter + " " + r.text + " | " + r.status + " | " + r.icon + " | " + r.actionTexts;
  }

  static long mapsView;

  static void javaOpensTheMapsListThroughTheLauncherAndReadsIt() throws Exception {
    equal(1, HostShop.openScreen(0), "the launcher's answer");
    long id = newestView("startGenericActivity");
    check(id >= 0, "a list screen opened: " + ViewCalls.calls());
    mapsView = id;
    check(tickUntil(() -> HostShop.mapsStep() == 6), "the walk ended: " + HostShop.mapsStep());
    equal(3, shop.requests("/shop_list_catalog").size(), "the root catalogue and its two folders");
    equal("Maps", UIGenericViewData.JNIGetTitle(id), "title");
    check(UIGenericViewData.JNIIsFastScrollEnabled(id) && UIGenericViewData.JNISupportsFiltering(id), "fast scroll and filter");
    equal(2, UIGenericViewData.JNIGetChaptersCount(id), "chapters");
    List<String> lines = new ArrayList<>();
    List<Row> rows = rows(id);
    for (Row r : rows) lines.add(rowLine(r));
    // Absent maps (icon 22016), prices as the status texts (0.0004 free),
    // nothing to delete.
    equal(List.of("A Andorra | Free | 22016 | []", "M Monaco | 4.99 EUR | 22016 | []",
        "M Malta | 2.50 EUR | 22016 | []"), lines, "the rows as Java read them");
    for (Row r : rows) check(!r.progress, "no progress: " + r);
    for (String l : lines) demo("maps list: " + l);
    List<Integer> tops = writeSheet(rows, "maps-list.png");
    check(pixelIs("maps-list.png", 8 + 30, tops.get(1) + 30, iconColour(22016)), "Monaco's status picture in the sheet");
    check(pixelIs("maps-list.png", 8 + 1, tops.get(1) + 1, new int[] {0, 0, 0}), "its black corner");
  }

  static void aTapInstallsMonacoAndTheRowTurnsInstalled() throws Exception {
    long id = mapsView;
    int[] at = find(id, "Monaco");
    check(at != null, "Monaco listed");
    check(content.script("/tq7_content", "[" + LoopbackServer.reply(200, monaco, "\"split\": 1000") + "]"), "scripted");
    check(!HostShop.installed(12), "not on the device before");
    UIGenericViewData.JNIOnTap(id, at[0], at[1]);
    check(tickUntil(() -> HostShop.installed(12)), "Monaco on the device");
    check(tickUntil(() -> {
      int[] m = find(id, "Monaco");
      return m != null && statusIcon(UIGenericViewData.JNIGetStatusImage(id, m[0], m[1], 16, 16)) == 22015;
    }), "the row turns installed");
    long downloads = content.requests().stream().filter(r -> r.path.startsWith("/tq7_content?type=3&id=12&")).count();
    equal(1L, downloads, "one download of the map's content");
    String progress = "didUpdateItemProgress(" + id + ", " + at[0] + ", " + at[1] + ", ";
    check(ViewCalls.calls().stream().anyMatch(c -> c.startsWith(progress)), "the row's progress reached Java: " + ViewCalls.calls());
    List<String> lines = new ArrayList<>();
    List<Row> rows = rows(id);
    for (Row r : rows) lines.add(rowLine(r));
    equal(List.of("A Andorra | Free | 22016 | []", "M Monaco | 4.99 EUR | 22015 | [1=Delete]",
        "M Malta | 2.50 EUR | 22016 | []"), lines,
        "the rows after the download");
    demo("Monaco tapped, downloaded and installed: " + lines.get(1));
    List<Integer> tops = writeSheet(rows, "maps-list-installed.png");
    check(pixelIs("maps-list-installed.png", 8 + 30, tops.get(1) + 30, iconColour(22015)), "Monaco installed in the sheet");
    // Java closes the screen; the controller goes on a later tick.
    UIGenericViewData.jniNotifyCloseView(id);
    check(tickUntil(() -> HostShop.mapsStep() == -1), "the maps screen gone");
  }

  static void javaSignsInWithAnAddressAndTheHintAsksToVerifyIt() throws Exception {
    // The shop answers the change to the address: done, not confirmed yet.
    check(shop.script("/shop_change_email", replies(ShopFixtures.record("Login", "result: 0 status: 1 session: \"S2\""))),
        "scripted");
    check(HostShop.showAccountProviders(), "the providers screen shown with a connection");
    long providers = newestView("startGenericActivity");
    check(providers >= 0, "the providers screen opened: " + ViewCalls.calls());
    equal(1, UIGenericViewData.JNIGetChaptersCount(providers), "one chapter");
    List<String> names = new ArrayList<>();
    for (int i = 0; i < UIGenericViewData.JNIGetItemsCount(providers, 0); ++i)
      names.add(UIGenericViewData.JNIGetSimpleText(providers, 0, i));
    equal(List.of("E-mail", "Network one", "Network two", "Network three"), names,
        "e-mail and the three networks");
    // No e-mail account on the device: the e-mail row opens the sign-in form.
    ViewCalls.clear();
    UIGenericViewData.JNIOnTap(providers, 0, 0);
    long form = newestView("createView");
    check(form >= 0, "the sign-in form opened: " + ViewCalls.calls());
    check(callNames("GetEmailAccountsCount").size() == 1, "the device's accounts asked: " + ScriptedHost.calls());
    equal(1, GenericFormData.jniGetRowsCount(form, 0), "one row");
    equal("E-mail", GenericFormData.jniGetLabel(form, 0, 0), "the address row");
    equal("Sign in", GenericFormData.jniGetButtonLabel(form, 0), "sign in");
    GenericFormData.jniDidChangeValue(form, 0, 0, "a@b.c");
    equal("a@b.c", GenericFormData.jniGetValueAsString(form, 0, 0), "the typed address");
    ScriptedHost.clearCalls();
    GenericFormData.jniNotifyButtonPressed(form, 0);
    equal(List.of("ShowBusyIndicator(true)"), callNames("ShowBusyIndicator"), "busy while the change runs");
    check(tickUntil(() -> newestView("createDialog") >= 0), "a dialog: " + ViewCalls.calls());
    long dialog = newestView("createDialog");
    // The request carries the address (as account and user name).
    List<LoopbackServer.Request> changes = shop.requests("/shop_change_email");
    equal(1, changes.size(), "one change request");
    String raw = ShopFixtures.decodeRaw(changes.get(0).body);
    // (protoc reads the type's text "email" as a nested record: its bytes are checked.)
    check(raw.contains("1: \"S1\"") && raw.contains("2: \"a@b.c\"") && raw.contains("5: \"a@b.c\"")
        && new String(changes.get(0).body, StandardCharsets.ISO_8859_1).contains("\"\005email"),
        "the request:\n" + raw);
    equal(1, shop.requests("/shop_login").size(), "no second login");
    // NOT_CONFIRMED: the verify dialog names the address.
    equal("Verify", GenericDialogData.jniGetTitle(dialog), "verify title");
    equal("Confirm a@b.c from its mail", GenericDialogData.jniGetMessage(dialog), "verify message");
    equal(3, GenericDialogData.jniGetButtonsCount(dialog), "buttons");
    equal(List.of("Resend", "Change", "Cancel"),
        List.of(GenericDialogData.jniGetButtonLabel(dialog, 0), GenericDialogData.jniGetButtonLabel(dialog, 1),
            GenericDialogData.jniGetButtonLabel(dialog, 2)), "resend, change, cancel");
    // The account of type 3 reaches the host's store.
    equal(List.of("ShowBusyIndicator(true)", "ShowBusyIndicator(false)"), callNames("ShowBusyIndicator"), "busy ended");
    synchronized (Native.class) {
      check(ScriptedHost.currentAccount != null, "a current account stored");
      equal(3, ScriptedHost.currentAccount.type, "current type");
      equal("a@b.c", ScriptedHost.currentAccount.name, "current name");
      ScriptedHost.Account email = ScriptedHost.accounts.get(3);
      check(email != null && "a@b.c".equals(email.name), "the e-mail account stored: " + ScriptedHost.accounts);
    }
    equal("1 1 1 1 a@b.c", HostShop.state(), "the shop's account");
    demo("signed in as a@b.c; the shop asks to verify it: \"" + GenericDialogData.jniGetMessage(dialog)
        + "\"; the host stores " + ScriptedHost.currentAccount);
    // The open providers screen shows the stored address on its row.
    equal("a@b.c", UIGenericViewData.JNIGetDetailedText(providers, 0, 0), "the e-mail row's account");
    // The shop's log names the address masked only.
    String log = log();
    check(log.contains("[SHOP] AsyncChangeAccount - Account: a***@b.c"), "the change's log line");
    for (String line : log.split("\n"))
      if (line.contains("[SHOP]") || line.contains("ShopControllerImpl"))
        check(!line.contains("a@b.c"), "an address in the clear: " + line);
    // Resend: the confirmation e-mail is asked for again.
    check(shop.script("/shop_verify_email", replies(ShopFixtures.record("Login", "result: 0"))), "scripted");
    GenericDialogData.jniNotifyButtonPressed(dialog, 0);
    check(tickUntil(() -> {
      try {
        return shop.requests("/shop_verify_email").size() == 1;
      } catch (Exception e) {
        return false;
      }
    }), "the resend request");
    check(tickUntil(() -> newestView("createDialog") != dialog), "the resend's message");
    long sent = newestView("createDialog");
    equal("Sent to a@b.c", GenericDialogData.jniGetMessage(sent), "the resend's message");
    GenericDialogData.jniNotifyClosedDialog(sent);
    GenericDialogData.jniNotifyClosedDialog(dialog);
    UIGenericViewData.jniNotifyCloseView(providers);
    check(tickUntil(() -> !HostShop.providersOpen()), "the providers screen gone");
  }

  /**
   * The maps the device under root holds, as entries of the server maps list
   * followed by ", ": read from the phone's backup of the last list (id,
   * version, kind byte, UTF-16 name, country pairs, code bytes, little-endian).
   */
  static String deviceMaps(String root) throws Exception {
    java.nio.ByteBuffer b = java.nio.ByteBuffer.wrap(
        Files.readAllBytes(Path.of(root, "phone", "Data", "Temporary", "Tiles", "MapsListBackup.txt")))
        .order(java.nio.ByteOrder.LITTLE_ENDIAN);
    b.getInt();
    int count = b.getInt();
    StringBuilder entries = new StringBuilder();
    for (int i = 0; i < count; ++i) {
      long id = b.getInt() & 0xFFFFFFFFL, version = b.getInt() & 0xFFFFFFFFL;
      int kind = b.get() & 0xFF;
      char[] name = new char[b.getInt()];
      for (int c = 0; c < name.length; ++c) name[c] = b.getChar();
      StringBuilder pairs = new StringBuilder();
      for (int n = b.getInt(), c = 0; c < n; ++c)
        pairs.append(c == 0 ? "" : ", ").append('[').append(b.get() & 0xFF).append(", ").append(b.get() & 0xFF).append(']');
      StringBuilder codes = new StringBuilder();
      for (int n = b.getInt(), c = 0; c < n; ++c) codes.append(String.format("%02x", b.get() & 0xFF));
      entries.append("{\"id\": ").append(id).append(", \"version\": ").append(version).append(", \"kind\": ").append(kind)
          .append(", \"name\": \"").append(new String(name)).append("\", \"countries\": [").append(pairs)
          .append("], \"codes\": \"").append(codes).append("\"}, ");
    }
    return entries.toString();
  }

  /**
   * The loopback shop (HTTPS, with a certificate made in out/tls that the
   * engine is told to trust) and content server of the script
   * (wayline.server): the services directory on the content server names the
   * online map service and the content server (itself) and the shop; the map
   * service lists the maps the device holds under root (in the versions held,
   * as a server that keeps the online mode does), the Monaco map the content
   * server hands out (map 12 version 100) and one map elsewhere. The shop
   * first, then the content server.
   */
  static LoopbackServer[] startServers(String root, String out) throws Exception {
    File tls = new File(out, "tls");
    tls.mkdirs();
    ShopFixtures.makeCertificate(tls);
    String script = System.getProperty("wayline.server");
    LoopbackServer shop =
        new LoopbackServer(script, new File(tls, "cert.pem").getPath(), new File(tls, "key.pem").getPath());
    LoopbackServer content = new LoopbackServer(script, null, null);
    check(shop.port > 0 && content.port > 0, "loopback servers");
    byte[] list = ShopFixtures.concat(service(1, content.base("http")), service(4, shop.base("https")),
        service(8, content.base("http")));
    check(content.script("/services_list", replies(list)), "services list scripted");
    byte[] maps = content.mapsList("[" + deviceMaps(root) + "{\"id\": 12, \"version\": 100, \"name\": \"Monaco\", "
        + "\"countries\": [[142, 0]]}, {\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\", \"countries\": [[5, 0]]}]");
    check(content.script("/listmap_terra6", replies(maps)), "maps list scripted");
    return new LoopbackServer[] {shop, content};
  }

  public static void main(String[] argv) throws Exception {
    String root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    ShopFixtures.protoDir = System.getProperty("wayline.proto");
    new File(out).mkdirs();
    LoopbackServer[] servers = startServers(root, out);
    shop = servers[0];
    content = servers[1];
    monaco = Files.readAllBytes(Path.of(root, "Monaco.content"));
    // The root catalogue "Maps": two folders and Andorra (free); Europe holds
    // Monaco, Islands holds Malta.
    byte[] catalogueRoot = ShopFixtures.concat(
        ShopFixtures.item("type: 0 id: 2 name: \"Europe\" catalogue_id: \"Europe\" sort_number: 1"),
        ShopFixtures.item("type: 0 id: 3 name: \"Islands\" catalogue_id: \"Islands\" sort_number: 2"),
        ShopFixtures.item("type: 3 id: 13 name: \"Andorra\" file_name: \"Andorra.cmap\" price { amount: 0.0004 text: \"EUR\" } country { code: \"AND\" }"));
    byte[] europe = ShopFixtures.item("type: 3 id: 12 name: \"Monaco\" description: \"Monaco city map\" version_major: 2 "
        + "version_minor: 1 file_name: \"Monaco.cmap\" size: " + monaco.length + " price { period: 2592000 amount: 4.99 "
        + "text: \"EUR\" } country { code: \"MCO\" } language: \"fra\" sort_number: 5 parent_number: 1");
    byte[] islands = ShopFixtures.item("type: 3 id: 14 name: \"Malta\" file_name: \"Malta.cmap\" size: 9000 "
        + "price { amount: 2.5 text: \"EUR\" } country { code: \"MLT\" }");
    check(shop.script("/shop_list_catalog", replies(catalogueRoot, europe, islands)),
        "catalogue scripted");

    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(320, 240), "an off-screen GL context");
    HostShop.trust(new File(new File(out, "tls"), "cert.pem").getPath());
    Native.JNISetLogFilePath(new File(out, "bridge.log").getPath());
    startEngine(root);
    check(HostShop.captureLog(true), "the engine's log");
    HostNetwork.setServicesDirectory(content.base("http"));
    test("Java reports the network and the shop logs in once, anonymously",
        ShopTests::javaReportsTheNetworkAndTheShopLogsInOnceAnonymously);
    test("a logged-in shop user gets the notifications again in the foreground",
        ShopTests::aLoggedInShopUserGetsTheNotificationsAgainInTheForeground);
    test("a logged-in shop user registers the push id again in the foreground",
        ShopTests::aLoggedInShopUserRegistersThePushIdAgainInTheForeground);
    test("Java opens the maps list through the launcher and reads it",
        ShopTests::javaOpensTheMapsListThroughTheLauncherAndReadsIt);
    test("a tap installs Monaco and the row turns installed", ShopTests::aTapInstallsMonacoAndTheRowTurnsInstalled);
    test("Java signs in with an address and the hint asks to verify it",
        ShopTests::javaSignsInWithAnAddressAndTheHintAsksToVerifyIt);
    test("Java's confirmation of a network stores the account it names",
        ShopTests::javasConfirmationOfANetworkStoresTheAccountItNames);
    Files.writeString(Path.of(out, "engine-log.txt"), log());
    finishWith(shop, content);
  }

  static void javasConfirmationOfANetworkStoresTheAccountItNames() throws Exception {
    check(HostShop.showAccountProviders(), "the providers screen shown with a connection");
    long providers = newestView("startGenericActivity");
    check(providers >= 0, "the providers screen opened: " + ViewCalls.calls());
    equal("", UIGenericViewData.JNIGetDetailedText(providers, 0, 1), "no account of the first network yet");
    // Its row asks Java to confirm the network (not again: no account yet).
    ScriptedHost.clearCalls();
    UIGenericViewData.JNIOnTap(providers, 0, 1);
    equal(List.of("RequestSocialNetworkConfirmation(0, false)"), callNames("RequestSocialNetworkConfirmation"),
        "Java asked");
    // Java's answer carries the account: a name, a screen name and the
    // identifier; the screen name is the account's name.
    Native.JNISendSocialNetworkConfirmation(true, 0, "Anna B", "anna.b", "id-42");
    synchronized (Native.class) {
      ScriptedHost.Account a = ScriptedHost.accounts.get(0);
      check(a != null && "anna.b".equals(a.name) && "id-42".equals(a.id), "the network's account stored: "
          + ScriptedHost.accounts);
    }
    equal("anna.b", UIGenericViewData.JNIGetDetailedText(providers, 0, 1), "the row names the account");
    UIGenericViewData.jniNotifyCloseView(providers);
    check(tickUntil(() -> !HostShop.providersOpen()), "the providers screen gone");
  }

  /** The shop and the engine go, then the servers; the counts end the program. */
  static void finishWith(LoopbackServer shop, LoopbackServer content) throws Exception {
    HostShop.stop();
    HostShop.captureLog(false);
    Native.JNIUninitializePlatform();
    HostShop.trust(null);
    shop.close();
    content.close();
    finish();
  }
}
