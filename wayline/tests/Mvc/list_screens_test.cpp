// The list framework on the engine started through the common UI (its
// string resources written with "S<id>" texts): filtering and its change
// notices, deletion and the placeholder chapter, moves and sorting, the
// release during a catalogue operation, download notices, the controller's
// close sequence and taps, the model factory, sort menus, the help menu and
// the simple text list, each read through the recording views.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/cars/model/CarsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/colorschemes/model/ColorSchemesModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/voices/model/VoicesModelImpl.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/list/ShowItems.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"
#include "Engine/TQ7CommonUi/mvc/menu/HelpController.h"
#include "Engine/TQ7CommonUi/mvc/simpletextlist/SimpleTextListControllerImpl.h"
#include "support/common_ui_host.h"
#include "support/generated_icons.h"
#include "support/ui_views.h"
#include "support/list_rows.h"
#include "support/tap_item_recorder.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::ListScreensScope;
using wayline_test::RecordingListView;
using wayline_test::UiText;
using wayline_test::ActionRow;
using wayline_test::ActionRowsModel;
using wayline_test::ModelLog;
using wayline_test::StartedCatalogueCall;
using wayline_test::SortMenuOwner;

using Listener = wayline_test::TapItemRecorder;

// The titles come from what the view last read, not from the controller, so a missing change
// notice shows up as a stale list.
std::vector<std::string> Titles(const RecordingListView& v) {
  std::vector<std::string> out;
  for (const auto& c : v.chapters) out.push_back(c.title);
  return out;
}

// A chapter index past the end gives an empty list, so a vanished chapter fails the comparison
// instead of reading outside the vector.
std::vector<std::string> Texts(const RecordingListView& v, size_t chapter) {
  std::vector<std::string> out;
  if (chapter < v.chapters.size())
    for (const auto& r : v.chapters[chapter].rows) out.push_back(r.text);
  return out;
}

// Fixture for the whole list framework. Each test gets its own engine, string file, connection
// state and view factory. Views are made by the factory in ui; Last() gives the newest one, so a
// test takes the pointer right after it shows a screen.
class ListScreensTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
    // here before the engine is used.
    if (HasFatalFailure()) return;
    std::map<int32, std::u16string> texts;
    // These are the string ids that the screens below ask for. Id 33 becomes "S33", so an expected
    // text names the string it came from. The digits and the "S" are plain ASCII, which is why
    // copying char by char into UTF-16 is enough.
    for (int32 id : {33, 35, 118, 143, 178, 459, 460, 461, 490, 503, 643, 669, 712}) {
      const std::string s = "S" + std::to_string(id);
      texts[id] = std::u16string(s.begin(), s.end());
    }
    WriteUiStrings(texts);
    // The string file is written before this start, so the engine already finds it when it comes
    // up.
    ASSERT_EQ(0, StartCommonUi());
    ui.reset(new ListScreensScope());
    // The host's network provider, as the bridge gives it to the screen
    // controller.
    CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(&network);
    // Tests begin online; those that need the offline answers switch it off themselves.
    SetOnline(true);
  }
  void TearDown() override {
    // Controllers a failed case left are ticked away while the engine runs.
    TickFor([] { return mvc::Displayable::getActiveViewsCount() == 0; }, 5, 2000);
    // Undone in the reverse order of SetUp: first the views' scope, then the provider pointer,
    // then the engine.
    ui.reset();
    // The renderer is a singleton while network is a member of this fixture, so the pointer must
    // be taken back before the fixture dies. HasInstance is asked first because SetUp may have
    // stopped before the renderer was used.
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(nullptr);
    CommonUiHost::TearDown();
  }
  // A shown controller of the model, read once.
  GenericControllerImpl* Show(GenericModelImpl* model, GenericControllerImpl* controller = nullptr) {
    // A test may pass a controller of its own; otherwise a plain one is made. The model must be
    // set before display, since the view reads its rows through the controller.
    if (!controller) controller = new GenericControllerImpl(nullptr);
    controller->setModel(model);
    controller->display();
    // Last() gives no view when the factory made none, hence the check.
    if (RecordingListView* v = ui->factory.Last()) v->Read();
    return controller;
  }
  // The model's chapters "Fruit" (Apple, Amarant, New Main-street) and
  // "Trees" (Maple, Oak).
  ActionRowsModel* Fruits(ModelLog* log = nullptr) {
    // Positions used throughout: (0,0) Apple, (0,1) Amarant, (0,2) New Main-street, (1,0) Maple,
    // (1,1) Oak. Chapters are added first because addItem takes a chapter index. The fast scroll
    // flag is set so the filter test can see it go off and return.
    ActionRowsModel* m = new ActionRowsModel(log);
    m->setFastScrollFlag(true);
    m->addChapter(u"Fruit", -1);
    m->addChapter(u"Trees", -1);
    m->addItem(0, new ActionRow("Apple"));
    m->addItem(0, new ActionRow("Amarant"));
    m->addItem(0, new ActionRow("New Main-street"));
    m->addItem(1, new ActionRow("Maple"));
    m->addItem(1, new ActionRow("Oak"));
    return m;
  }
  bool NextTick() {
    timer.Tick(5);
    return true;
  }
  // The host's report of the connection to the screen controller's network
  // provider.
  void SetOnline(bool on) {
    // Only Wi-Fi or no connection is ever reported. The question about mobile networks is reached
    // through a row's tap kind, not through the connection type.
    network.OnConnectionStatusChanged(on ? tq7Api::ITQ7CommonUiNetworkProvider::eWifi
                                         : tq7Api::ITQ7CommonUiNetworkProvider::eNone,
                                      tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }

  // Declared before ui, so it is destroyed after it.
  tq7CommonUi::CTQ7CommonUiNetworkProvider network;
  std::unique_ptr<ListScreensScope> ui;
};

