/*
 * Readies a word list, turns each word read into its searched form and decides whether it ends the
 * list. StartWordList must run before the first word, since SearchedListWord converts by the
 * listEncoding it leaves in the indexer. The word loop then hands that searched form to
 * EndsTheList.
 */
#include "indexer/word_list.h"

#include <utility>

#include "console/messages.h"
#include "console/standard_io.h"
#include "indexer/indexer.h"
#include "store/list_words.h"

namespace {

bool ListIsTyped(const Console& console) {
  return console.io.inIsTerminal;
}

}  // namespace

void StartWordList(Indexer& indexer, Console& console) {
  if (ListIsTyped(console)) return;
  SkipInputByteOrderMark(console);
  if (indexer.text.encoding == EncodingKind::kUtf8) return;
  if (!InputIsFile(console)) {
    // A pipe cannot be read to its end before its words are needed: each
    // word that is UTF-8 is taken as such.
    indexer.listEncoding = ListEncoding::kEachWord;
    return;
  }
  ListEncodingCheck check;
  LookAtRestOfInput(console, [&](std::string_view piece) { return check.Look(piece); });
  indexer.listEncoding = check.Result();
}

bool EndsTheList(Indexer& indexer, Console& console, const std::string& normalised) {
  if (!IsEndWord(normalised)) return false;
  // A typed END counts at once: looking ahead at a terminal would wait for more typing.
  if (!indexer.endOnlyAsLastLine || ListIsTyped(console)) return true;
  // Every line after it must be blank.
  bool blank = true;
  // The look stops at the first piece that is not blank, so a later blank one cannot overturn the
  // answer; with no input left, END counts.
  LookAtRestOfInput(console, [&](std::string_view piece) {
    blank = IsBlankRest(piece);
    return !blank;
  });
  return blank;
}

std::string SearchedListWord(Indexer& indexer, Console& console, const WordRead& word,
                             bool& holdable, std::vector<size_t>& literals) {
  const ListRules rules{.encoding = &indexer.text.Encoding(),
                        .listEncoding = indexer.listEncoding,
                        .matchCase = indexer.matchCase};
  ListWord taken = TakeListWord(word.searchedBytes(), word.overlong(), rules);
  holdable = taken.holdable;
  literals = std::move(taken.literals);
  if (!holdable) {
    const std::string note =
        NamedMessage(console, indexer.wordListName, UnholdableWordCause(indexer.text.encoding));
    // The note is built from the list's name and the cause, not the word, so a second such word
    // adds nothing.
    if (indexer.notes.find(note) == std::string::npos) indexer.notes += note;
  }
  return std::move(taken.searched);
}
