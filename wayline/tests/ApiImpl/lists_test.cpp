// The interface's lists: deep copies in and out, the error codes, the
// observer's calls and the growth of the array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "platform_fixture.h"
#include "support/list_observer_calls.h"

namespace {

using testing_platform::FailingHeap;
using tq7ApiImpl::TStringImpl;
// Exercises the list template with strings, traffic events and a bare element type, and the value
// list with ints. Items go in by copy and come out by pointer with GetAt or by copy with CopyAt,
// so the tests change one side and check that the other stays. Return codes, recorded observer
// calls, a failing heap and the log show what a refused or failed call did. An observer must
// outlive the list or be detached first, since the list's destructor calls it.
typedef tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> TStringList;

class ListsTest : public testing_platform::PlatformTest {};

// Records the observer's calls as "+text", "-text", "+null" and "-null".
using Recorder = wayline_test::ListObserverCalls<TStringList, TStringImpl>;
// Narrows each UTF-16 unit to one char, which gives the right text only for ASCII such as the
// letters used here.
std::string Utf8(const TStringImpl& s) {
  const std::u16string t = s.Text();
  return std::string(t.begin(), t.end());
}

std::string Texts(const tq7Api::IList<tq7Api::IString>& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) {
    std::u16string t(list.GetAt(i)->GetBuffer());
    out += (i ? "|" : "") + std::string(t.begin(), t.end());
  }
  return out;
}

// An element interface without a copy operation of its own.
class IThing {
 public:
  virtual ~IThing() {}
  virtual int Value() const = 0;
};
class CThing : public IThing, public tq7Alloc {
 public:
  int Value() const override { return value; }
  // Starts at 7 so that an object nothing was copied into can be told from the 1, 2 and 3 the
  // tests store.
  int value = 7;
};

TEST_F(ListsTest, ItemsAreCopiesAndIndexesAreChecked) {
  TStringList list;
  Recorder rec(Utf8);
  list.SetObserver(&rec);
  TStringImpl a("a"), b("b"), c("c");
  EXPECT_EQ(0, list.Add(b));
  EXPECT_EQ(0, list.Insert(a, 0));
  EXPECT_EQ(0, list.Insert(c, list.Count())) << "inserting at the count appends";
  EXPECT_EQ("a|b|c", Texts(list));
  EXPECT_NE(static_cast<const tq7Api::IString*>(&a), list.GetAt(0)) << "the list keeps its own copy";
  a.Set(u"changed");
  EXPECT_EQ("a|b|c", Texts(list));

  FailingHeap::Install(0);
  // With three items the valid insert positions are 0 to 3, the last one appending; 4 is the first
  // beyond.
  EXPECT_EQ(-15, list.Insert(a, 4));
  EXPECT_EQ(-15, list.Insert(a, -1));
  EXPECT_EQ(0, FailingHeap::Calls()) << "a bad index allocates nothing";
  FailingHeap::Remove();
  EXPECT_EQ(nullptr, list.GetAt(-1));
  EXPECT_EQ(nullptr, list.GetAt(3));
  EXPECT_EQ(-15, list.Remove(3));
  TStringImpl out;
  // CopyAt has its own code for a bad index, -11, where Insert and Remove give -15.
  EXPECT_EQ(-11, list.CopyAt(out, 3));
  EXPECT_EQ(0, list.CopyAt(out, 1));
  EXPECT_EQ(std::u16string(u"b"), out.Text());

  EXPECT_EQ(0, list.Remove(1));
  EXPECT_EQ("a|c", Texts(list));
  TStringImpl* added = static_cast<TStringImpl*>(list.AddNew());
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(0, added->GetLength());
  added->Set(u"d");
  EXPECT_EQ("a|c|d", Texts(list));
  EXPECT_EQ("+b +a +c -b +", rec.Calls()) << "the new item is told before the caller fills it";
  // rec is declared after the list and so destroyed before it; without this the list's destructor
  // would call a dead observer.
  list.SetObserver(nullptr);

  TStringList empty;
  EXPECT_EQ(-15, empty.Remove(0));
  EXPECT_EQ(-11, empty.CopyAt(out, 0));
}

