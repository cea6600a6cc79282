// The word loop for a word list in a file. The words are read a group at a
// time, the page lists of the group found in one pass over the text, and
// then every word of the group is written as the word loop writes it: the
// line end and the prompt, the echo, the word on row 1, and for each page
// found the marks that the word-by-word search leaves on the screen (its
// message and its spinner) and the page's entry, in the same order.

#include <algorithm>
#include <bitset>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/standard_io.h"
#include "indexer/indexer.h"
#include "indexer/one_pass.h"
#include "indexer/pass_characters.h"
#include "indexer/word_automaton.h"
#include "indexer/word_list.h"
#include "text/unicode_search.h"

namespace {

enum class Search {
  kNone,      // END, or an empty word
  kOnePass,   // found by the automaton
  kWildcard,  // holds "?": found by the pass through its key
  kNeverRow,  // longer than a row: no row ever holds it
  kEachWord,  // a phrase, which may stand across a line end: searched by itself
};

struct ListedWord {
  WordEcho echo;
  bool overlong = false;
  // Where it begins in the word list, and the line rule's state there: a
  // word whose echo is too long to be kept is read again to be written.
  int64_t inputStart = 0;
  bool afterCrAtStart = false;
  std::string normalised;
  // What the automaton looks for: the normalised word, or in a Unicode
  // text the UTF-8 of its folded characters (for a word holding "?", its
  // key, empty when it has none); and its length in characters.
  std::string passWord;
  int length = 0;
  WordEnd end;
  // It ends the list (END, where END may end it), and it can stand in
  // the text at all (its characters are the encoding's).
  bool endsList = false;
  bool holdable = true;
  // The places of its "?" that stand for themselves.
  std::vector<size_t> literals;
  Search search = Search::kNone;
  // Its word in the automaton, or for a word holding "?" its place among
  // those of the group.
  int number = 0;
};

struct Group {
  std::vector<ListedWord> words;
  // The distinct words of the automaton, with their lengths, and which of
  // them are only keys of words holding "?".
  std::vector<std::string> passWords;
  std::vector<int> lengths;
  std::vector<bool> keyOnly;
  std::unordered_map<std::string, int> numbers;
  // The distinct words holding "?".
  std::vector<WildcardWord> wildcards;
  std::unordered_map<std::string, int> wildcardNumbers;
  size_t characters = 0;
  std::bitset<256> byteSeen;  // the bytes of its words
  size_t textBytes = 0;
  bool last = false;  // it ends with END or with the end of the input
};

// How the word is searched, with what the automaton would look for.
void ChooseSearch(ListedWord& word, const TextEncoding& encoding, bool matchCase) {
  const std::string& normalised = word.normalised;
  word.search = Search::kOnePass;
  // A word that the encoding cannot hold is not searched at all, as in the
  // word loop.
  if (normalised.empty() || word.endsList || !word.holdable) {
    word.search = Search::kNone;
    return;
  }
  // The pass sees one line at a time, so a phrase is searched word by
  // word, whatever it holds: its first part alone may lead the search to
  // a block, and a phrase longer than a row may still stand across two.
  // So is a word whose "?" stand some for any character and some for
  // themselves, which the pass's words holding "?" cannot tell apart; a
  // word whose every "?" stands for itself is a plain word to the
  // automaton, for which "?" is a byte like any other.
  const size_t marks = static_cast<size_t>(std::count(normalised.begin(), normalised.end(), '?'));
  const bool wildcards = marks > word.literals.size();
  if (HoldsInnerBlank(normalised) || (wildcards && !word.literals.empty())) {
    word.search = Search::kEachWord;
    return;
  }
  if (word.overlong) {
    word.search = Search::kNeverRow;
    return;
  }
  if (!encoding.IsUnicode()) {
    word.passWord = normalised;
    word.length = static_cast<int>(normalised.size());
  } else {
    PassBytesOf(normalised, encoding, matchCase, word.passWord);
    word.length = static_cast<int>(CountCharacters(encoding, normalised));
    // A byte that is no character matches nothing but "?".
    if (word.passWord.find('\xFF') != std::string::npos) word.search = Search::kNeverRow;
  }
  if (word.length > kRowLength) word.search = Search::kNeverRow;
  // Where case counts the pass compares the characters as they are, a
  // word holding "?" too.
  if (word.search == Search::kOnePass && wildcards) {
    word.search = Search::kWildcard;
    word.passWord = WildcardKey(normalised, encoding, matchCase);
  }
}

// Whether the group, with a new automaton word or a new wildcard or both,
// still keeps to the table's and the page bits' budgets.
bool StaysInBudget(const Group& group, bool newWord, bool newWildcard, size_t characters,
                   size_t differentBytes, int blocks, const BatchLimits& limits) {
  const size_t pageWords = group.passWords.size() + newWord + group.wildcards.size() + newWildcard;
  const bool tableFits =
      !newWord || (WordAutomaton::Fits(characters, differentBytes) &&
                   WordAutomaton::TableBytes(characters, differentBytes) <= limits.tableBytes);
  return tableFits && PageBits::MostBytes(pageWords, blocks) <= limits.pageBytes;
}

// Gives a word of the list searched in the pass the number of its
// automaton word; a word of the list that was only a key so far becomes
// a word of its own, with its length.
void NumberListedWord(Group& group, ListedWord& word, int automatonWord) {
  word.number = automatonWord;
  const size_t number = static_cast<size_t>(automatonWord);
  if (group.keyOnly[number]) {
    group.keyOnly[number] = false;
    group.lengths[number] = word.length;
  }
}

// Adds word to the group, or returns false when it would take the group
// past its budgets; the first word of a group always fits. A word holding
// "?" joins the automaton with its key, which may be a word of it already,
// or may be none.
bool Join(Group& group, ListedWord& word, int blocks, const BatchLimits& limits) {
  const bool first = group.words.empty();
  const size_t textBytes = word.echo.body().size();
  if (!first && group.textBytes + textBytes > limits.wordTextBytes) return false;
  const bool wildcard = word.search == Search::kWildcard;
  auto wildcardKnown = group.wildcardNumbers.find(word.normalised);
  const bool newWildcard = wildcard && wildcardKnown == group.wildcardNumbers.end();
  const bool keyed = word.search == Search::kOnePass || (newWildcard && !word.passWord.empty());
  auto known = keyed ? group.numbers.find(word.passWord) : group.numbers.end();
  const bool newWord = keyed && known == group.numbers.end();
  std::bitset<256> seen = group.byteSeen;
  size_t characters = group.characters;
  if (newWord) {
    for (char c : word.passWord) seen.set(static_cast<uint8_t>(c));
    characters += word.passWord.size();
  }
  if ((newWord || newWildcard) && !first &&
      !StaysInBudget(group, newWord, newWildcard, characters, seen.count(), blocks, limits))
    return false;
  int automatonWord = keyed && !newWord ? known->second : -1;
  if (newWord) {
    automatonWord = static_cast<int>(group.passWords.size());
    group.numbers.emplace(word.passWord, automatonWord);
    group.passWords.push_back(word.passWord);
    group.lengths.push_back(wildcard ? 0 : word.length);
    group.keyOnly.push_back(wildcard);
    group.characters = characters;
    group.byteSeen = seen;
  }
  if (newWildcard) {
    word.number = static_cast<int>(group.wildcards.size());
    group.wildcardNumbers.emplace(word.normalised, word.number);
    group.wildcards.push_back({word.normalised, word.length, automatonWord});
  } else if (wildcard) {
    word.number = wildcardKnown->second;
  } else if (word.search == Search::kOnePass) {
    NumberListedWord(group, word, automatonWord);
  }
  group.textBytes += textBytes;
  group.words.push_back(std::move(word));
  return true;
}

// Reads the next group of words; a word that did not fit is held for the
// group after.
Group ReadGroup(Indexer& indexer, Console& console, bool& afterCr, std::optional<ListedWord>& held,
                int blocks, const BatchLimits& limits) {
  const TextEncoding& encoding = indexer.text.Encoding();
  const bool skipBlankWords = indexer.style.skipBlankWords;
  Group group;
  // Where in the word list the next word begins.
  int64_t offset = InputOffset(console);
  while (!group.last) {
    ListedWord word;
    if (held) {
      word = std::move(*held);
      held.reset();
    } else {
      word.inputStart = offset;
      word.afterCrAtStart = afterCr;
      WordRead read;
      word.end = ReadWord(console, read, afterCr, Echo::kNone);
      offset += static_cast<int64_t>(read.bytesRead);
      word.normalised = SearchedListWord(indexer, console, read, word.holdable, word.literals);
      word.endsList = EndsTheList(indexer, console, word.normalised);
      word.overlong = read.overlong();
      word.echo = std::move(read.echo());
      ChooseSearch(word, encoding, indexer.matchCase);
      if (skipBlankWords && word.normalised.empty()) {
        group.last = word.end == WordEnd::kEndOfInput;
        continue;
      }
    }
    const bool ends = word.end == WordEnd::kEndOfInput || word.endsList;
    if (!Join(group, word, blocks, limits)) {
      held = std::move(word);
      break;
    }
    group.last = ends;
  }
  return group;
}

// Standard output for a group of words. On the console it is written at
// once, since each entry may scroll the screen between the search's marks;
// elsewhere the lines of many words go out in one write, by Flush, or
// when they fill the buffer: a write for every word of a long list took
// more time than finding its pages. What the run writes to standard error
// meanwhile (the progress line) goes to a terminal, and its notes wait
// for the run's end, so the bytes of both streams keep their order.
// Nothing is written when it goes: a write that fails ends the run by an
// exception, which must never leave a destructor.
class WordOutput {
 public:
  explicit WordOutput(Console& console) : console_(console) {}

