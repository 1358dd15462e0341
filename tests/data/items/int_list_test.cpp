// TIntList against a sorted-vector model, its stream form, and its errors.
#include "data/items/int_list.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

namespace zelvane {
namespace {

// Reads the keys by index, so comparing the result checks their order as well as their values.
std::vector<std::int64_t> Keys(const TIntList& list) {
  std::vector<std::int64_t> keys;
  for (int i = 0; i < list.Count(); ++i) keys.push_back(list.Get(i));
  return keys;
}

TEST(IntListTest, SortedAddPlacesKeysAndFollowsTheDuplicatesRule) {
  TIntList list;
  list.SetSorted(true);
  list.Duplicates = platform::dupIgnore;
  list.Add(5);
  list.Add(1);
  list.Add(3);
  EXPECT_EQ(Keys(list), (std::vector<std::int64_t>{1, 3, 5}));
  // Add returns an index. For a key ignored as a duplicate it is the place of the one already
  // there, here 1.
  EXPECT_EQ(list.Add(3), 1);
  EXPECT_EQ(list.Count(), 3);

  // The rule may be changed on a filled list; it applies to the adds that follow.
  list.Duplicates = platform::dupError;
  try {
    list.Add(3);
    FAIL() << "a second 3 was accepted";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "Cannot add integer because it already exists");
  }
  // The refused add must leave no trace, so the count is still 3.
  EXPECT_EQ(list.Count(), 3);