// Runs the filter through a first letter, a longer text, other texts and back to empty. The
// notices differ by transition: "all" and "layout" on entering the filter, "all" twice while it
// changes, and "layout" alone on leaving it.
TEST_F(ListScreensTest, FilterMatchesWordStartsAndSendsTheListsNotices) {
  GenericControllerImpl* c = Show(Fruits());
  RecordingListView* v = ui->factory.Last();
  ASSERT_NE(nullptr, v);
  EXPECT_EQ("Rows", v->title);
  EXPECT_EQ((std::vector<std::string>{"Fruit", "Trees"}), Titles(*v));

  v->notices.clear();
  // "m" starts "Main" in the third fruit and "Maple" in the trees. Apple and Oak have no such
  // word, and the m in Amarant is its second letter.
  c->didChangeFilterValue(TStringImpl("m"));
  EXPECT_EQ((std::vector<std::string>{"all", "layout"}), v->notices) << "a first letter";
  EXPECT_EQ((std::vector<std::string>{"New Main-street"}), Texts(*v, 0)) << "Amarant has no word starting so";
  EXPECT_EQ((std::vector<std::string>{"Maple"}), Texts(*v, 1));

  v->notices.clear();
  c->didChangeFilterValue(TStringImpl("ma"));
  EXPECT_EQ((std::vector<std::string>{"all", "all"}), v->notices) << "a further letter";
  EXPECT_EQ((std::vector<std::string>{"New Main-street"}), Texts(*v, 0)) << "word starts only, ignoring case";
  EXPECT_EQ((std::vector<std::string>{"Maple"}), Texts(*v, 1));

  // The capitals still find Amarant by its first two letters. Maple does not match, and neither
  // does any word of New Main-street.
  c->didChangeFilterValue(TStringImpl("AM"));
  EXPECT_EQ((std::vector<std::string>{"Amarant"}), Texts(*v, 0));
  // New Main-street is taken as the words New, Main and street, and the last one starts with
  // "str". Nothing under Trees matches, so only one chapter title is left.
  c->didChangeFilterValue(TStringImpl("str"));
  EXPECT_EQ((std::vector<std::string>{"Fruit"}), Titles(*v)) << "a chapter without matches goes";
  EXPECT_EQ((std::vector<std::string>{"New Main-street"}), Texts(*v, 0)) << "hyphens split words";
  EXPECT_FALSE(c->isFastScrollEnabled()) << "no fast scroll while filtering";

  v->notices.clear();
  c->didChangeFilterValue(TStringImpl(""));
  EXPECT_EQ((std::vector<std::string>{"layout"}), v->notices) << "clearing";
  EXPECT_EQ((std::vector<std::string>{"Fruit", "Trees"}), Titles(*v)) << "and it comes back";
  EXPECT_EQ(3u, Texts(*v, 0).size());
  EXPECT_TRUE(c->isFastScrollEnabled());

  // Without the filtering flag the filter text is kept but shows all.
  ActionRowsModel* plain = new ActionRowsModel(nullptr, false);
  plain->addChapter(u"A", -1);
  plain->addItem(0, new ActionRow("Oak"));
  GenericControllerImpl* c2 = Show(plain);
  // "x" starts no word of "Oak", so the row would vanish if this text were applied. The false
  // passed to the model is what turns filtering off.
  c2->didChangeFilterValue(TStringImpl("x"));
  EXPECT_EQ(1u, Texts(*ui->factory.Last(), 0).size());
  c->destroyNow();
  c2->destroyNow();
}

// Deletes rows one by one through their action and watches when the second, empty chapter appears:
// not on going from three rows to two, but on going from two to one.
TEST_F(ListScreensTest, DeletingTheLastRowButOneAppendsTheUntitledPlaceholderChapter) {
  ActionRowsModel* m = new ActionRowsModel();
  m->addChapter(u"Places", -1);
  m->addItem(0, new ActionRow("One"));
  m->addItem(0, new ActionRow("Two"));
  m->addItem(0, new ActionRow("Three", -1, false));
  GenericControllerImpl* c = Show(m);
  RecordingListView* v = ui->factory.Last();
  // Action id 1 is the delete action; it is the only one this row offers.
  EXPECT_EQ(std::vector<int32>{1}, v->chapters[0].rows[0].actions);

  // A row whose data cannot go stays, its row is redrawn.
  v->notices.clear();
  // "Three" was made with false as its last argument, so its delete is refused. The view gets a
  // notice for that one row and the row count stays at 3.
  c->didChooseAction(0, 2, 1);
  EXPECT_EQ(std::vector<std::string>{"item 0,2"}, v->notices);
  c->didChooseAction(0, 0, 7);
  EXPECT_EQ(3, c->getItemsCount(0)) << "other action ids do nothing";

  // Deleting row 0 moves the others up, so the same position (0,0) names "Two" in the next delete.
  c->didChooseAction(0, 0, 1);
  EXPECT_EQ((std::vector<std::string>{"Two", "Three"}), Texts(*v, 0));
  EXPECT_EQ(1u, v->chapters.size());
  c->didChooseAction(0, 0, 1);
  ASSERT_EQ(2u, v->chapters.size()) << "one row left: the placeholder chapter follows";
  EXPECT_EQ(0, v->chapters[0].type);
  EXPECT_EQ(1, v->chapters[1].type);
  EXPECT_EQ("", v->chapters[1].title);
  EXPECT_TRUE(v->chapters[1].rows.empty());
  // The placeholder is appended behind the real chapter, so its index is 1 while "Places" keeps
  // index 0.
  EXPECT_EQ(1, m->getPlaceholderChapter());
  // The title stays empty even when the model holds one for it.
  m->setTitle(u"Renamed");
  EXPECT_EQ("", UiText(c->getChapterTitle(1)));
  c->destroyNow();
}

