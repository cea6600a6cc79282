#pragma once
// The page lists of many words from one pass over the text, the same lists
// that the word-by-word search (FindNextPage, page after page) gives.
//
// What that search finds for a word comes down to two facts about every
// block b. rowPages(b): the pages 0 to 9 of b with a row in which the first
// occurrence of the word stands as a whole word, the rows being those the
// loader stores (the first 128 bytes of each line, blank-padded). hit(b):
// the block's bytes, from blockTable[b] to blockTable[b + 1], hold an
// occurrence inside one 4,096-byte window with its carried tail, that is
// one that starts at s within the block and is L long with s at least
// 4,096k - 40 for k = (s + L - 1) div 4,096, or with k = 0. Block 1 is
// searched; a later block is searched when hit(b), or when the block before
// was searched and page 9 of it is in rowPages: the next search then starts
// at page 0 of b without looking at its bytes. The list is every page of
// rowPages(b) of every block searched, in order.
//
// The same pass can make the block table as it goes, where there is none
// yet: it counts the lines as the table pass counts them, so it finds the
// block starts the table pass would find, with the cap at 176,400 lines.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "indexer/page_bits.h"
#include "indexer/word_automaton.h"
#include "store/paged_text.h"

// The pass reads the text in pieces of this many bytes.
constexpr size_t kOnePassReadSize = 16 * kChunkSize;

// One pass over the text for the words of automaton (lengths gives their
// lengths, none longer than a row or holding "?"), which fills pages. It
// returns false, and pages is then of no use, when the text is not as the
// block table says (an index file that does not match it line for line, or
// a file changed or cut since the table was made); the words must then be
// searched one by one.
// eachPiece, when given, is called after every piece of the text read.
bool FindPagesInOnePass(const PagedText& text, Console& console, const WordAutomaton& automaton,
                        const std::vector<int>& lengths, PageBits& pages,
                        const std::function<void()>& eachPiece = nullptr);

// The same pass over a text that has no block table yet: it makes the
// table as the table pass would (blockTable, lastBlock and lastPage) and
// finds the pages. chunks is called with the number of the text's 4,096-byte
// chunks that the pass has gone through since it was last called, as the
// table pass counts them for its spinner. False after a read error, where
// the table pass would fail: chunks has then counted the chunk that came up
// short, and the file status is that of the failed read.
bool MakeTableInOnePass(PagedText& text, Console& console, const WordAutomaton& automaton,
                        const std::vector<int>& lengths, PageBits& pages,
                        const std::function<void(int64_t chunks)>& chunks);