TEST_F(ListsTest, ClearAssignAndDestructionTellTheObserver) {
  // Declared outside the block so that it is still there to record the call from the list's
  // destructor.
  Recorder rec(Utf8);
  {
    TStringList list;
    list.SetObserver(&rec);
    list.Clear();
    EXPECT_EQ("-null", rec.Calls()) << "also when the list was empty";
    rec.calls.clear();

    TStringList source;
    for (const char* t : {"x", "y", "z"}) source.Add(TStringImpl(t));
    EXPECT_EQ(0, list.Assign(source));
    // The first "-null" is the clearing of the old items, then comes one call per copied item; the
    // closing "-null +null" comes even when the source is empty, as the shorter record below
    // shows.
    EXPECT_EQ("-null +x +y +z -null +null", rec.Calls());
    static_cast<TStringImpl*>(source.GetAt(0))->Set(u"changed");
    EXPECT_EQ("x|y|z", Texts(list)) << "three independent copies";

    rec.calls.clear();
    // Clearing first, as for another source, would destroy the very items to be copied.
    EXPECT_EQ(0, list.Assign(list)) << "a list assigned to itself keeps its items";
    EXPECT_EQ("x|y|z", Texts(list));
    EXPECT_EQ("", rec.Calls());

    TStringList none;
    EXPECT_EQ(0, list.Assign(none));
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ("-null -null +null", rec.Calls());
    list.Add(TStringImpl("w"));
    rec.calls.clear();
  }
  EXPECT_EQ("-null", rec.Calls()) << "the destructor tells that all items went";

  TStringList original;
  original.Add(TStringImpl("k"));
  TStringList copy(original);
  static_cast<TStringImpl*>(original.GetAt(0))->Set(u"changed");
  EXPECT_EQ("k", Texts(copy)) << "a copied list holds its own items";
}

TEST_F(ListsTest, FailedAllocationsLeaveTheListAsItWas) {
  typedef tq7ApiImpl::CListImpl<IThing, CThing> TThings;
  wayline_test::ListObserverCalls<TThings, CThing> counter;
  TThings list;
  CThing item;
  item.value = 1;
  list.Add(item);  // capacity 1, full
  list.SetObserver(&counter);
  item.value = 2;
  FailingHeap::Install(1);
  EXPECT_EQ(-14, list.Add(item)) << "no element";
  FailingHeap::Install(1);
  // Lets the first allocation, the element, succeed and fails the second, the growth of the array
  // from 1 to 2.
  FailingHeap::Skip() = 1;
  EXPECT_EQ(-14, list.Insert(item, 0)) << "an element but no larger array";
  FailingHeap::Install(1);
  FailingHeap::Skip() = 1;
  EXPECT_EQ(nullptr, list.AddNew());
  FailingHeap::Remove();
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ(1, list.GetAt(0)->Value());
  EXPECT_TRUE(counter.calls.empty()) << "nothing was added";
  list.SetObserver(nullptr);
}

TEST_F(ListsTest, ArrayGrowsByItsCapacityThenByAThousand) {
  TStringList list;
  std::vector<uint32> capacities;
  // The 1025th item is the first that does not fit into 1024, so it shows the step changing from
  // doubling to adding 1000.
  for (int i = 0; i < 1025; ++i) {
    ASSERT_EQ(0, list.Add(TStringImpl("")));
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  EXPECT_EQ((std::vector<uint32>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2024}), capacities);
  while (list.Count()) list.Remove(0);
  EXPECT_EQ(2024u, list.Capacity()) << "removal keeps the capacity";
}

TEST_F(ListsTest, InterfacesWithoutACopyRefuseCopyAt) {
  tq7ApiImpl::CListImpl<IThing, CThing> list;
  CThing item;
  item.value = 3;
  EXPECT_EQ(0, list.Add(item));
  EXPECT_EQ(3, list.GetAt(0)->Value());
  CThing out;
  // The refusal is logged, and out keeps its initial 7 instead of the stored 3.
  EXPECT_EQ(-11, list.CopyAt(out, 0));
  EXPECT_EQ(7, out.value);
  EXPECT_EQ(1, log->Count("false"));
}