// Two separate matters: moving a row between chapters through the controller, and sorting and
// finding chapters on a model that has no controller.
TEST_F(ListScreensTest, MovesKeepTheOrderOfTheOthersAndChaptersSortWithoutAccents) {
  ActionRowsModel* m = Fruits();
  GenericControllerImpl* c = Show(m);
  RecordingListView* v = ui->factory.Last();
  // Takes row (0,0), Apple, and puts it in front of row (1,1), Oak. The trees become Maple, Apple,
  // Oak, and the fruits close the gap.
  c->didMoveItem(0, 0, 1, 1);
  EXPECT_EQ((std::vector<std::string>{"Amarant", "New Main-street"}), Texts(*v, 0));
  EXPECT_EQ((std::vector<std::string>{"Maple", "Apple", "Oak"}), Texts(*v, 1));
  // Not to the end, not outside.
  const size_t reads = size_t(v->reads);
  // Chapter 1 now has rows 0 to 2, so target 3 would append and is refused. The next two calls
  // name a source row 5 in a chapter of two rows and a chapter 3 that does not exist.
  c->didMoveItem(0, 0, 1, 3);
  c->didMoveItem(0, 5, 1, 0);
  c->didMoveItem(3, 0, 0, 0);
  // The view read nothing again, so a refused move does not trigger a refresh.
  EXPECT_EQ(reads, size_t(v->reads));

  ActionRowsModel* s = new ActionRowsModel();
  // The accented titles test that É is ordered as e and ä as a. By plain character codes both
  // would come after "zebra".
  for (const char16_t* t : {u"\u00c9cole", u"zebra", u"Apfel", u"eagle", u"\u00e4rger"}) s->addChapter(t, -1);
  s->sortChapters();
  std::vector<std::string> titles;
  for (int32 i = 0; i < s->getChaptersCount(); ++i) titles.push_back(UiText(s->getChapterTitle(i)));
  // Apfel comes before ärger because p is before r, and eagle before École because a is before c.
  // The last literal is split after \x89 since a hex escape would otherwise swallow the c of
  // "cole" as another digit.
  EXPECT_EQ((std::vector<std::string>{"Apfel", "\xc3\xa4rger", "eagle", "\xc3\x89" "cole", "zebra"}), titles);
  EXPECT_EQ(-1, s->findChapter(TStringImpl("none")));
  // Finding a chapter ignores case. "zebra" sits at index 4, the last of the five sorted titles;
  // an unknown title gives -1.
  EXPECT_EQ(4, s->findChapter(TStringImpl("ZEBRA")));
  // This model was never given to a controller, so the test has to release it itself. Models that
  // are set on a controller go with it.
  s->release();
  c->destroyNow();
}

// A model with a running catalogue call must outlive its own release, because the call still
// reports its end to it. The log lives outside the model, so it can be read after the model is
// gone.
TEST_F(ListScreensTest, ReleaseDuringACatalogueOperationWaitsForItsEnd) {
  ModelLog log;
  StartedCatalogueCall call;
  ActionRowsModel* m = Fruits(&log);
  m->setAsyncCall(&call);
  // Release cancels the call and drops the chapters at once, but leaves the object alive, which is
  // why m can still be asked for its chapter count below.
  m->release();
  EXPECT_EQ(0, log.destroyed) << "kept while the operation runs";
  EXPECT_EQ(1, call.cancels);
  EXPECT_EQ(0, m->getChaptersCount()) << "its rows are gone";
  // The end of the call now deletes the model, and m must not be used after this line. Although
  // the result is 0, the next step is not run for a released model.
  m->NotifyComplete(0, nullptr);
  EXPECT_EQ(1, log.destroyed);
  EXPECT_EQ(0, log.nextSteps);
  EXPECT_EQ(0, log.failures);

  // Without a release the end runs the next step or the failure hook.
  ModelLog log2;
  ActionRowsModel* n = Fruits(&log2);
  n->setAsyncCall(&call);
  // Result 0 runs the next step and clears the stored call, so the call has to be set again for
  // the failure case.
  n->NotifyComplete(0, nullptr);
  EXPECT_EQ(nullptr, n->getAsyncCall());
  n->setAsyncCall(&call);
  // A result other than 0, here -11, goes to the failure hook instead. Each hook has then run
  // exactly once.
  n->NotifyComplete(-11, nullptr);
  EXPECT_EQ(1, log2.nextSteps);
  EXPECT_EQ(1, log2.failures);
  // No call is pending any more, so this release destroys the model immediately.
  n->release();
  EXPECT_EQ(1, log2.destroyed);
}

// Id 77 is on two rows, (0,0) and (1,0), to tell the two kinds of delivery apart. Id 78 is on
// (0,1) only.
TEST_F(ListScreensTest, DownloadNoticesReachTheFirstRowOfAnIdProgressReachesEvery) {
  ActionRowsModel* m = new ActionRowsModel();
  m->addChapter(u"Voices", -1);
  m->addChapter(u"More", -1);
  m->addItem(0, new ActionRow("Anna", 77));
  m->addItem(0, new ActionRow("Bob", 78));
  m->addItem(1, new ActionRow("Anna again", 77));
  GenericControllerImpl* c = Show(m);
  RecordingListView* v = ui->factory.Last();
  v->notices.clear();
  // The first argument is the kind of content, and this model takes 5. The three notices that
  // follow one another here redraw a single row each, so the second row with id 77 is not touched.
  m->OnItemDownloadStarted(5, 77, true);
  m->OnItemDownloadCompleted(5, 77, 0);
  m->OnItemStatusChanged(5, 78);
  // One progress report for id 77 gives two entries, "progress 0,0" and "progress 1,0".
  m->OnItemProgressUpdated(5, 77, 40);
  EXPECT_EQ((std::vector<std::string>{"item 0,0", "item 0,0", "item 0,1", "progress 0,0", "progress 1,0"}),
            v->notices);
  v->notices.clear();
  // The same id under kinds 3 and 4 must not reach the rows, since the kind is compared as well as
  // the id.
  m->OnItemDownloadStarted(3, 77, true);
  m->OnItemProgressUpdated(4, 77, 40);
  EXPECT_TRUE(v->notices.empty()) << "kinds the model does not take";
  // The shop's notices reload the list.
  m->onShopConnected();
  m->onShopDisconnected();
  EXPECT_TRUE(m->onShopContentChanged());
  c->destroyNow();
}

