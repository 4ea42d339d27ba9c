// The sorted and filtered list view over a landmark list: orders against
// std::stable_sort by the same keys, the reversal that re-sorts nothing,
// the fall-back to the secondary keys, narrowing that re-tests only what is
// visible, the texts the filter sees, and the view's refusals.
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkList.h"
#include "support/counting_landmark_lookups.h"

namespace {

using tq7Api::ILandmark;
using tq7Api::TLandmarkSortKeys;
using tq7CommonUi::TCommonUiLandmarkView;

// The plain values a landmark is made from. The tests keep them beside the view and work out the
// expected orders and counts from them, without asking the view.
struct Place {
  std::u16string name, description;
  double lat, lon;
  int64 time;  // microseconds; 0 none
};

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

// The default argument is evaluated at each call, so every call without a list makes a new one. A
// list that SetSource accepts is left to the view; one that it refuses is still the caller's to
// release.
tq7ApiImpl::CLandmarkListImpl* MakeList(const std::vector<Place>& places,
                                         tq7ApiImpl::CLandmarkListImpl* list = new tq7ApiImpl::CLandmarkListImpl()) {
  for (const Place& p : places) {
    CJSRLandmark* l = new CJSRLandmark();
    l->SetName(p.name.c_str());
    l->SetDescription(p.description.c_str());
    l->SetPosition(p.lat, p.lon);
    if (p.time) l->SetTimeValue(p.time);
    list->Adopt(l);
  }
  return list;
}

// A fixed seed repeats the same places on each run. Ten names for hundreds of places, and times
// drawn from 500 whole seconds, give many equal keys, so the later sort keys come into play. The
// mixed letter case of the names checks that the order ignores it.
std::vector<Place> RandomPlaces(size_t n, unsigned seed) {
  static const char16_t* names[] = {u"Encamp", u"canillo", u"Ordino", u"la Massana", u"Sant Julia", u"Escaldes",
                                    u"andorra la Vella", u"Soldeu", u"arinsal", u"Pal"};
  std::mt19937 rng(seed);
  std::vector<Place> out;
  for (size_t i = 0; i < n; ++i) {
    Place p;
    p.name = names[rng() % 10];
    p.description = names[rng() % 10];
    p.lat = 42.43 + double(rng() % 2000) / 10000.0;
    p.lon = 1.40 + double(rng() % 2000) / 10000.0;
    p.time = 1700000000000000ll + int64(rng() % 500) * 1000000;
    out.push_back(p);
  }
  return out;
}

// Folds the letters A to Z and nothing else, which is enough for the ASCII names used here.
std::u16string Lower(const std::u16string& s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

// The order's keys per visible position.
template <typename Key>
std::vector<Key> VisibleKeys(TCommonUiLandmarkView& view, Key (*key)(const ILandmark&)) {
  std::vector<Key> out;
  for (int i = 0; i < view.Count(); ++i) out.push_back(key(*view.GetAt(i)));
  return out;
}

std::u16string NameKey(const ILandmark& l) { return Lower(std::u16string(l.GetName().GetBuffer(), l.GetName().GetLength())); }
// The cast holds because MakeList puts CJSRLandmark objects, and no other kind, into the lists.
int64 TimeKey(const ILandmark& l) { return static_cast<const CJSRLandmark&>(l).GetTimeValue(); }

TEST(LandmarkListView, OrdersLikeAStableSortByTheSameKeys) {
  const std::vector<Place> places = RandomPlaces(400, 7);
  TCommonUiLandmarkView view;
  ASSERT_EQ(0, view.SetSource(MakeList(places)));
  const tq7ApiImpl::TCoordinates andorra(42.5063, 1.5218);
  const GeographicLib::Geodesic& wgs = GeographicLib::Geodesic::WGS84();
  // The distances of the expected order come from GeographicLib, so the engine's own distance code
  // isn't checked against itself.
  auto metres = [&](const Place& p) {
    double s = 0;
    wgs.Inverse(andorra.GetLatitude(), andorra.GetLongitude(), p.lat, p.lon, s);
    return s;
  };
  struct Case {
    int32 k1, k2, k3;
    bool ascending;
  };
  // The cases cover ties settled by the second and third key, both directions, and a distance or a
  // time as the first key. A key of 0 orders nothing: the oracle gives it the same value for every
  // place.
  for (const Case& c : {Case{1, 2, 3, true}, Case{1, 2, 3, false}, Case{3, 0, 0, true}, Case{4, 1, 0, false},
                        Case{2, 1, 4, true}}) {
    SCOPED_TRACE(testing::Message() << c.k1 << c.k2 << c.k3 << c.ascending);
    EXPECT_EQ(1, view.Sort(TLandmarkSortKeys(c.k1, c.k2, c.k3, &andorra), c.ascending));
    // The oracle sorts the places by tuples of the same keys.
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Text keys fill the first half of the pair and numbers the second, with the other half
    // constant, so one comparison serves every kind of key.
    auto key = [&](const Place& p, int32 k) -> std::pair<std::u16string, double> {
      switch (k) {
        case 1: return {Lower(p.name), 0};
        case 2: return {Lower(p.description), 0};
        case 3: return {u"", metres(p)};
        // Microsecond times near 1.7e15 are below 2^53, so the double holds them exactly.
        case 4: return {u"", double(p.time)};
        default: return {u"", 0};
      }
    };
    auto tuple = [&](size_t i) {
      return std::make_tuple(key(places[i], c.k1), key(places[i], c.k2), key(places[i], c.k3));
    };
    // Descending swaps the operands, which turns the direction of all three keys and not just of
    // the first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return c.ascending ? tuple(a) < tuple(b) : tuple(b) < tuple(a);
    });
    ASSERT_EQ(int(places.size()), view.Count());
    for (int i = 0; i < view.Count(); ++i) {
      const CJSRLandmark& got = static_cast<const CJSRLandmark&>(*view.GetAt(i));
      const Place& want = places[order[size_t(i)]];
      Place seen{std::u16string(got.GetName().GetBuffer(), got.GetName().GetLength()),
                 std::u16string(got.GetDescription().GetBuffer(), got.GetDescription().GetLength()),
                 got.GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
                 got.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), got.GetTimeValue()};
      // Equal keys have no fixed order: only the keys are compared (the
      // engine's one-step ellipsoid distance agrees with GeographicLib's to 0.3 %).
      for (int32 k : {c.k1, c.k2, c.k3}) {
        const auto w = key(want, k), g = key(seen, k);
        ASSERT_EQ(w.first, g.first) << "position " << i << " key " << k;
        // A distance of 10,000 m may differ by 0.003 * 10,000 + 1 = 31 m. For the other keys the
        // tolerance is 0, so times have to match exactly.
        ASSERT_NEAR(w.second, g.second, k == 3 ? 3e-3 * w.second + 1.0 : 0.0) << "position " << i << " key " << k;
      }
    }
  }
}

