// The records of reading places: their bytes read back, the cache entry
// whose table start-up takes while the text is the one it was made from,
// a link at the entry's name never read, and line anchors found again
// after lines are added above them.

#include "store/reading_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"
#include "store/paged_text.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Lines(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

class ReadingPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
    text = std::make_unique<PagedText>();
  }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }
  // A fresh start-up on the file named, in the cache.
  bool Start(const std::string& name) {
    text = std::make_unique<PagedText>();
    text->indexPlace = IndexPlace::kCache;
    bookmark = ViewPosition{0, 0, 0};
    return StartUp(*text, console.files, name, &bookmark, /*offerSave=*/true);
  }
  std::string EntryOf(const std::string& name) const {
    return dir.File("cache") + "/folio/" + PlaceRecordName(AbsolutePathOf(name), 0);
  }
  static std::string AbsolutePathOf(const std::string& name) {
    return std::filesystem::canonical(name).string();
  }

  TempDir dir;
  Console console;
  std::unique_ptr<PagedText> text;
  ViewPosition bookmark;
};

TEST_F(ReadingPlaceTest, ARecordReadsBackAsItWasWritten) {
  PlaceRecord record;
  record.path = "/books/a b.txt";
  record.text = {7, 9, 12345, {1700000000, 5}, true, false};
  record.layout = 72;
  record.bookmark = {true, 300, 0xfeedfacecafebeefu};
  record.lastPlace = {true, 0, 1};
  record.lastBlock = 3;
  record.lastPage = 4;
  record.table = {100, 200, 12345};
  const std::string bytes = PlaceRecordBytes(record);
  PlaceRecord read;
  ASSERT_TRUE(ReadPlaceRecord(bytes, read));
  EXPECT_EQ(read.path, record.path);
  EXPECT_TRUE(read.text.SameFile(record.text));
  EXPECT_EQ(read.text.size, record.text.size);
  EXPECT_EQ(read.text.modified, record.text.modified);
  EXPECT_EQ(read.layout, 72);
  EXPECT_EQ(read.bookmark.line, 300);
  EXPECT_EQ(read.bookmark.hash, record.bookmark.hash);
  EXPECT_TRUE(read.lastPlace.set);
  EXPECT_EQ(read.table, record.table);
  // Cut anywhere, or with a byte more, or with offsets that go back, the
  // bytes are no record.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(ReadPlaceRecord(bytes.substr(0, cut), read)) << cut;
  EXPECT_FALSE(ReadPlaceRecord(bytes + "x", read));
  record.table = {200, 100, 12345};
  EXPECT_FALSE(ReadPlaceRecord(PlaceRecordBytes(record), read));
}

TEST_F(ReadingPlaceTest, TheSecondStartTakesTheTableFromTheCache) {
  const std::string name = dir.Write("book.txt", Lines(1, 2000));
  // The first start makes the table by a pass and writes the entry
  // without asking; nothing is written beside the text.
  EXPECT_TRUE(Start(name));
  EXPECT_FALSE(text->tableUnconfirmed);
  EXPECT_FALSE(std::filesystem::exists(dir.File("book.NDX")));
  const auto table = text->blockTable;
  const int lastBlock = text->lastBlock;
  SaveBookmark(*text, console.files, ViewPosition{5, 2, 7});

  struct stat info;
  ASSERT_EQ(stat(EntryOf(name).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir.File("cache") + "/folio").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The second takes the table from the entry, to be confirmed block by
  // block, and the bookmark with it.
  EXPECT_TRUE(Start(name));
  EXPECT_TRUE(text->tableUnconfirmed);
  EXPECT_EQ(text->lastBlock, lastBlock);
  EXPECT_EQ(text->blockTable, table);
  EXPECT_EQ(bookmark, (ViewPosition{5, 2, 7}));

  // A link planted at the entry's name is never read.
  const std::string entry = EntryOf(name);
  std::filesystem::rename(entry, dir.File("kept"));
  std::filesystem::create_symlink(dir.File("kept"), entry);
  Start(name);
  EXPECT_FALSE(text->tableUnconfirmed);
  EXPECT_EQ(bookmark, (ViewPosition{0, 0, 0}));
}

TEST_F(ReadingPlaceTest, TwoTextsOfOneIndexNameKeepEntriesOfTheirOwn) {
  const std::string txt = dir.Write("book.txt", Lines(1, 2000));
  const std::string md = dir.Write("book.md", Lines(1, 2000));
  EXPECT_NE(EntryOf(txt), EntryOf(md));
  Start(txt);
  SaveBookmark(*text, console.files, ViewPosition{2, 0, 0});
  Start(md);
  SaveBookmark(*text, console.files, ViewPosition{3, 0, 0});
  Start(txt);
  EXPECT_EQ(bookmark, (ViewPosition{2, 0, 0}));
  Start(md);
  EXPECT_EQ(bookmark, (ViewPosition{3, 0, 0}));
}

TEST_F(ReadingPlaceTest, AnAnchorFindsItsLineAfterLinesAreAddedOrRemovedAbove) {
  const std::string name = dir.Write("book.txt", Lines(1, 1000));
  Start(name);
  // Line 500 (from 1) is at the top of block 3, page 0, row 19.
  const LineAnchor anchor = AnchorAt(*text, ViewPosition{3, 0, 19});
  ASSERT_TRUE(anchor.set);
  EXPECT_EQ(anchor.line, 499);
  const struct {
    std::string bytes;
    bool found;
    ViewPosition view;
  } cases[] = {
      {Lines(1, 1000), true, {3, 0, 19}},
      {"new\r\n" + Lines(1, 1000), true, {3, 0, 20}},
      {Lines(1, 1000).substr(Lines(1, 10).size()), true, {3, 0, 9}},
      {Lines(1, 499) + Lines(501, 1000), false, {}},
  };
  for (const auto& c : cases) {
    dir.Write("book.txt", c.bytes);
    auto edited = std::make_unique<PagedText>();
    edited->indexPlace = IndexPlace::kNever;
    StartUp(*edited, console.files, name, nullptr, false);
    ViewPosition view;
    EXPECT_EQ(FindAnchor(*edited, anchor, /*textUnchanged=*/false, view), c.found);
    if (c.found) {
      EXPECT_EQ(view, c.view);
    }
  }
}

}  // namespace