// Closing has three stages: the controller asks the platform, the platform closes the view, and a
// later tick deletes the controller. The model is dropped at the second stage, the controller and
// its view proxy at the third.
TEST_F(ListScreensTest, ClosingTheViewDestroysTheControllerOnTheNextTick) {
  GenericControllerImpl* c = Show(Fruits());
  RecordingListView* v = ui->factory.Last();
  EXPECT_EQ(2, c->getChaptersCount());
  c->closeView(true);
  EXPECT_EQ(1, v->closeRequests) << "the platform is asked to close";
  // Plays the platform's answer to the request. The controller must survive this call because it
  // is still running inside its own close.
  ui->factory.PlayRequestedCloses();
  EXPECT_TRUE(mvc::Displayable::isValidDisplayable(c)) << "still there inside the close";
  // Between the close and the tick the controller has no model, and the view may still ask it
  // things. It answers with fixed values: no chapters, an expanded chapter and an empty title.
  EXPECT_EQ(0, c->getChaptersCount()) << "the model went at once";
  EXPECT_TRUE(c->isChapterExpanded(0));
  EXPECT_EQ("", UiText(c->getTitle()));
  EXPECT_FALSE(v->released);
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(c); }));
  EXPECT_TRUE(v->released) << "the view proxy is released with the controller";
}

// Each row's tapKind decides what a tap does. In this test kind 1 opens the row, kind 2 downloads
// it if there is a connection, and kind 4 asks first whether the mobile network may be used.
TEST_F(ListScreensTest, TapsGoByTheRowsKindAndTheControllersOwnAnswers) {
  ActionRowsModel* m = Fruits();
  GenericControllerImpl* c = Show(m);
  RecordingListView* v = ui->factory.Last();
  m->row(0, 0)->tapKind = 2;
  m->row(0, 1)->tapKind = 1;
  m->row(0, 2)->tapKind = 4;
  m->row(1, 0)->tapKind = 4;
  v->Tap(0, 0);
  // The recorded 0 means a download without consent to the mobile network; a confirmed question
  // records 1 further down.
  EXPECT_EQ(std::vector<int32>{0}, m->row(0, 0)->downloads) << "kind 2: the online action";
  SetOnline(false);
  v->Tap(0, 0);
  EXPECT_EQ(1u, m->row(0, 0)->downloads.size()) << "no download without a connection";
  ASSERT_EQ(1u, ui->factory.dialogs.size()) << "the message instead";
  EXPECT_EQ("", ui->factory.titles[0]);
  EXPECT_EQ("S490", ui->factory.messages[0]);
  EXPECT_EQ(std::vector<std::string>{"S178"}, ui->factory.dialogs[0]->Buttons());
  // Asked directly while offline, the model refuses with -24 and the row's download count stays at
  // 1, so the check does not depend on the tap path.
  EXPECT_EQ(-24, c->getModel()->performOnlineItemAction(0, 0, 0)) << "the action answers its failure";
  EXPECT_EQ(1u, m->row(0, 0)->downloads.size());
  // The offline message is removed and the record emptied so that the dialog counts below start
  // from zero.
  ui->factory.DestroyOpenDialogs();
  ui->factory.dialogs.clear();
  SetOnline(true);
  v->Tap(0, 1);
  EXPECT_EQ(1, m->row(0, 1)->opens) << "kind 1 opens";
  ui->factory.makeDialogs = true;
  ui->factory.dialogClosesAtOnce = true;  // the dialog closes as soon as it is asked to
  v->Tap(0, 2);
  // There is at most one such question at a time, reached through getInstance(). It keeps the
  // chapter and item of the row it was asked for, here 0 and 2.
  mvc::DownloadOverMobileNetworkDialog* question = mvc::DownloadOverMobileNetworkDialog::getInstance();
  ASSERT_NE(nullptr, question);
  ASSERT_EQ(1u, ui->factory.dialogs.size()) << "asked through a dialog view";
  EXPECT_EQ(2, question->getItem());
  v->Tap(1, 0);
  EXPECT_EQ(1u, ui->factory.dialogs.size()) << "a second kind-4 tap while it is asked";
  // The tap on (1,0) did not replace the stored position: the question still belongs to chapter 0.
  EXPECT_EQ(0, question->getChapter());
  // A change of the whole list drops the question.
  c->didUpdateAllItems();
  ASSERT_TRUE(TickFor([] { return mvc::DownloadOverMobileNetworkDialog::getInstance() == nullptr; }));
  EXPECT_EQ(1, ui->factory.dialogs[0]->closeRequests);
  EXPECT_TRUE(m->row(0, 2)->downloads.empty()) << "closing is no consent";

  // Yes downloads the row, with consent to the mobile network, while it
  // still waits for that consent; no only closes.
  struct Answer {
    // button 1 is yes and 0 is no. tapKindAtAnswer is the row's kind at the moment of the answer,
    // and downloads is what the row should have recorded by then.
    int32 button, tapKindAtAnswer;
    std::vector<int32> downloads;
  };
  // Yes on a row still of kind 4 downloads with consent, giving {1}. No gives nothing. Yes on a
  // row that has turned to kind 2 in the meantime also gives nothing, because the kind is checked
  // again at the answer.
  for (const Answer& a : {Answer{1, 4, {1}}, Answer{0, 4, {}}, Answer{1, 2, {}}}) {
    // Each round starts with an empty record and kind 4; the previous round may have left a 1 or a
    // changed kind behind.
    m->row(0, 2)->downloads.clear();
    m->row(0, 2)->tapKind = 4;
    v->Tap(0, 2);
    question = mvc::DownloadOverMobileNetworkDialog::getInstance();
    ASSERT_NE(nullptr, question);
    ASSERT_NE(nullptr, ui->factory.dialogs.back()->data);
    EXPECT_EQ(2, ui->factory.dialogs.back()->data->getButtonsCount());
    // Changed between the question and the answer, which is the point of the third case.
    m->row(0, 2)->tapKind = a.tapKindAtAnswer;
    question->didPushButton(a.button);
    EXPECT_EQ(a.downloads, m->row(0, 2)->downloads) << "button " << a.button << " kind " << a.tapKindAtAnswer;
    // The old question has to be gone before the next round, as a kind-4 tap is ignored while one
    // is still open.
    ASSERT_TRUE(TickFor([] { return mvc::DownloadOverMobileNetworkDialog::getInstance() == nullptr; }));
  }
  m->row(0, 2)->tapKind = 4;
  ui->factory.makeDialogs = false;

  // The return value tells the host whether the key was used. Key 3 is not taken here, while key 2
  // is taken by a screen whose model can be filtered.
  EXPECT_FALSE(c->onHardwareButtonPressed(3));
  EXPECT_TRUE(c->onHardwareButtonPressed(2)) << "filtering screen";
  ActionRowsModel* plain = Fruits();
  GenericControllerImpl* other = Show(plain, nullptr);
  EXPECT_TRUE(other->onHardwareButtonPressed(2));

  // Fast scroll: the first chapter at or after the letter; none: 0.
  int32 chapter = -5;
  // Chapters are Fruit and Trees. "t" passes Fruit and stops at Trees, index 1, ignoring case. "Z"
  // lies behind both and falls back to 0. The start value -5 shows that the result is really
  // written.
  c->onChangeFastScrollValue(TStringImpl("t"), &chapter);
  EXPECT_EQ(1, chapter);
  c->onChangeFastScrollValue(TStringImpl("Z"), &chapter);
  EXPECT_EQ(0, chapter);

  // The empty list's texts and picture.
  EXPECT_EQ("S643", UiText(c->getNoDataSimpleText()));
  EXPECT_EQ("S712", UiText(c->getNoDataDetailedText()));
  // Zero, too large and negative sizes all give null, so a caller must be ready for no picture.
  EXPECT_EQ(nullptr, c->getNoDataSectionImage(0, 0));
  EXPECT_EQ(nullptr, c->getNoDataSectionImage(5000, 5000)) << "a size above 4096 is refused";
  EXPECT_EQ(nullptr, c->getNoDataSectionImage(64, -1));
  c->destroyNow();
  other->destroyNow();
}