TEST(LandmarkListView, TheOtherDirectionReversesAndTheSameAnswersZero) {
  TCommonUiLandmarkView view;
  ASSERT_EQ(0, view.SetSource(MakeList(RandomPlaces(200, 3))));
  const TLandmarkSortKeys byName(1, 0, 0, nullptr);
  ASSERT_EQ(1, view.Sort(byName, true));
  std::vector<const ILandmark*> ascending;
  for (int i = 0; i < view.Count(); ++i) ascending.push_back(view.GetAt(i));
  // 0 says that the order asked for is already in force; 1 says that the view was put into a new
  // one.
  EXPECT_EQ(0, view.Sort(byName, true));
  ASSERT_EQ(1, view.Sort(byName, false));
  // A reversal, not a new sort: even the landmarks of equal names appear in
  // exactly the opposite order.
  std::vector<const ILandmark*> descending;
  for (int i = 0; i < view.Count(); ++i) descending.push_back(view.GetAt(i));
  // Turned round, the descending list has to match the ascending one pointer by pointer. With 200
  // places and ten names, a fresh sort could leave equal names in another order and fail here.
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(ascending, descending);
  EXPECT_EQ(0, view.Sort(byName, false));
}

TEST(LandmarkListView, DistanceWithoutAReferenceFallsToTheSecondaryKeys) {
  TCommonUiLandmarkView view;
  const int64 t0 = 1700000000000000ll, s = 1000000;
  ASSERT_EQ(0, view.SetSource(MakeList({{u"Pal", u"", 42.50, 1.50, t0 + 3 * s},
                                        {u"Encamp", u"", 42.53, 1.58, t0 + s},
                                        {u"Ordino", u"", 42.55, 1.53, t0 + 2 * s}})));
  // Key 3 has no reference point here, so key 1, the name, decides.
  ASSERT_EQ(1, view.Sort(TLandmarkSortKeys(3, 1, 0, nullptr), true));
  EXPECT_EQ((std::vector<std::u16string>{u"encamp", u"ordino", u"pal"}), VisibleKeys(view, &NameKey));
  // With a reference the distance decides: Pal lies at it.
  const tq7ApiImpl::TCoordinates pal(42.50, 1.50);
  // The same keys with another reference count as a new order, so the answer is 1 and not 0.
  ASSERT_EQ(1, view.Sort(TLandmarkSortKeys(3, 1, 0, &pal), true));
  EXPECT_EQ(u"pal", NameKey(*view.GetAt(0)));
  // Newest first by time.
  ASSERT_EQ(1, view.Sort(TLandmarkSortKeys(4, 0, 0, nullptr), false));
  EXPECT_EQ((std::vector<int64>{t0 + 3 * s, t0 + 2 * s, t0 + s}), VisibleKeys(view, &TimeKey));
}

