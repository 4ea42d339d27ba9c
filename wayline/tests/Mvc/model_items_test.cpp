// List rows, their pictures and the list icons cache over the real icon
// service reading generated icons (each pixel encodes the icon's id).
#include <gtest/gtest.h>

#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Engine/TQ7CommonUi/mvc/ListIconsCache.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "mvc_fixture.h"
#include "support/generated_icons.h"
#include "support/host_icon.h"
#include "support/model_item_doubles.h"
#include "support/marker_icons.h"

namespace {

using wayline_test::GeneratedIcons;

// A null string becomes "<null>", so a failed comparison tells a missing text from an empty one.
// The length comes from the string itself and not from a terminator.
std::u16string Text(const tq7Api::IString* s) { return s ? std::u16string(s->GetBuffer(), size_t(s->GetLength())) : u"<null>"; }

// Here and in AllOf, n counts pixels and not bytes, so callers pass width * height. The pointer is
// read unchecked, which is why most callers assert that it is not null first.
bool AllZero(const uint32* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

bool AllOf(const uint32* p, int n, uint32 v) {
  for (int i = 0; i < n; ++i)
    if (p[i] != v) return false;
  return true;
}

// Each test gets three generated icons and reaches their pictures by id. The ids 777, 900 and 901
// used below are not among them and stand for unknown icons.
class ModelItemTest : public mvc_test::MvcTest {
 protected:
  void SetUp() override {
    mvc_test::MvcTest::SetUp();
    icons.reset(new GeneratedIcons({500, 501, ModelItem::kCheckedIconId}));
    ASSERT_TRUE(icons->ok);
  }
  // Both steps belong in this hook: left to the fixture's destructor, the icons would go only
  // after TearDown had finished.
  void BeforeShutdown() override {
    icons.reset();
    ReleaseSharedObjects();
  }
  std::unique_ptr<GeneratedIcons> icons;
};

using CountingItem = wayline_test::CountingImageItem;

TEST_F(ModelItemTest, PicturesAreDrawnOnceAndAlwaysHoldTheSizeAsked) {
  CountingItem item;
  uint32* first = item.getContentImagePixels(48, 48);
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(AllOf(first, 48 * 48, 0x01020304u));
  // The same pointer and a draw count still at 1 show that a repeated request of one size is
  // answered from the stored picture.
  EXPECT_EQ(first, item.getContentImagePixels(48, 48));
  EXPECT_EQ(1, item.drawn);
  // Another size: drawn again at that size (the caller reads 64 x 64).
  uint32* bigger = item.getContentImagePixels(64, 64);
  ASSERT_NE(nullptr, bigger);
  EXPECT_TRUE(AllOf(bigger, 64 * 64, 0x01020304u));
  EXPECT_EQ(2, item.drawn);
  // Sizes a view must not get a buffer for.
  const int32 refused[][2] = {{0, 4}, {4, 0}, {-1, 4}, {4, -1}, {1 << 14, 1 << 14}, {65536, 65536}};
  // One bad side is enough for a refusal. The last pair matters for overflow: 65536 * 65536 is
  // 2^32, which is 0 in 32 bits, so a limit tested on a wrapped product would let it through.
  for (auto& r : refused) EXPECT_EQ(nullptr, item.getContentImagePixels(r[0], r[1])) << r[0] << " x " << r[1];

  // An item that draws nothing still hands out a buffer, and that buffer must be cleared, or the
  // view would show whatever the memory held before.
  CountingItem blank;
  blank.drawsNothing = true;
  uint32* zeros = blank.getContentImagePixels(48, 48);
  ASSERT_NE(nullptr, zeros);
  EXPECT_TRUE(AllZero(zeros, 48 * 48));
}

TEST_F(ModelItemTest, TheStatusImageIsTheCheckMarkWhileChecked) {
  tq7ApiImpl::TStringImpl text("Row");
  SimpleModelItem item(&text);
  // Without a status icon the id is -1, yet the pixel call still returns a buffer of zeros, so a
  // view can paint the result without a special case.
  EXPECT_EQ(-1, item.getStatusImageId());
  uint32* none = item.getStatusImagePixels(16, 16);
  ASSERT_NE(nullptr, none);
  EXPECT_TRUE(AllZero(none, 16 * 16));
  item.setChecked(true);
  EXPECT_EQ(int32(ModelItem::kCheckedIconId), item.getStatusImageId());
  uint32* mark = item.getStatusImagePixels(16, 16);
  ASSERT_NE(nullptr, mark);
  EXPECT_TRUE(AllOf(mark, 16 * 16, GeneratedIcons::PixelOf(ModelItem::kCheckedIconId)));
  // Checked again: the drawn mark stays.
  item.setChecked(true);
  EXPECT_EQ(mark, item.getStatusImagePixels(16, 16));
  // Unchecking asks for the same 16 x 16 size as before, so the size alone cannot trigger a new
  // picture. The change of state has to, or the old mark would stay visible.
  item.setChecked(false);
  uint32* cleared = item.getStatusImagePixels(16, 16);
  ASSERT_NE(nullptr, cleared);
  EXPECT_TRUE(AllZero(cleared, 16 * 16));
  // A bitmap drawn directly: null without a status icon.
  mvc::OffBitmap* b = mvc::OffBitmap::create(4, 4);
  // Unlike getStatusImagePixels, which gives a cleared buffer here, this call reports the missing
  // icon as null.
  EXPECT_EQ(nullptr, item.getStatusImage(*b));
  mvc::OffBitmap::release(b);
  mvc::OffBitmap::release(nullptr);
}

TEST_F(ModelItemTest, ObjectsThatDrawThemselves) {
  wayline_test::FirstPixelMarkerIcon marker;
  mvc::OffBitmap* b = mvc::OffBitmap::create(2, 2);
  uint32* p = ModelItem::drawRenderable(&marker, *b);
  // On success the result is the bitmap's own pixel memory, not a copy. When the object fails, or
  // there is none, the result is null although the bitmap itself exists.
  ASSERT_EQ(b->lock(), p);
  EXPECT_EQ(0xABCDEF01u, p[0]);
  marker.fails = true;
  EXPECT_EQ(nullptr, ModelItem::drawRenderable(&marker, *b));
  EXPECT_EQ(nullptr, ModelItem::drawRenderable(nullptr, *b));
  mvc::OffBitmap::release(b);
}

// A key is 20 characters: the value padded with zeros to 18, one character for the index, then R.
// Index 17 leaves just its last digit 7, so 1234 gives the same key for 7 and 17. Index -3 gives
// '-', the character three places below '0'. The smallest int takes 11 characters, which leaves 7
// zeros of padding.
TEST_F(ModelItemTest, SortKeys) {
  struct Case {
    int32 value, index;
    const char16_t* key;
  } cases[] = {
      {1234, 7, u"000000000000001234" u"7R"},
      {0, 0, u"00000000000000000" u"00R"},
      {1234, 17, u"000000000000001234" u"7R"},
      {-5, 3, u"0000000000000000-5" u"3R"},
      {7, -3, u"000000000000000007" u"-R"},
      // Eleven characters of the smallest int all fit.
      {int32(0x80000000u), 1, u"0000000-2147483648" u"1R"},
  };
  for (const Case& c : cases) {
    ModelItem item;
    item.setSortKey(c.value, c.index);
    EXPECT_EQ(std::u16string(c.key), Text(item.getSortText())) << c.value << " " << c.index;
    // The fixed length keeps the digits of all keys in the same columns, which a comparison as
    // text relies on.
    EXPECT_EQ(20, item.getSortText()->GetLength());
  }
}

TEST_F(ModelItemTest, SimpleRowsTheirActionsAndIcons) {
  tq7ApiImpl::TStringImpl text("Text only"), first("First"), second("Second");
  SimpleModelItem plain(&text);
  mvc::OffBitmap* b = mvc::OffBitmap::create(8, 8);
  EXPECT_EQ(nullptr, plain.getContentImage(*b));
  EXPECT_EQ(0, plain.getActionsCount());
  // No sort key was set, so the row sorts by its own text.
  EXPECT_EQ(u"Text only", Text(plain.getSortText()));
  plain.addAction(11, first);
  plain.addAction(12, second);
  // The label read below is still "Second", so addAction must keep its own copy of the text and
  // the caller may reuse or drop the string.
  second.Set(u"changed afterwards");
  EXPECT_EQ(2, plain.getActionsCount());
  EXPECT_EQ(12, plain.getAction(1));
  EXPECT_EQ(u"Second", Text(plain.getActionLabel(1)));
  // Outside the actions: 1 and the empty text, nothing outside is read.
  EXPECT_EQ(1, plain.getAction(2));
  EXPECT_EQ(1, plain.getAction(-1));
  EXPECT_EQ(u"", Text(plain.getActionLabel(2)));

  SimpleModelItem withIcon(&text, 501, 0x100);
  EXPECT_FALSE(withIcon.getItemFlag());  // the low byte only
  uint32* pixels = withIcon.getContentImagePixels(64, 64);
  ASSERT_NE(nullptr, pixels);
  EXPECT_TRUE(AllOf(pixels, 64 * 64, GeneratedIcons::PixelOf(501)));
  // An id without a picture does not lead to null here: the row gives a cleared buffer of the size
  // asked.
  SimpleModelItem unknown(&text, 777);
  EXPECT_TRUE(AllZero(unknown.getContentImagePixels(24, 24), 24 * 24));
  mvc::OffBitmap::release(b);
}

TEST_F(ModelItemTest, CollectionRowsPassQuestionsOnToTheirSource) {
  tq7ApiImpl::TStringImpl text("Source");
  SimpleModelItem source(&text, 500);
  source.setTag(2);
  source.setTagData(9);
  source.setChecked(true);
  source.setSortKey(3, 4);
  // Both factories refuse a missing source with null, so a row that exists has something to pass
  // its questions to.
  EXPECT_EQ(nullptr, CollectionModelItem::fromItem(nullptr, 0, 0));
  EXPECT_EQ(nullptr, CollectionModelItem::fromModel(nullptr, 0, 0));
  // The row keeps a pointer to the source, so the source has to outlive it. Here it does, because
  // locals are destroyed in reverse order.
  std::unique_ptr<CollectionModelItem> row(CollectionModelItem::fromItem(&source, 1, 5));
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(2, row->getTag());
  EXPECT_EQ(9, row->getTagData());
  EXPECT_EQ(&source, row->getSourceItem());
  EXPECT_EQ(5, row->getSourceRow());
  EXPECT_EQ(u"Source", Text(row->getSimpleText()));
  EXPECT_TRUE(row->isChecked());
  // Equal pointers mean that the row returns the source's buffer and draws no second picture. Both
  // calls must ask for the same size, or the source would draw anew between them.
  EXPECT_EQ(source.getContentImagePixels(8, 8), row->getContentImagePixels(8, 8));

  wayline_test::CollectionRows rows;
  std::unique_ptr<CollectionModelItem> modelRow(CollectionModelItem::fromModel(&rows, 2, 3));
  ASSERT_NE(nullptr, modelRow);
  EXPECT_EQ(0, modelRow->getTag());
  EXPECT_EQ(nullptr, modelRow->getSourceItem());
  EXPECT_EQ(u"Model row", Text(modelRow->getSimpleText()));
  // 203 is the place 2, 3 folded as 2 * 100 + 3, so the check also catches swapped arguments. The
  // download below must reach the same place.
  EXPECT_EQ(203, rows.asked);
  // With no source item behind the row, these answers are neutral defaults, while type, content id
  // and progress further down come from the model.
  EXPECT_EQ(u"", Text(modelRow->getSortText()));
  EXPECT_FALSE(modelRow->hasRichText());
  EXPECT_EQ(-1, modelRow->getContentImageId());
  EXPECT_EQ(5, modelRow->getItemType());
  EXPECT_EQ(42, modelRow->getContentId());
  EXPECT_FLOAT_EQ(0.5f, modelRow->getProgress());
  modelRow->performDownload();
  EXPECT_EQ(203, rows.downloaded);
}

TEST_F(ModelItemTest, TheIconsCacheDrawsEachIconOnce) {
  std::unique_ptr<ListIconsCache> cache(ListIconsCache::create());
  ASSERT_NE(nullptr, cache);
  // hasBitmap is reached through the implementation type, so that the test can see what is stored
  // and not just what is returned.
  auto* impl = static_cast<ListIconsCacheImpl*>(cache.get());
  uint32* a = cache->getIconById(500, 64, 64, 0);
  ASSERT_NE(nullptr, a);
  EXPECT_TRUE(AllOf(a, 64 * 64, GeneratedIcons::PixelOf(500)));
  EXPECT_EQ(a, cache->getIconById(500, 64, 64, 0));
  EXPECT_TRUE(impl->hasBitmap(500));
  // Unknown: null, or the one transparent default; asked again next time.
  EXPECT_EQ(nullptr, cache->getIconById(900, 32, 32, 0));
  uint32* d = cache->getIconById(900, 32, 32, 1);
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(AllZero(d, 32 * 32));
  // Two unknown ids share one default bitmap of this size. It is not filed under either id, as the
  // hasBitmap check below shows for 900.
  EXPECT_EQ(d, cache->getIconById(901, 32, 32, 1));
  EXPECT_EQ(d, cache->getDefaultIcon(32, 32));
  EXPECT_FALSE(impl->hasBitmap(900));
  // An icon without an id is never drawn.
  wayline_test::HostIcon noId(0xFFFFFFFFu);
  EXPECT_EQ(nullptr, cache->getIcon(noId, 32, 32, 0));
  EXPECT_EQ(d, cache->getIcon(noId, 32, 32, 1));
  EXPECT_EQ(0, noId.draws);
  EXPECT_FALSE(impl->hasBitmap(0xFFFFFFFFu));
  // Another size: never fewer pixels than asked.
  uint32* big = cache->getIconById(501, 16, 16, 0);
  // The first request needs 256 pixels and this one 4096. Handing back the earlier bitmap would
  // let the caller read far past its end.
  uint32* bigger = cache->getIconById(501, 64, 64, 0);
  ASSERT_NE(nullptr, bigger);
  ASSERT_NE(nullptr, big);
  EXPECT_TRUE(AllOf(bigger, 64 * 64, GeneratedIcons::PixelOf(501)));
  // A negative side gives null even with the last argument at 1: the default icon replaces unknown
  // icons, not impossible sizes.
  EXPECT_EQ(nullptr, cache->getIconById(500, -1, 32, 1));
  // release() gives up the pointer first; otherwise the unique_ptr would delete the cache a second
  // time.
  ListIconsCache::destroy(cache.release());
  ListIconsCache::destroy(nullptr);
}

}  // namespace

namespace {

TEST_F(ModelItemTest, AnIconIsRenderedIntoTheSharedBitmap) {
  uint32* large = RenderIconToBitmap(500, 64, 64);
  ASSERT_NE(nullptr, large);
  EXPECT_TRUE(AllOf(large, 64 * 64, GeneratedIcons::PixelOf(500)));
  // A smaller picture reuses the buffer and draws only its own pixels.
  uint32* small = RenderIconToBitmap(ModelItem::kCheckedIconId, 16, 16);
  EXPECT_EQ(large, small);
  EXPECT_TRUE(AllOf(small, 16 * 16, GeneratedIcons::PixelOf(ModelItem::kCheckedIconId)));
  // Index 256 is the first pixel after the 16 x 16 picture. It lies inside the 64 x 64 buffer, so
  // reading it is valid, and it still holds icon 500.
  EXPECT_EQ(GeneratedIcons::PixelOf(500), small[16 * 16]) << "past the new area nothing is touched";
  // Unknown icons, icons without an id and refused sizes give nothing.
  EXPECT_EQ(nullptr, RenderIconToBitmap(900, 16, 16));
  EXPECT_EQ(nullptr, RenderIconToBitmap(-1, 16, 16));
  // The first three pairs spoil one side at a time, with zero, a negative and a too large number;
  // the last has both sides too large.
  for (const auto& size : {std::pair<int32, int32>{0, 16}, {16, -1}, {5000, 16}, {1 << 16, 1 << 16}})
    EXPECT_EQ(nullptr, RenderIconToBitmap(500, size.first, size.second)) << size.first << "x" << size.second;
}

}  // namespace

namespace {

// This fixture starts the platform without a services manager, so even a named place yields no row
// and create answers with null.
TEST_F(ModelItemTest, ALandmarkRowNeedsTheServicesManager) {
  CJSRLandmark place;
  place.SetName(u"Casa");
  EXPECT_EQ(nullptr, LandmarkModelItem::create(place));
}

}  // namespace