// A screen without filtering hands the submit key back to the host.
TEST_F(ListScreensTest, HardwareButtonTwoWithoutFilteringIsTheHosts) {
  // A plain GenericModelImpl has no filtering, so key 2 is reported as not used.
  GenericModelImpl* m = new GenericModelImpl();
  GenericControllerImpl* c = Show(m);
  EXPECT_FALSE(c->onHardwareButtonPressed(2));
  // Button rows have the indexes 0 to 4. For 5 and -1 ensureButtons gives null instead of making a
  // row.
  EXPECT_FALSE(m->hasButtons(5));
  EXPECT_EQ(nullptr, m->ensureButtons(5)) << "five button rows";
  EXPECT_EQ(nullptr, m->ensureButtons(-1));
  ASSERT_NE(nullptr, m->ensureButtons(4));
  EXPECT_TRUE(m->hasButtons(4));
  // A second ensureButtons returns the row made before, not a new one.
  EXPECT_EQ(m->ensureButtons(4), m->getButtons(4));
  c->destroyNow();
}

// Ids 0, 1, 2 and 4 give models from the factory and 6 gives the help menu. The other ids tried
// here give null at both levels: no model, and therefore no controller.
TEST_F(ListScreensTest, TheFactoryMakesTheHelpAndContentModelsAndNothingForOtherIds) {
  for (int32 id : {3, 5, 10, 16, 99}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(nullptr, ModelFactory::instance()->createModel(id));
    // The factory logs the request before its outcome is known to the caller, so even a refused id
    // leaves a line.
    EXPECT_TRUE(log().Count("~~~model factory create model " + std::to_string(id)) > 0);
    EXPECT_EQ(nullptr, GenericControllerImpl::createForFeature(id));
  }
  EXPECT_EQ(0u, mvc::Displayable::getActiveViewsCount()) << "failed screens are deleted";
  EXPECT_TRUE(ui->factory.views.empty()) << "and show nothing";
  GenericModelImpl* help = GenericControllerImpl::createModelForFeature(6);
  ASSERT_NE(nullptr, help);
  // The four rows are the three help pages and the about screen.
  EXPECT_EQ(4, help->getItemsCount(0));
  help->release();
  GenericModelImpl* maps = ModelFactory::instance()->createModel(0);
  // The cast checks the concrete model class behind the common pointer. The checks do not stop the
  // test, so each release is guarded against a null model and the remaining ids are still tried.
  EXPECT_NE(nullptr, dynamic_cast<MapsModelImpl*>(maps));
  if (maps) maps->release();
  GenericModelImpl* voices = ModelFactory::instance()->createModel(1);
  EXPECT_NE(nullptr, dynamic_cast<VoicesModelImpl*>(voices));
  if (voices) voices->release();
  GenericModelImpl* cars = ModelFactory::instance()->createModel(2);
  EXPECT_NE(nullptr, dynamic_cast<CarsModelImpl*>(cars));
  if (cars) cars->release();
  GenericModelImpl* schemes = ModelFactory::instance()->createModel(4);
  EXPECT_NE(nullptr, dynamic_cast<ColorSchemesModelImpl*>(schemes));
  if (schemes) schemes->release();
}