  list.Duplicates = platform::dupAccept;
  // A second 3 goes in front of the first, so its index is 1 and not 2.
  EXPECT_EQ(list.Add(3), 1);
  EXPECT_EQ(Keys(list), (std::vector<std::int64_t>{1, 3, 3, 5}));
  int index = -1;
  EXPECT_TRUE(list.Find(3, index));
  EXPECT_EQ(index, 1);  // the first of the equal keys
  // When the key is missing, Find still sets the index, to the place where the key would be
  // inserted: 4 goes after 1, 3 and 3.
  EXPECT_FALSE(list.Find(4, index));
  EXPECT_EQ(index, 3);  // where 4 belongs
}

TEST(IntListTest, KeysCompareAsSignedSixtyFourBitNumbers) {
  TIntList list;
  list.SetSorted(true);
  // The values break narrower or unsigned comparisons. Cut to 32 bits, 1 << 40 would equal 0; read
  // as unsigned, the negative keys would come last; and comparing the two extremes by subtraction
  // would overflow.
  for (std::int64_t k : {std::int64_t{0}, INT64_MIN, INT64_MAX, std::int64_t{-1}, std::int64_t{1} << 40}) list.Add(k);
  EXPECT_EQ(Keys(list), (std::vector<std::int64_t>{INT64_MIN, -1, 0, std::int64_t{1} << 40, INT64_MAX}));
}

// Random adds, finds and deletes under each duplicates rule, checked against
// a sorted vector after every step.
TEST(IntListTest, RandomAddsMatchASortedVectorUnderEachDuplicatesRule) {
  for (platform::TDuplicates rule : {platform::dupIgnore, platform::dupAccept, platform::dupError}) {
    // Each rule has its own fixed seed, named in the trace, so a failure can be run again.
    const unsigned seed = 1234 + static_cast<unsigned>(rule);
    SCOPED_TRACE("rule " + std::to_string(rule) + " seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Only 101 different keys over 2000 steps, so adds often meet a key already present.
    std::uniform_int_distribution<int> keyOf(-50, 50);
    TIntList list;
    list.SetSorted(true);
    list.Duplicates = rule;
    std::vector<std::int64_t> model;
    for (int step = 0; step < 2000; ++step) {
      const std::int64_t key = keyOf(random);
      // Looked up before the step changes anything, because it decides what the list is expected
      // to do with the key.
      const bool present = std::binary_search(model.begin(), model.end(), key);
      if (random() % 5 == 0 && !model.empty()) {
        const int at = static_cast<int>(random() % model.size());
        list.Delete(at);
        model.erase(model.begin() + at);
      } else if (present && rule == platform::dupError) {
        EXPECT_THROW(list.Add(key), EListError);
      } else if (present && rule == platform::dupIgnore) {
        // The model is left alone here, so the comparison after the step also shows that nothing
        // was inserted.
        const int at = list.Add(key);
        EXPECT_EQ(list.Get(at), key);
      } else {
        const int at = list.Add(key);
        // lower_bound gives the first place that keeps the order, so a repeated key under
        // dupAccept is expected ahead of its equals.
        const auto place = std::lower_bound(model.begin(), model.end(), key);
        EXPECT_EQ(at, place - model.begin());
        model.insert(place, key);
      }
      ASSERT_EQ(Keys(list), model);
      // Searched again, because the insert or erase above made earlier iterators into the model
      // unusable. IndexOf must give the first of equal keys, or -1.
      const auto first = std::lower_bound(model.begin(), model.end(), key);
      EXPECT_EQ(list.IndexOf(key), first != model.end() && *first == key ? first - model.begin() : -1);
    }
  }
}

TEST(IntListTest, ManyObjectsAtOnceGiveWhatAddingThemOneByOneGives) {
  for (platform::TDuplicates rule : {platform::dupIgnore, platform::dupAccept}) {
    std::mt19937 random(77 + static_cast<unsigned>(rule));
    TIntList oneByOne;
    TIntList atOnce;
    for (TIntList* list : {&oneByOne, &atOnce}) {
      list->SetSorted(true);
      list->Duplicates = rule;
    }
    std::vector<TIntList::TEntryValue> batch;
    // The addresses of these elements serve as the objects. The vector has its full size from the
    // start, so they do not move.
    std::vector<int> objects(600);
    // Both lists first get the same 300 entries singly, so the batch is merged into a filled list
    // and not just sorted into an empty one.
    for (int i = 0; i < 300; ++i) {
      const std::int64_t key = static_cast<std::int64_t>(random() % 200);
      oneByOne.AddObject(key, &objects[static_cast<std::size_t>(i)]);
      atOnce.AddObject(key, &objects[static_cast<std::size_t>(i)]);
    }
    for (int i = 300; i < 600; ++i) {
      // Keys come from 0 to 199, so the batch has clashes both with the list and within itself.
      const std::int64_t key = static_cast<std::int64_t>(random() % 200);
      oneByOne.AddObject(key, &objects[static_cast<std::size_t>(i)]);
      batch.push_back({key, &objects[static_cast<std::size_t>(i)]});
    }
    atOnce.AddObjects(batch);
    ASSERT_EQ(Keys(atOnce), Keys(oneByOne));
    // Keys alone cannot show the order among equals or which object was kept, so the objects are
    // compared place by place.
    for (int i = 0; i < oneByOne.Count(); ++i) EXPECT_EQ(atOnce.GetObject(i), oneByOne.GetObject(i)) << i;
  }
  TIntList strict;
  strict.SetSorted(true);
  strict.Duplicates = platform::dupError;
  strict.Add(7);
  // The first batch clashes with the 7 in the list, the second only with itself. Neither the 3 nor
  // a 4 may remain: a batch is taken whole or not at all.
  EXPECT_THROW(strict.AddObjects({{3, nullptr}, {7, nullptr}}), EListError);
  EXPECT_THROW(strict.AddObjects({{4, nullptr}, {4, nullptr}}), EListError);
  EXPECT_EQ(Keys(strict), std::vector<std::int64_t>{7});
}

TEST(IntListTest, UnsortedListAppendsAndSortsWhenSortedIsSwitchedOn) {
  TIntList list;
  for (std::int64_t k : {9, 2, 7, 2}) list.Add(k);
  EXPECT_EQ(Keys(list), (std::vector<std::int64_t>{9, 2, 7, 2}));
  // In an unsorted list too, the first of equal keys is the one found.
  EXPECT_EQ(list.IndexOf(2), 1);
  // Swaps the 9 with the last 2, turning 9, 2, 7, 2 into 2, 2, 7, 9.
  list.ExchangeItems(0, 3);
  EXPECT_EQ(Keys(list), (std::vector<std::int64_t>{2, 2, 7, 9}));
  list.Delete(0);
  // The 1 goes to the end, giving 2, 7, 9, 1, so switching sorting on has something to put right.
  list.Add(1);
  list.SetSorted(true);
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(Keys(list), (std::vector<std::int64_t>{1, 2, 7, 9}));
}

TEST(IntListTest, AnIndexOutsideTheListIsAListIndexError) {
  TIntList list;
  list.Add(4);
  // With one key in the list, -1 and 1 are the nearest indexes on either side of the valid 0.
  for (int bad : {-1, 1}) {
    try {
      list.Get(bad);
      FAIL() << bad;
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "List index Error");
    }
    EXPECT_THROW(list.GetObject(bad), EListError);
    EXPECT_THROW(list.PutObject(bad, nullptr), EListError);
  }
}

TEST(IntListTest, ChangeEventsFireAroundEachChangeButNotInsideAnUpdate) {
  TIntList list;
  std::vector<std::string> heard;
  list.OnChanging = [&] { heard.push_back("changing"); };
  list.OnChange = [&] { heard.push_back("change"); };
  list.Add(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"changing", "change"}));
  heard.clear();
  list.BeginUpdate();
  list.Add(2);
  // Changing an object counts as a change too, so it must also stay silent inside the update. The
  // address of heard is just a handy pointer.
  list.PutObject(0, &heard);
  EXPECT_TRUE(heard.empty());
  list.EndUpdate();
  // Two changes inside the update are told as one "change" at its end, with no "changing" before
  // it.
  EXPECT_EQ(heard, std::vector<std::string>{"change"});
  heard.clear();
  list.Clear();
  list.Clear();  // empty: nothing to tell
  EXPECT_EQ(heard, (std::vector<std::string>{"changing", "change"}));
}