  void Write(std::string_view text) {
    if (console_.io.outIsTerminal) {
      WriteText(console_, text);
      return;
    }
    pending_ += text;
    // An echo of megabytes goes out in pieces.
    if (pending_.size() - wordStart_ >= kWordKeptBytes) Flush();
  }
  void Flush() {
    WriteText(console_, pending_);
    pending_.clear();
    wordStart_ = 0;
  }
  // The word's line is done; the lines held go out once they fill the
  // buffer.
  void EndWord() {
    wordStart_ = pending_.size();
    if (wordStart_ >= kHeldBytes) Flush();
  }
  // A run that ends half-way through a word writes the lines of the words
  // before it, and of that word only what went out already.
  void FlushEndedWords() {
    pending_.resize(wordStart_);
    Flush();
  }
  // The line end that ends the word before and the prompt, as
  // PromptForWord writes them.
  void Prompt() {
    if (console_.io.outIsTerminal) {
      PromptForWord(console_);
      return;
    }
    Write("\r\n");
    ShowPrompt(console_);
  }

 private:
  static constexpr size_t kHeldBytes = 64 << 10;
  Console& console_;
  std::string pending_;
  size_t wordStart_ = 0;  // where the current word's output begins in pending_
};

// The echo of the word, as read or with the blanks at its ends left out.
// One too long to be kept is read again from the word list, which is a
// file, and written as it is read; the list is then left where it was.
void WriteEcho(Console& console, WordOutput& output, const ListedWord& word, bool trimmed) {
  if (!word.echo.cut()) {
    word.echo.Write([&](std::string_view text) { output.Write(text); }, trimmed);
    return;
  }
  output.Flush();
  const int64_t resume = InputOffset(console);
  ReturnInputTo(console, word.inputStart);
  bool afterCr = word.afterCrAtStart;
  const WordRead::Stream stream{&console, trimmed};
  WordRead again(&stream);
  ReadWord(console, again, afterCr, Echo::kNone);
  ReturnInputTo(console, resume);
}

// What the word-by-word search does for a word found on pages (numbers
// from 1, in order), without the search: each call of FindNextPage shows
// its message, steps the spinner once for every block its file pass reads
// (those after its start block up to the block of the find) and has the
// page's entry written. A find on page 9 lets the next call start at page
// 0 of the next block, past which the last call does nothing.
// The pages are those of word number of the pass's pages, none without
// them; they are read one by one, since a word on every page of a long text
// has a great many.
void WriteFoundPages(Indexer& indexer, Console& console, WordOutput& output,
                     const PageBits* pages = nullptr, size_t number = 0) {
  PagedText& text = indexer.text;
  PageListWriter list(indexer.style, [&](std::string_view entry) { output.Write(entry); });
  // With the output on the console each entry may scroll the screen
  // between the marks, which must then come in their order. Elsewhere only
  // what they leave counts: the message, and the spinner where all the
  // steps leave it, since the message and the spinner have cells of their
  // own.
  const bool inOrder = console.io.outIsTerminal;
  int steps = 0;
  auto search = [&](int blocks) {
    if (inOrder) {
      text.Events().WorkStarted(StoreWork::kWordScan);
      StepSpinner(text, StoreWork::kWordScan, blocks);
    } else {
      steps += blocks;
    }
  };
  int start = 1;  // the block at which the next call starts
  if (pages != nullptr) {
    pages->ForEachPage(number, [&](int page) {
      const int block = (page - 1) / kPagesPerBlock + 1;
      search(block - start);
      list.Add(page);
      start = (page - 1) % kPagesPerBlock == kPagesPerBlock - 1 ? block + 1 : block;
    });
  }
  if (start <= text.lastBlock) search(text.lastBlock - start);
  if (!inOrder) {
    text.Events().WorkStarted(StoreWork::kWordScan);
    StepSpinner(text, StoreWork::kWordScan, steps);
  }
  list.Finish();
}

// Writes the pages of one word of the group. Only a pass that read the whole
// text as the table describes it stands for the search; otherwise the word
// is searched itself, with whatever that meets on the way.
void WriteWordPages(Indexer& indexer, Console& console, WordOutput& output, const Group& group,
                    const ListedWord& word, bool onePass, const PageBits& pages) {
  if (onePass && word.search == Search::kOnePass) {
    WriteFoundPages(indexer, console, output, &pages, static_cast<size_t>(word.number));
  } else if (onePass && word.search == Search::kWildcard) {
    const size_t number = group.passWords.size() + static_cast<size_t>(word.number);
    WriteFoundPages(indexer, console, output, &pages, number);
  } else if (onePass && word.search == Search::kNeverRow) {
    WriteFoundPages(indexer, console, output);
  } else {
    output.Flush();
    WritePageList(indexer, console);
  }
}

// Hands the pages of one word of the group to the sink, found as
// WriteWordPages finds them; returns true when the run ends with it.
bool HandWordPages(Indexer& indexer, Console& console, const Group& group, const ListedWord& word,
                   bool onePass, const PageBits& pages, const PageListSink& sink) {
  if (word.endsList) return true;
  if (word.overlong) NoteOverlongWord(indexer, console);
  if (!word.normalised.empty()) {
    std::string shown;
    word.echo.Write([&](std::string_view text) { shown += text; }, /*trimmed=*/true);
    std::vector<int64_t> found;
    size_t number = static_cast<size_t>(word.number);
    if (word.search == Search::kWildcard) number += group.passWords.size();
    if (word.search == Search::kNone || (onePass && word.search == Search::kNeverRow)) {
      // No page holds it.
    } else if (onePass && (word.search == Search::kOnePass || word.search == Search::kWildcard)) {
      pages.ForEachPage(number, [&](int page) { found.push_back(page); });
    } else {
      indexer.indexWord = word.normalised;
      indexer.literalMarks = word.literals;
      found = FindIndexWordPages(indexer, console);
    }
    sink(std::move(shown), std::move(found));
  }
  ++indexer.wordsDone;
  indexer.progress.Update(indexer.wordsDone, 100);
  return word.end == WordEnd::kEndOfInput;
}

// Writes the words of the group as the word loop would; returns true when
// the run ends with it.
bool WriteGroupLines(Indexer& indexer, Console& console, const Group& group, bool onePass,
                     const PageBits& pages, WordOutput& output) {
  const bool plain = indexer.style.plain;
  for (const ListedWord& word : group.words) {
    indexer.scanBlock = 1;
    indexer.scanPage = 0;
    if (!plain) {
      output.Prompt();
    } else {
      ShowPrompt(console);
    }
    if (word.overlong) NoteOverlongWord(indexer, console);
    if (!plain) WriteEcho(console, output, word, /*trimmed=*/false);
    ShowWordRead(console, word.echo.Shown());
    indexer.indexWord = word.normalised;
    indexer.literalMarks = word.literals;
    if (word.endsList) {
      output.EndWord();
      return true;
    }
    if (plain) {
      WriteEcho(console, output, word, /*trimmed=*/true);
      output.Write(":");
    }
    if (word.search != Search::kNone)
      WriteWordPages(indexer, console, output, group, word, onePass, pages);
    if (plain) output.Write(PlainLineEnd(console));
    output.EndWord();
    ++indexer.wordsDone;
    indexer.progress.Update(indexer.wordsDone, 100);
    if (word.end == WordEnd::kEndOfInput) return true;
  }
  return false;
}

// Writes the group as the word loop would, or hands it to the sink;
// returns true when the run ends with it.
bool WriteGroup(Indexer& indexer, Console& console, const Group& group, bool onePass,
                const PageBits& pages, const PageListSink* sink) {
  if (sink != nullptr) {
    for (const ListedWord& word : group.words) {
      if (HandWordPages(indexer, console, group, word, onePass, pages, *sink)) return true;
    }
    return false;
  }
  WordOutput output(console);
  bool ended = false;
  try {
    ended = WriteGroupLines(indexer, console, group, onePass, pages, output);
  } catch (...) {
    // What the words before wrote stays written, as it would have been
    // word by word; a write that fails here is what the run meets first.
    output.FlushEndedWords();
    throw;
  }
  output.Flush();
  return ended;
}

// Keeps the place in the word list where it stands, and returns there
// when it goes out of scope unless released.
class InputKept {
 public:
  explicit InputKept(Console& console) : console_(console), offset_(InputOffset(console)) {}
  ~InputKept() {
    if (!released_) ReturnInputTo(console_, offset_);
  }
  void Release() { released_ = true; }

