#pragma once
// The page lists of many words from one pass over the text, the same lists
// that the word-by-word search (FindNextPage, page after page) gives.
//
// What that search finds for a word comes down to two facts about every
// block b. rowPages(b): the pages 0 to 9 of b with a row in which the first
// occurrence of the word stands as a whole word, the rows being those the
// loader stores (the first 128 bytes of each line, blank-padded; blank rows
// after the text's last line; a row of zero bytes under every page, which
// only a word holding "?" can match). hit(b): the block's bytes, from
// blockTable[b] to blockTable[b + 1], hold an occurrence inside one
// 4,096-byte window with its carried tail, that is one that starts at s
// within the block and is L long with s at least 4,096k - 40 for
// k = (s + L - 1) div 4,096, or with k = 0. Block 1 is
// searched; a later block is searched when hit(b), or when the block before
// was searched and page 9 of it is in rowPages: the next search then starts
// at page 0 of b without looking at its bytes. The list is every page of
// rowPages(b) of every block searched, in order.
//
// The same pass can make the block table as it goes, where there is none
// yet: it counts the lines as the table pass counts them, so it finds the
// block starts the table pass would find, to the text's end.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "indexer/page_bits.h"
#include "indexer/word_automaton.h"
#include "store/paged_text.h"

// The pass reads the text in pieces of this many bytes.
constexpr size_t kOnePassReadSize = 16 * static_cast<size_t>(kChunkSize);

// A word of the list that holds "?", which stands for any one character.
// The pass finds it through its key, the longest run of its characters
// that holds neither "?" nor a blank: a row holds the word only where its
// line holds the key, since the blanks that pad a short row are none of
// it. A word without a key is tested in every row.
struct WildcardWord {
  std::string word = {};  // as NormaliseWord leaves it
  int length = 0;         // in characters, at most a row's
  int key = -1;           // its key's number among the automaton's words, or -1
};

// The key of a word holding "?", as the automaton takes it (in a Unicode
// text the UTF-8 of its folded characters, or of the characters themselves
// with matchCase); empty when it has none.
std::string WildcardKey(std::string_view word, const TextEncoding& encoding,
                        bool matchCase = false);

// What one pass looks for: the words of its automaton, none holding "?"
// or longer than a row, and the words holding "?".
struct PassWords {
  // For each word of the automaton, its length in characters.
  std::vector<int> lengths = {};
  // For each word of the automaton, whether it is only the key of words
  // holding "?" and no word of the list; empty when none is.
  std::vector<bool> keyOnly = {};
  // The words holding "?": the pages of word i are those of number
  // lengths.size() + i in the page bits.
  std::vector<WildcardWord> wildcards = {};
};

// One pass over the text for the words, which fills pages. It returns
// false, and pages is then of no use, when the text is not as the block
// table says (an index file that does not match it line for line, or a
// file changed or cut since the table was made); the words must then be
// searched one by one.
// eachPiece, when given, is called after every piece of the text read.
bool FindPagesInOnePass(const PagedText& text, Console& console, const WordAutomaton& automaton,
                        const PassWords& words, PageBits& pages,
                        const std::function<void()>& eachPiece = nullptr);

// How the pass reads the text: ahead of its feed, in a thread of its own,
// where it can (the default), or in turn with it. Returns the way set
// before; the tests hold the two ways to each other.
enum class PassReading { kAhead, kInTurn };
PassReading SetPassReading(PassReading reading);

// What the pass that makes the table comes to.
enum class TableInOnePass {
  kTableAndPages,
  // The table is made, but a block could not be read again for the words
  // holding "?": the words must be searched one by one.
  kTableOnly,
  // A read failed where the table pass would fail.
  kReadError,
};

// The same pass over a text that has no block table yet: it makes the
// table as the table pass would (blockTable, lastBlock and lastPage) and
// finds the pages. chunks is called with the number of the text's 4,096-byte
// chunks that the pass has gone through since it was last called, as the
// table pass counts them for its spinner. After a read error chunks has
// counted the chunk that came up short, and the file status is that of the
// failed read.
TableInOnePass MakeTableInOnePass(PagedText& text, Console& console, const WordAutomaton& automaton,
                                  const PassWords& words, PageBits& pages,
                                  const std::function<void(int64_t chunks)>& chunks);