// Follows one choice through its order: the owner hears the chosen row, then the close is
// requested, and the owner hears the end only when a tick has deleted the menu.
TEST_F(ListScreensTest, ASortMenuReportsTheChoiceBeforeItClosesAndItsEndOnTheNextTick) {
  SortMenuOwner* owner = new SortMenuOwner();
  owner->setModel(Fruits());
  owner->display();
  SortMenuModelImpl* menuModel = new SortMenuModelImpl();
  menuModel->addChapter(u"", -1);
  menuModel->addItem(0, new SortMenuModelImpl::SortMenuModelItem(TStringImpl("By name"), true));
  menuModel->addItem(0, new SortMenuModelImpl::SortMenuModelItem(TStringImpl("By distance"), false));
  // create both makes the controller and shows it, so no display call follows and the menu's view
  // is the newest one.
  SortMenuControllerImpl* menu = SortMenuControllerImpl::create(owner, menuModel);
  ASSERT_NE(nullptr, menu);
  // The owner keeps the pointer so that it can check, while it is being told the choice, that the
  // menu is still alive.
  owner->menu = menu;
  RecordingListView* v = ui->factory.Last();
  v->Read();
  EXPECT_EQ(5, menu->getStyleType());
  EXPECT_FALSE(menu->hasContentImage(0));
  ASSERT_EQ(2u, v->chapters[0].rows.size());
  EXPECT_TRUE(v->chapters[0].rows[0].checked);
  EXPECT_FALSE(v->chapters[0].rows[1].checked);
  // The check mark exists only for checked rows; row 1 is unchecked and gets null at any valid
  // size.
  EXPECT_EQ(nullptr, menu->getStatusImage(0, 1, 16, 16)) << "no picture for an unchecked row";

  v->Tap(0, 1);
  ASSERT_EQ(1u, owner->chosen.size());
  // The pair is chapter and row, and the model comes with it, so an owner can look up the chosen
  // row itself.
  EXPECT_EQ(std::make_pair(0, 1), owner->chosen[0]);
  EXPECT_EQ(menuModel, owner->chosenModel);
  EXPECT_TRUE(owner->menuValidAtChoice);
  EXPECT_EQ(1, v->closeRequests) << "then the menu closes";
  EXPECT_EQ(0, owner->closed);
  ui->factory.PlayRequestedCloses();
  EXPECT_EQ(0, owner->closed) << "not inside the close";
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(menu); }));
  EXPECT_EQ(1, owner->closed);

  // Without a view the menu is not shown; the owner still hears its end.
  ui->factory.refuse = true;
  SortMenuModelImpl* second = new SortMenuModelImpl();
  EXPECT_EQ(nullptr, SortMenuControllerImpl::create(owner, second));
  // The count goes from 1 to 2 although no menu was ever visible. An owner that waits for the end
  // of its menu is therefore not left waiting.
  EXPECT_EQ(2, owner->closed);
  EXPECT_EQ(nullptr, SortMenuControllerImpl::create(owner, nullptr));
  ui->factory.refuse = false;
  owner->destroyNow();
}

TEST_F(ListScreensTest, ASortMenuWhoseOwnerWentTellsNobody) {
  SortMenuOwner* owner = new SortMenuOwner();
  SortMenuModelImpl* menuModel = new SortMenuModelImpl();
  menuModel->addChapter(u"", -1);
  menuModel->addItem(0, new SortMenuModelImpl::SortMenuModelItem(TStringImpl("By name"), false));
  SortMenuControllerImpl* menu = SortMenuControllerImpl::create(owner, menuModel);
  ASSERT_NE(nullptr, menu);
  // The owner goes while its menu is still open. The tap that follows would call into a deleted
  // object if the menu kept using the owner.
  owner->destroyNow();
  ui->factory.Last()->Tap(0, 0);
  EXPECT_EQ(1, ui->factory.Last()->closeRequests) << "the menu closes all the same";
  ui->factory.PlayRequestedCloses();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(menu); }));
}

// The help menu has rows 0 to 2 for pages and row 3 for the about screen. Both the rows and taps
// at positions outside the list are tried.
TEST_F(ListScreensTest, TheHelpMenuOpensTheAboutScreenOnceAndNoPageWithoutHelpText) {
  // The controller is already shown when it comes back, so the newest view is the help menu's.
  GenericControllerImpl* help = GenericControllerImpl::createForFeature(6);
  ASSERT_NE(nullptr, help);
  EXPECT_NE(nullptr, dynamic_cast<mvc::HelpController*>(help));
  EXPECT_TRUE(log().Count("~~~create help controller") > 0);
  RecordingListView* v = ui->factory.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("S33", v->title);
  ASSERT_EQ(1u, v->chapters.size());
  EXPECT_EQ((std::vector<std::string>{"S459", "S460", "S461", "S35"}), Texts(*v, 0));
  EXPECT_FALSE(v->chapters[0].rows[0].hasContentImage);

  // The screen controller carries no help pages: the page rows open no web
  // view and no offline message, online or not.
  for (bool online : {true, false}) {
    SetOnline(online);
    // Rows 0 to 2 only; row 3 would open the about screen and spoil the count checked below.
    for (int32 row = 0; row < 3; ++row) v->Tap(0, row);
  }
  EXPECT_TRUE(ui->factory.pageData.empty());
  EXPECT_TRUE(ui->factory.dialogData.empty());
  SetOnline(true);
  v->Tap(0, 3);
  EXPECT_EQ(1, ui->factory.aboutViewRequests);
  ASSERT_NE(nullptr, mvc::AboutControllerImpl::getInstance());
  EXPECT_TRUE(ui->factory.pageData.empty()) << "the about screen is no web view";
  // The about screen from the first tap still exists, so the second tap does not ask for another
  // view and the count stays at 1.
  v->Tap(0, 3);
  EXPECT_EQ(1, ui->factory.aboutViewRequests) << "one about screen";
  help->didTapItem(1, 0);
  // Row 3 of a chapter that does not exist must not count as the about row: the chapter is checked
  // too. The call after it names row 4, one past the end.
  help->didTapItem(1, 3);
  help->didTapItem(0, 4);
  EXPECT_TRUE(ui->factory.pageData.empty());
  EXPECT_EQ(1, ui->factory.aboutViewRequests);
  // The about screen is a separate controller and is closed on its own before the help menu.
  mvc::AboutControllerImpl::getInstance()->close();
  v->Close();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(help); }));
}