 private:
  Console& console_;
  int64_t offset_;
  bool released_ = false;
};

// A pass over a long text takes a while. On the console it shows the scan
// message and a turning spinner meanwhile, as the search of a word does,
// and then gives the screen back as it was, so that the group is written
// on the screen the word-by-word run would have at that point.
class PassProgress {
 public:
  explicit PassProgress(Indexer& indexer, Console& console)
      : indexer_(indexer), console_(console), saved_(console.screen) {}
  ~PassProgress() { console_.screen = saved_; }

  void Piece() {
    ++piecesRead_;
    if (console_.terminal == nullptr) {
      // No screen: the report on standard error, if there is one.
      const int64_t read =
          static_cast<int64_t>(piecesRead_) * static_cast<int64_t>(kOnePassReadSize);
      indexer_.progress.Update(indexer_.wordsDone, ScannedPercent(read, indexer_.text.textLength));
      return;
    }
    // A spinner of its own, which leaves the text's, shared by the table
    // pass and the scans, as the word-by-word run would find it.
    StoreEvents& events = indexer_.text.Events();
    if (pieces_++ == 0) events.WorkStarted(StoreWork::kWordScan);
    if (spinner_.Step(kPiecesPerTurn, 1))
      events.SpinnerTurned(StoreWork::kWordScan, spinner_.Mark());
  }