QByteArray Saved(const TIntList& list) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  list.SaveToStream(buffer);
  return buffer.data();
}

// The bytes are taken by value because QBuffer needs an array it can point to and change; the copy
// lives as long as the buffer does.
void Load(TIntList& list, QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  list.LoadFromStream(buffer);
}

TEST(IntListTest, TheStreamOfOneThreeFiveIsTwentyEightBytesAndLoadsBack) {
  TIntList list;
  for (std::int64_t k : {1, 3, 5}) list.Add(k);
  const QByteArray bytes = Saved(list);
  // Four bytes of count come first, then eight for each key, lowest byte first: 4 + 3 * 8 = 28.
  const QByteArray expected = QByteArray::fromHex(
      "03000000"
      "0100000000000000"
      "0300000000000000"
      "0500000000000000");
  EXPECT_EQ(bytes, expected);

  TIntList loaded;
  // The receiving list has settings of its own, since the stream carries only the count and the
  // keys.
  loaded.SetSorted(true);
  loaded.Duplicates = platform::dupError;
  loaded.Add(42);  // cleared by the load
  Load(loaded, bytes);
  EXPECT_EQ(Keys(loaded), (std::vector<std::int64_t>{1, 3, 5}));
}

TEST(IntListTest, LoadingSortsAndAppliesTheDuplicatesRule) {
  TIntList unsorted;
  for (std::int64_t k : {-7, 5, -7}) unsorted.Add(k);
  TIntList sorted;
  sorted.SetSorted(true);
  sorted.Duplicates = platform::dupIgnore;
  // The stream holds -7, 5, -7 as the unsorted list had them. Order and duplicates are settled by
  // the list that loads.
  Load(sorted, Saved(unsorted));
  EXPECT_EQ(Keys(sorted), (std::vector<std::int64_t>{-7, 5}));
  // Both -7s are in the stream itself, so the same bytes fail under the stricter rule.
  sorted.Duplicates = platform::dupError;
  EXPECT_THROW(Load(sorted, Saved(unsorted)), EListError);
}

// A count the stream cannot hold is refused before anything is allocated,
// cleared or read.
TEST(IntListTest, ACountBeyondTheStreamIsAClearErrorAndTheListStaysAsItWas) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // In turn: a count of 3 with two keys behind it, a count of 2147483647 with one key, a count of
  // -1, and two bytes where the count needs four.
  const Case cases[] = {
      {"one key short", QByteArray::fromHex("03000000" "0100000000000000" "0300000000000000")},
      {"huge count", QByteArray::fromHex("ffffff7f" "0100000000000000")},
      {"negative count", QByteArray::fromHex("ffffffff")},
      {"no count", QByteArray::fromHex("0300")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIntList list;
    // The 11 shows whether a refused load touched the list: it must still be there alone.
    list.Add(11);
    EXPECT_THROW(Load(list, c.bytes), EListError);
    EXPECT_EQ(Keys(list), std::vector<std::int64_t>{11});
  }
}

TEST(IntListTest, FilesRoundTrip) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("keys.bin"));
  TIntList list;
  for (std::int64_t k : {8, -2, 99}) list.Add(k);
  list.SaveToFile(name);
  TIntList loaded;
  loaded.LoadFromFile(name);
  // Neither list is sorted, so the keys must come back in the order 8, -2, 99.
  EXPECT_EQ(Keys(loaded), Keys(list));
  // A file that cannot be opened is reported as an operating system error, not as the EListError
  // used for bad contents.
  EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.bin"))), platform::EOSError);
}

}  // namespace
}  // namespace zelvane