TEST_F(ListScreensTest, AnAboutScreenWithoutAViewLeavesTheHelpMenuUsable) {
  ui->factory.makeAboutViews = false;  // the About screen is asked for its view and gets none
  GenericControllerImpl* help = GenericControllerImpl::createForFeature(6);
  ASSERT_NE(nullptr, help);
  RecordingListView* v = ui->factory.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  // No view is made, so the about controller does not stay behind as the single instance. If it
  // did, the next tap would be taken for a second one and the count would stop at 1.
  v->Tap(0, 3);
  EXPECT_EQ(1, ui->factory.aboutViewRequests);
  v->Tap(0, 3);
  EXPECT_EQ(2, ui->factory.aboutViewRequests) << "asked again: the first one went without a view";
  v->Read();
  EXPECT_EQ((std::vector<std::string>{"S459", "S460", "S461", "S35"}), Texts(*v, 0));
  v->Close();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(help); }));
}

// The controller reports the row to its listener and asks for the close in the same tap; the
// platform's close and a tick then delete it.
TEST_F(ListScreensTest, TheSimpleTextListReportsTheTappedRowAndCloses) {
  Listener listener;
  // The constructor makes the view itself, without a display call. The texts are added afterwards,
  // so the view is read only once they are in.
  mvc::SimpleTextListControllerImpl* list = new mvc::SimpleTextListControllerImpl();
  EXPECT_TRUE(log().Count("~~~ create simpletextList controller") > 0);
  RecordingListView* v = ui->factory.Last();
  ASSERT_NE(nullptr, v);
  list->addText(TStringImpl("+1 555 0100"));
  list->addText(TStringImpl("+1 555 0199"));
  // The listener is a local that outlives the list, as the list is deleted by the tick further
  // down.
  list->setListener(&listener);
  v->Read();
  EXPECT_EQ("S669", v->title);
  EXPECT_EQ((std::vector<std::string>{"+1 555 0100", "+1 555 0199"}), Texts(*v, 0));
  EXPECT_EQ(static_cast<mvc::IView*>(v), list->getView());
  list->didTapItem(0, 1);
  EXPECT_EQ(std::vector<int32>{1}, listener.taps) << "rows of chapter 0 counted from 0";
  EXPECT_EQ(1, v->closeRequests);
  v->Close();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(list); }));
  EXPECT_TRUE(v->released);

  // Without a listener a tap only closes.
  mvc::SimpleTextListControllerImpl* second = new mvc::SimpleTextListControllerImpl();
  second->addText(TStringImpl("one"));
  RecordingListView* w = ui->factory.Last();
  second->clearListener();
  w->Tap(0, 0);
  // Still the one tap from the first list, so nothing was reported by the second.
  EXPECT_EQ(1u, listener.taps.size());
  EXPECT_EQ(1, w->closeRequests);
  w->Close();
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(second); }));
}

}  // namespace

namespace {

// The pictures the Java list gets: the empty list's picture and a sort
// menu's check mark, drawn from the icon database.
TEST_F(ListScreensTest, PicturesComeFromTheIconDatabase) {
  // The icon database is made before the first picture is asked for, with just the two icons used
  // here: 22055 for the empty list and 22014 for the check mark.
  wayline_test::GeneratedIcons icons({22014, 22055});
  ASSERT_TRUE(icons.ok);
  GenericControllerImpl* c = Show(Fruits());
  const uint32* empty = c->getNoDataSectionImage(64, 64);
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22055), empty[0]);
  // The first and the last of the 64 * 64 = 4096 pixels have the icon's colour, so the picture
  // covers the whole requested size.
  EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22055), empty[64 * 64 - 1]);
  c->destroyNow();

  SortMenuOwner* owner = new SortMenuOwner();
  SortMenuModelImpl* menuModel = new SortMenuModelImpl();
  menuModel->addChapter(u"", -1);
  menuModel->addItem(0, new SortMenuModelImpl::SortMenuModelItem(TStringImpl("By name"), true));
  menuModel->addItem(0, new SortMenuModelImpl::SortMenuModelItem(TStringImpl("By date"), false));
  SortMenuControllerImpl* menu = SortMenuControllerImpl::create(owner, menuModel);
  ASSERT_NE(nullptr, menu);
  ui->factory.Last()->Read();
  // The view sees a status picture for the checked row only, in line with the null answer for an
  // unchecked one.
  EXPECT_TRUE(ui->factory.Last()->chapters[0].rows[0].hasStatusImage);
  EXPECT_FALSE(ui->factory.Last()->chapters[0].rows[1].hasStatusImage);
  const uint32* check = menu->getStatusImage(0, 0, 64, 64);
  ASSERT_NE(nullptr, check);
  EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22014), check[100]);
  // The menu goes before its owner, so the owner is still there if it is told of the end.
  menu->destroyNow();
  owner->destroyNow();
}

}  // namespace