 private:
  static constexpr int kPiecesPerTurn = 2;
  Indexer& indexer_;
  Console& console_;
  size_t piecesRead_ = 0;
  TextScreen saved_;
  int pieces_ = 0;
  Spinner spinner_;
};

}  // namespace

void BatchWordLoop(Indexer& indexer, Console& console, const BatchLimits& limits, bool tableDue,
                   const PageListSink* sink) {
  PagedText& text = indexer.text;
  bool afterCr = false;
  std::optional<ListedWord> held;
  StartWordList(indexer, console);
  for (bool ended = false; !ended;) {
    // Until the table is made the book's blocks are not known, only how
    // many there can be.
    const int blocks = tableDue ? PageBits::MostBlocks(text.textLength) : text.lastBlock;
    // The words of the first group are read before start-up is over: if
    // the table pass fails, they go back to the word list, which the
    // word-by-word run would not have touched.
    std::optional<InputKept> kept;
    if (tableDue) kept.emplace(console);
    Group group = ReadGroup(indexer, console, afterCr, held, blocks, limits);
    PageBits pages(group.passWords.size() + group.wildcards.size(), blocks);
    const PassWords passWords{group.lengths, group.keyOnly, group.wildcards};
    // The one pass finds words in the lines of the text, without regard to
    // case or compared exactly; the rows of a wrapped layout are searched
    // word by word, in the rows the block loader cuts.
    const bool anyToFind =
        (!group.passWords.empty() || !group.wildcards.empty()) && text.wrapWidth == 0;
    bool onePass = false;
    if (tableDue) {
      // The table pass's own place: the first pass over the text makes the
      // table, with the table pass's marks on the screen, and start-up
      // ends after it.
      if (anyToFind) {
        WordAutomaton automaton(group.passWords, indexer.matchCase);
        ReportTablePass(text);
        const TableInOnePass made = MakeTableInOnePass(
            text, console, automaton, passWords, pages,
            [&](int64_t chunks) { StepSpinner(text, StoreWork::kTablePass, chunks); });
        if (made == TableInOnePass::kReadError) throw TableReadFailure(text, console.files);
        onePass = made == TableInOnePass::kTableAndPages;
      } else {
        BuildTableAtStartUp(text, console.files);
      }
      EndStartUp(indexer, console);
      kept->Release();
      tableDue = false;
    } else if (anyToFind) {
      WordAutomaton automaton(group.passWords, indexer.matchCase);
      PassProgress progress(indexer, console);
      onePass =
          FindPagesInOnePass(text, console, automaton, passWords, pages, [&] { progress.Piece(); });
    }
    // A last group may hold no word at all: a list that ends in blank
    // lines that are skipped.
    ended = WriteGroup(indexer, console, group, onePass, pages, sink) || group.last;
  }
}
