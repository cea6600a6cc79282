// A bookmark among wrapped rows, kept in the index file beside the text:
// the file's bookmark names the line that holds the row, and behind its
// table, where the layout's readers never look, the rows' width and the
// row's first byte. Without such a bookmark the file is byte for byte the
// layout's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/paged_text.h"
#include "tests/store/store_fixture.h"

namespace {

std::string Little(int64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

FileIdentity IdentityOf(const std::string& name) {
  FilePrimitives files;
  FileIdentity identity;
  files.IdentifyName(name, identity);
  return identity;
}

class WrappedBookmarkTest : public StoreTest {
 protected:
  // 1,700 lines, every seventh of them 300 characters of words: 8 blocks
  // of the plain layout, more of wrapped rows. The index file is saved
  // and then read, as at a later start.
  void UseTextWithIndex() {
    made = MadeText{};
    for (int i = 1; i <= 1700; ++i) {
      std::string line = "line " + std::to_string(i);
      if (i % 7 == 0) {
        while (line.size() < 300) line += " word";
      }
      made.Add(line, i % 3 == 0 ? "\n" : "\r\n");
    }
    UseText(made.bytes);
    Build();
    terminal.keys = {'Y'};
    ASSERT_TRUE(SaveIndexFile(*text, console.files, ViewPosition{}));
    plainFile = TempDir::Read(text->indexFileName);
    TempDir::Age(text->textFileName, 2 * kTextAge);
    ASSERT_TRUE(ReadIndexFile(*text, console.files, nullptr));
  }
  // The plain line (from 0) that holds the byte at offset.
  int LineHolding(int64_t offset) const {
    int line = 0;
    while (line + 1 < static_cast<int>(made.lineStarts.size()) &&
           made.lineStarts[static_cast<size_t>(line) + 1] <= offset) {
      ++line;
    }
    return line;
  }
  // Wraps the rows at width, as w does, and keeps the bookmark on the row
  // at place; returns where that row begins.
  int64_t MarkWrappedRow(int width, const ViewPosition& place) {
    text->wrapWidth = width;
    EXPECT_TRUE(BuildBlockTable(*text, console.files));
    // Made by a pass, as w makes it: nothing is left to confirm.
    text->tableUnconfirmed = false;
    const int64_t offset = OffsetOfRow(*text, console.files, place);
    SaveWrappedBookmark(*text, console.files, width, offset);
    return offset;
  }
  std::string IndexBytes() const { return TempDir::Read(text->indexFileName); }

  MadeText made;
  std::string plainFile;
};

TEST_F(WrappedBookmarkTest, KeptBehindTheTableWithItsLineAsTheFilesBookmark) {
  UseTextWithIndex();
  const FileTime written = IdentityOf(text->indexFileName).modified;
  const int64_t offset = MarkWrappedRow(40, ViewPosition{4, 3, 17});
  // The row begins inside a long line, past its start.
  const int line = LineHolding(offset);
  ASSERT_GT(offset, made.lineStarts[static_cast<size_t>(line)]);
  const std::string bytes = IndexBytes();
  ASSERT_EQ(bytes.size(), plainFile.size() + 14);
  EXPECT_EQ(bytes.substr(0, 4), plainFile.substr(0, 4));
  EXPECT_EQ(bytes.substr(4, 6), Little(line / kLinesPerBlock + 1, 2) +
                                    Little(line % kLinesPerBlock / kLinesPerPage, 2) +
                                    Little(line % kLinesPerPage, 2));
  EXPECT_EQ(bytes.substr(10, plainFile.size() - 10), plainFile.substr(10));
  EXPECT_EQ(bytes.substr(plainFile.size()), "FolioWrp" + Little(40, 2) + Little(offset, 4));
  // The file's time still tells which text its table was made from.
  EXPECT_EQ(IdentityOf(text->indexFileName).modified, written);

  // A later start reads the table as the layout's readers do, the line as
  // the bookmark, and the row behind it.
  text = std::make_unique<PagedText>();
  UseText(made.bytes);
  ViewPosition bookmark;
  ASSERT_TRUE(ReadIndexFile(*text, console.files, &bookmark));
  EXPECT_EQ(text->lastBlock, 8);
  EXPECT_EQ(bookmark, (ViewPosition{line / kLinesPerBlock + 1,
                                    line % kLinesPerBlock / kLinesPerPage, line % kLinesPerPage}));
  ASSERT_TRUE(text->wrappedBookmark);
  EXPECT_EQ(*text->wrappedBookmark, (PagedText::WrappedBookmark{40, offset}));

  // A bookmark of the plain layout gives the file back its layout's bytes.
  SaveBookmark(*text, console.files, ViewPosition{2, 1, 3});
  EXPECT_FALSE(text->wrappedBookmark);
  EXPECT_EQ(IndexBytes(), IndexFileContent(*text, ViewPosition{2, 1, 3}));
  EXPECT_EQ(IndexBytes().size(), plainFile.size());
}

TEST_F(WrappedBookmarkTest, ANewWrappedBookmarkTakesThePlaceOfTheOld) {
  UseTextWithIndex();
  MarkWrappedRow(40, ViewPosition{4, 3, 17});
  const int64_t second = MarkWrappedRow(60, ViewPosition{2, 5, 1});
  const std::string bytes = IndexBytes();
  ASSERT_EQ(bytes.size(), plainFile.size() + 14);
  EXPECT_EQ(bytes.substr(plainFile.size()), "FolioWrp" + Little(60, 2) + Little(second, 4));
}

TEST_F(WrappedBookmarkTest, WhatIsNoWrappedBookmarkOfOursIsPassedOver) {
  UseTextWithIndex();
  const int64_t length = static_cast<int64_t>(made.bytes.size());
  struct Case {
    const char* name;
    std::string behind;
  };
  const std::vector<Case> cases = {
      {"another tag", "FolioWrq" + Little(40, 2) + Little(100, 4)},
      {"too narrow", "FolioWrp" + Little(19, 2) + Little(100, 4)},
      {"too wide", "FolioWrp" + Little(129, 2) + Little(100, 4)},
      {"past the text", "FolioWrp" + Little(40, 2) + Little(length, 4)},
      {"a byte more", "FolioWrp" + Little(40, 2) + Little(100, 4) + "x"},
      {"a byte less", "FolioWrp" + Little(40, 2) + Little(100, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = plainFile + c.behind;
    dir.Write("story.NDX", file);
    text = std::make_unique<PagedText>();
    UseText(made.bytes);
    TempDir::Age(text->textFileName, 2 * kTextAge);
    // The table is the file's all the same, and its bookmark.
    ASSERT_TRUE(ReadIndexFile(*text, console.files, nullptr));
    EXPECT_FALSE(text->wrappedBookmark);
    // Bytes of another program behind the table are never written over:
    // the wrapped bookmark then lasts for the session, and the plain one
    // changes bytes 4 to 9 only.
    MarkWrappedRow(40, ViewPosition{4, 3, 17});
    EXPECT_EQ(IndexBytes(), file);
    text->wrapWidth = 0;
    ASSERT_TRUE(BuildBlockTable(*text, console.files));
    SaveBookmark(*text, console.files, ViewPosition{2, 1, 3});
    EXPECT_EQ(IndexBytes().substr(10), file.substr(10));
  }
}

TEST_F(WrappedBookmarkTest, NothingIsWrittenWithoutAnIndexFileInUseOrInTheCache) {
  UseTextWithIndex();
  for (const IndexPlace place : {IndexPlace::kCache, IndexPlace::kNever}) {
    text->indexPlace = place;
    MarkWrappedRow(40, ViewPosition{4, 3, 17});
    EXPECT_EQ(IndexBytes(), plainFile);
    EXPECT_FALSE(text->wrappedBookmark);
  }
  text->indexPlace = IndexPlace::kBeside;
  text->indexFile.Reset();
  MarkWrappedRow(40, ViewPosition{4, 3, 17});
  EXPECT_EQ(IndexBytes(), plainFile);
}

}  // namespace