TEST_F(ListsTest, TrafficEventsAreCopiedWithTheirCodeAndStayIndependent) {
  tq7ApiImpl::TTrafficEventList list;
  // An event as the traffic manager's route walk fills it.
  tq7ApiImpl::CTrafficEventImpl jam;
  TRouteTrafficEvent walked;
  walked.delay = 420;
  walked.length = 1500;
  walked.type = 3;
  walked.code = 401;
  walked.text = tq7PWString(u"Queue");
  jam.SetRouteEvent(walked, 0);
  ASSERT_EQ(0, list.Add(jam));
  ASSERT_EQ(0, list.Insert(jam, 0));
  walked.delay = 1;
  jam.SetRouteEvent(walked, 0);
  const tq7Api::ITrafficEvent* first = list.GetAt(0);
  ASSERT_NE(nullptr, first);
  EXPECT_NE(first, list.GetAt(1));
  EXPECT_EQ(420, first->GetDelay()) << "a copy, not the caller's event";
  EXPECT_EQ(1500, first->GetLength());
  EXPECT_EQ(std::u16string(u"Queue"), std::u16string(first->GetDescription().GetBuffer()));
  EXPECT_EQ(401, static_cast<const tq7ApiImpl::CTrafficEventImpl*>(first)->GetCode());

  // Copied out into the caller's event; a deep copy of the list.
  tq7ApiImpl::CTrafficEventImpl out;
  EXPECT_EQ(0, list.CopyAt(out, 1));
  EXPECT_EQ(420, out.GetDelay());
  EXPECT_EQ(401, out.GetCode());
  EXPECT_EQ(-11, list.CopyAt(out, 2));
  tq7ApiImpl::TTrafficEventList copy(list);
  ASSERT_EQ(2, copy.Count());
  walked.delay = 5;
  static_cast<tq7ApiImpl::CTrafficEventImpl*>(list.GetAt(0))->SetRouteEvent(walked, 0);
  EXPECT_EQ(420, copy.GetAt(0)->GetDelay());
  // Index 2 above was refused without a "false" record, unlike a bad index in the value list
  // below.
  EXPECT_EQ(0, log->Count("false"));
}

TEST_F(ListsTest, ValueListsReportBadIndexes) {
  tq7ApiImpl::TSimpleTypeList<int>* list = new tq7ApiImpl::TSimpleTypeList<int>();
  EXPECT_EQ(0, list->Add(5));
  EXPECT_EQ(0, list->Insert(4, 0));
  // Points at the element inside the list, so the 6 written through it is what CopyAt reads back.
  int* slot = list->AddNew();
  ASSERT_NE(nullptr, slot);
  *slot = 6;
  int out = 0;
  EXPECT_EQ(0, list->CopyAt(out, 2));
  EXPECT_EQ(6, out);
  EXPECT_EQ(4, *list->GetAt(0));

  const int before = log->Count("false");
  EXPECT_EQ(nullptr, list->GetAt(3));
  // The value list answers a bad index with -12, not the -11 and -15 of the object lists.
  EXPECT_EQ(-12, list->CopyAt(out, -1));
  EXPECT_EQ(-12, list->Remove(3));
  EXPECT_EQ(-12, list->Insert(1, 4));
  // Insert allows 0 to 3 here, the count included, and is the only one of the four calls that also
  // logs its condition.
  EXPECT_EQ(1, log->Count("0 <= index && index <= static_cast<int>(m_List.size())"));
  EXPECT_EQ(before + 4, log->Count("false")) << "one record each (Insert's follows its range record)";
  EXPECT_EQ(3, list->Count());

  tq7ApiImpl::TSimpleTypeList<int> copy;
  EXPECT_EQ(0, copy.Assign(*list));
  EXPECT_EQ(0, list->Remove(0));
  EXPECT_EQ(3, copy.Count());
  EXPECT_EQ(4, *copy.GetAt(0));
  list->Release();
}

}  // namespace