using CountingList = wayline_test::CountingLandmarkList;

TEST(LandmarkListView, NarrowingRetestsOnlyTheVisibleItems) {
  std::vector<Place> places = RandomPlaces(300, 11);
  TCommonUiLandmarkView view;
  int lookups = 0;
  // The list counts its lookups in the test's variable, which shows how many items a filter run
  // has touched.
  ASSERT_EQ(0, view.SetSource(MakeList(places, new CountingList(&lookups))));
  ASSERT_EQ(1, view.Sort(TLandmarkSortKeys(1, 0, 0, nullptr), true));
  // The filter and its text live for this one call. The result is 1 when the filter changed and 0
  // when the same text is applied again.
  auto apply = [&view](const char16_t* text) {
    tq7ApiImpl::TTextFilterImpl f;
    tq7ApiImpl::TStringImpl s(text);
    f.SetText(s);
    tq7Api::TCommonUiLandmarkFilter criteria;
    criteria.filter = &f;
    return view.ApplyFilter(criteria);
  };
  // Counts places, not hits: a place whose name and description both match adds one. In "la
  // massana" a word starts at position 0 and after the space, so "m" would match and "a" would
  // not.
  auto expected = [&places](const std::u16string& prefix) {
    // A word of the name or the description begins with the prefix.
    int n = 0;
    for (const Place& p : places) {
      bool hit = false;
      for (const std::u16string& t : {Lower(p.name), Lower(p.description)})
        for (size_t at = 0; at < t.size() && !hit; ++at)
          if ((at == 0 || t[at - 1] == u' ') && t.compare(at, prefix.size(), prefix) == 0) hit = true;
      n += hit ? 1 : 0;
    }
    return n;
  };
  // Drops the lookups made by the sort above, so the next count is the filter's alone.
  lookups = 0;
  ASSERT_EQ(1, apply(u"e"));
  EXPECT_EQ(300, lookups);
  const int afterE = view.Count();
  EXPECT_EQ(expected(u"e"), afterE);
  EXPECT_EQ(0, apply(u"e"));
  lookups = 0;
  EXPECT_EQ(1, apply(u"en"));
  // "en" extends "e", so nothing that "e" has hidden can match it. One lookup for each item still
  // visible is enough.
  EXPECT_EQ(afterE, lookups);
  EXPECT_EQ(expected(u"en"), view.Count());
  for (int i = 0; i < view.Count(); ++i) {
    const std::u16string n = NameKey(*view.GetAt(i));
    // Of the ten names only "Encamp" has a word that begins with "en", so it must be the name or
    // the description of each item left.
    EXPECT_TRUE(n == u"encamp" || Lower(std::u16string(view.GetAt(i)->GetDescription().GetBuffer())) == u"encamp");
  }
  // Back to no text: every item again, and a later sort keeps them all.
  EXPECT_EQ(1, apply(u""));
  EXPECT_EQ(300, view.Count());
  // The order by time is new and the empty filter hides nothing, so the sort has to bring back all
  // 300 items.
  EXPECT_EQ(1, view.Sort(TLandmarkSortKeys(4, 0, 0, nullptr), true));
  EXPECT_EQ(300, view.Count());
  // A sort after a filter keeps the filtered set.
  ASSERT_EQ(1, apply(u"pal"));
  const int pals = view.Count();
  EXPECT_EQ(expected(u"pal"), pals);
  EXPECT_EQ(1, view.Sort(TLandmarkSortKeys(2, 1, 0, nullptr), false));
  EXPECT_EQ(pals, view.Count());
}