namespace {

// Joins the first chapters of several models into one chapter. "Zucchini" is in the second chapter
// of its model and so never appears.
TEST_F(ListScreensTest, ACollectionShowsTheFirstChaptersOfItsModelsAsOneSortedList) {
  ActionRowsModel* first = new ActionRowsModel();
  first->addChapter(u"A", -1);
  first->addItem(0, new ActionRow("Pear"));
  first->addItem(0, new ActionRow("apple"));
  ActionRowsModel* second = new ActionRowsModel();
  second->addChapter(u"B", -1);
  second->addItem(0, new ActionRow("Mango"));
  second->addChapter(u"ignored", -1);
  second->addItem(1, new ActionRow("Zucchini"));
  std::vector<GenericModelImpl*> collection{first, second};
  // A null collection and an empty one both give no model, so the caller has to check the result.
  EXPECT_EQ(nullptr, CollectionListModel::create(nullptr));
  std::vector<GenericModelImpl*> none;
  EXPECT_EQ(nullptr, CollectionListModel::create(&none));
  CollectionListModel* all = CollectionListModel::create(&collection);
  ASSERT_NE(nullptr, all);
  EXPECT_FALSE(all->initialize());
  GenericControllerImpl* c = Show(all);
  RecordingListView* v = ui->factory.Last();
  // By plain character codes "apple" would come last, behind Mango and Pear, because small letters
  // follow capitals.
  EXPECT_EQ((std::vector<std::string>{"apple", "Mango", "Pear"}), Texts(*v, 0)) << "sorted ignoring case";
  EXPECT_TRUE(c->hasDetailedText(0));
  v->notices.clear();
  // The argument is the index of a source model: 1 leaves only the rows of second. -1 below brings
  // back the rows of all models.
  all->selectCollection(1);
  EXPECT_EQ(std::vector<std::string>{"all"}, v->notices);
  EXPECT_EQ(std::vector<std::string>{"Mango"}, Texts(*v, 0));
  all->selectCollection(1);
  EXPECT_EQ(1u, v->notices.size()) << "the same selection changes nothing";
  all->selectCollection(-1);
  EXPECT_EQ(3u, Texts(*v, 0).size());
  c->destroyNow();
  // The collection does not release its source models. They stay the test's own and are released
  // after the controller that showed their rows.
  first->release();
  second->release();
}

TEST_F(ListScreensTest, TheItemIteratorWalksTheShownRowsSkippingEmptyChapters) {
  ActionRowsModel* m = new ActionRowsModel();
  m->addChapter(u"empty", -1);
  m->addChapter(u"two", -1);
  m->addChapter(u"also empty", -1);
  m->addChapter(u"one", -1);
  m->addItem(1, new ActionRow("a"));
  m->addItem(1, new ActionRow("b"));
  m->addItem(3, new ActionRow("c"));
  std::vector<std::string> seen;
  // The iterator starts on the first real row, so the empty chapter 0 is passed over at once.
  // After (1,1) it jumps across the empty chapter 2 to (3,0).
  for (GenericModelImpl::ItemIterator it = m->beginItems(); !it.atEnd(); ++it)
    seen.push_back(std::to_string(it.chapter()) + ":" + UiText((*it)->getSimpleText()));
  EXPECT_EQ((std::vector<std::string>{"1:a", "1:b", "3:c"}), seen);
  ActionRowsModel* empty = new ActionRowsModel();
  // A model without chapters gives an iterator that is already at its end, so the loop needs no
  // check beforehand.
  EXPECT_TRUE(empty->beginItems().atEnd());
  m->release();
  empty->release();
}

}  // namespace

// A sort-menu row carries the value its owner applies.
TEST_F(ListScreensTest, ASortMenuRowKeepsItsValueAndCheckMark) {
  SortMenuModelImpl::SortMenuModelItem byDate(TStringImpl("By date"), 3, true);
  // The short constructor leaves the value at 0, so an owner cannot tell such a row from one given
  // the value 0.
  SortMenuModelImpl::SortMenuModelItem byName(TStringImpl("By name"), false);
  EXPECT_EQ(3, byDate.getValue());
  EXPECT_TRUE(byDate.isChecked());
  EXPECT_EQ(0, byName.getValue());
  EXPECT_FALSE(byName.isChecked());
  EXPECT_EQ("By date", UiText(byDate.getSimpleText()));
}

// The traffic and buildings rows of the show screen follow their settings in
// the real store, and a toggle is kept in "Settings.ini".
TEST_F(ListScreensTest, TheTrafficAndBuildingsRowsSwitchTheirSettings) {
  // The folder must be set before the store is initialized, because the settings are read from and
  // written to it. It is taken back at the end, before the local string goes.
  TStringImpl folder(root.c_str());
  tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&folder);
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> settings(new tq7CommonUi::CTQ7CommonUiSettings());
  ASSERT_TRUE(settings->Initialize());
  {
    // The rows keep the settings pointer they are given, so they live in an inner block and are
    // gone before the store is replaced.
    ShowTrafficItem traffic(settings.get());
    ShowBuildingsItem buildings(settings.get());
    EXPECT_EQ("S143", UiText(traffic.getSimpleText()));
    EXPECT_EQ(22082, traffic.getIconId());
    EXPECT_EQ("S118", UiText(buildings.getSimpleText()));
    EXPECT_EQ(22076, buildings.getIconId());
    EXPECT_TRUE(traffic.isChecked()) << "both layers are on by default";
    EXPECT_TRUE(buildings.isChecked());
    EXPECT_EQ(22014, traffic.getStatusImageId());

    traffic.toggle();
    // Set to true beforehand, so the false read back under key 23 can only come from the store.
    bool on = true;
    ASSERT_TRUE(settings->GetBool(23, on));
    EXPECT_FALSE(on);
    EXPECT_FALSE(traffic.isChecked());
    EXPECT_EQ(-1, traffic.getStatusImageId()) << "no check mark once off";
    EXPECT_TRUE(buildings.isChecked()) << "the other layer is left alone";
    // Two toggles end where they began, but the value has now been written. on is still false from
    // the traffic row, so reading true under key 25 proves the store answered.
    buildings.toggle();
    buildings.toggle();
    ASSERT_TRUE(settings->GetBool(25, on));
    EXPECT_TRUE(on);
  }
  // The store is shut down and a new object made over the same folder, so what it reports next
  // comes from the file and not from memory.
  settings->Uninitialize();
  settings.reset(new tq7CommonUi::CTQ7CommonUiSettings());
  ASSERT_TRUE(settings->Initialize());
  EXPECT_FALSE(ShowTrafficItem(settings.get()).isChecked()) << "kept across a restart of the store";
  EXPECT_TRUE(ShowBuildingsItem(settings.get()).isChecked());
  settings->Uninitialize();
  settings.reset();
  tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);

  // Without a store the row is off, unlike the default with a store, and toggling it neither
  // crashes nor changes anything.
  ShowTrafficItem unbound(nullptr);
  EXPECT_FALSE(unbound.isChecked()) << "without settings the row stays off";
  unbound.toggle();
  EXPECT_FALSE(unbound.isChecked());
}