TEST(LandmarkListView, TheFilterSeesTheDescriptionOrTheAddressWhenTheNameIsEmpty) {
  auto* list = MakeList({{u"", u"Caldea spa", 42.51, 1.53, 1}, {u"", u"", 42.52, 1.54, 2}, {u"Spar", u"", 42.5, 1.5, 3}});
  tq7ApiImpl::TStringImpl street(u"Avinguda Meritxell"), city(u"Escaldes");
  // The second landmark has neither name nor description. Its street and city are what the filter
  // can find it by.
  list->At(1)->GetAddressInfo().SetField(5, street);
  list->At(1)->GetAddressInfo().SetField(14, city);
  TCommonUiLandmarkView view;
  ASSERT_EQ(0, view.SetSource(list));
  tq7Api::TCommonUiFilterableLandmark item;
  item.landmark = list->At(0);
  // An empty name gives a null text, not an empty one, as long as there is a description to show
  // in its place.
  EXPECT_EQ(nullptr, item.GetText(0));
  EXPECT_EQ("Caldea spa", Utf8(*item.GetText(1)));
  item.landmark = list->At(1);
  ASSERT_NE(nullptr, item.GetText(0));
  EXPECT_NE(std::string::npos, Utf8(*item.GetText(0)).find("Avinguda Meritxell"));
  EXPECT_EQ(nullptr, item.GetText(2));
  item.landmark = nullptr;
  EXPECT_EQ(0, item.GetTextCount());
  EXPECT_EQ(nullptr, item.GetText(0));
  // "spa" finds the description "Caldea spa" and the name "Spar", hence 2. "meritx" begins the
  // second word of the street and "escal" the city, both of them in the landmark without a name.
  for (const auto& c : {std::make_pair(u"spa", 2), std::make_pair(u"meritx", 1), std::make_pair(u"escal", 1)}) {
    tq7ApiImpl::TTextFilterImpl f;
    tq7ApiImpl::TStringImpl s(c.first);
    f.SetText(s);
    tq7Api::TCommonUiLandmarkFilter criteria;
    criteria.filter = &f;
    view.ApplyFilter(criteria);
    EXPECT_EQ(c.second, view.Count()) << tq7PAString(c.first).GetString();
  }
}

TEST(LandmarkListView, PositionsAreVisiblePositionsAndWritesAreRefused) {
  TCommonUiLandmarkView view;
  EXPECT_EQ(-15, view.SetSource(nullptr));
  auto* list = MakeList({{u"b", u"", 42.5, 1.5, 2}, {u"a", u"", 42.5, 1.5, 1}, {u"c", u"", 42.5, 1.5, 3}});
  ASSERT_EQ(0, view.SetSource(list));
  auto* other = MakeList({});
  // A view takes one source; a second is refused and the first stays. The refused list was not
  // taken over, so the test releases it.
  EXPECT_EQ(-10, view.SetSource(other));
  other->Release();
  view.Sort(TLandmarkSortKeys(1, 0, 0, nullptr), true);
  // The order is a, b, c while the source holds b, a, c, so visible position 0 is source position
  // 1. The pointers are compared: GetAt hands out the source's own landmarks, not copies.
  EXPECT_EQ(list->At(1), view.GetAt(0));
  EXPECT_EQ(list->At(0), view.GetAt(1));
  CJSRLandmark out;
  EXPECT_EQ(0, view.CopyAt(out, 2));
  EXPECT_EQ("c", Utf8(out.GetName()));
  EXPECT_EQ(nullptr, view.GetAt(3));
  EXPECT_EQ(nullptr, view.GetAt(-1));
  // CopyAt reports a position outside the view by a code, where GetAt answers null.
  EXPECT_EQ(-11, view.CopyAt(out, 3));
  EXPECT_EQ(-4, view.Add(out));
  EXPECT_EQ(-4, view.Insert(out, 0));
  EXPECT_EQ(-4, view.Remove(0));
  EXPECT_EQ(-4, view.Assign(*list));
  EXPECT_EQ(nullptr, view.AddNew());
  // Clear returns nothing to check, so the count afterwards shows that it was refused like the
  // other writes.
  view.Clear();
  EXPECT_EQ(3, view.Count());
}

TEST(LandmarkListView, AFullSourceSortsAgainWhenSortedAndALargerOneIsRefused) {
  std::vector<Place> places;
  for (int i = 0; i < TCommonUiLandmarkView::kMaxItems; ++i) {
    // Three letters count in base 26, so the names rise with i: 0 gives "aaa", 27 "aab" plus one
    // step of the middle letter, "abb", and 700 gives "bay". Below 17576 no name repeats.
    char16_t name[8] = {char16_t(u'a' + i / 676 % 26), char16_t(u'a' + i / 26 % 26), char16_t(u'a' + i % 26), 0};
    places.push_back({name, u"", 42.5, 1.5, 1700000000000000ll + int64(i) * 1000});
  }
  TCommonUiLandmarkView view;
  ASSERT_EQ(0, view.SetSource(MakeList(places)));
  // Sorted input, then the same order by another key: the sort stays
  // shallow and fast on lists that are already in order.
  ASSERT_EQ(1, view.Sort(TLandmarkSortKeys(1, 0, 0, nullptr), true));
  ASSERT_EQ(1, view.Sort(TLandmarkSortKeys(4, 0, 0, nullptr), true));
  const std::vector<int64> times = VisibleKeys(view, &TimeKey);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_EQ(size_t(TCommonUiLandmarkView::kMaxItems), times.size());
  // One item more than kMaxItems takes the list over the limit.
  places.push_back({u"zzz", u"", 42.5, 1.5, 0});
  TCommonUiLandmarkView big;
  tq7ApiImpl::CLandmarkListImpl* tooMany = MakeList(places);
  EXPECT_EQ(-15, big.SetSource(tooMany));
  tooMany->Release();
}

}  // namespace
