// The automaton of many words against a plain search: after every byte of
// a text it names exactly the words that end there, compared without
// regard to case for a to z only.

#include "indexer/word_automaton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "text/ascii.h"

namespace {

// The words ending at index of text, by plain comparison ("?" is an
// ordinary byte to the automaton).
std::set<int> WordsEndingAt(const std::string& text, size_t index,
                            const std::vector<std::string>& words) {
  std::set<int> found;
  for (size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
    if (word.size() > index + 1) continue;
    bool same = true;
    for (size_t i = 0; i < word.size() && same; ++i) {
      same = AsciiUpper(text[index + 1 - word.size() + i]) == AsciiUpper(word[i]);
    }
    if (same) found.insert(static_cast<int>(w));
  }
  return found;
}

TEST(WordAutomaton, NamesEveryWordThatEndsAfterEachByte) {
  std::mt19937 random(29);
  // Few letters, so that words overlap, nest and end inside one another;
  // a high byte and its neighbour a bit 5 away, a blank, a "?" (ordinary
  // here) and the line ends.
  const std::string alphabet("abAB \xC1\xE1?\r\n@`", 12);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> words;
    const int count = 1 + static_cast<int>(random() % 12);
    while (static_cast<int>(words.size()) < count) {
      std::string word(1 + random() % 5, ' ');
      for (char& c : word) c = AsciiUpper(alphabet[random() % 10]);
      if (word.find_first_not_of(' ') == std::string::npos) continue;
      if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    }
    std::string text(random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];

    WordAutomaton automaton(words);
    WordAutomaton::Entry state = WordAutomaton::kStart;
    for (size_t i = 0; i < text.size(); ++i) {
      const WordAutomaton::Entry next = automaton.Next(state, static_cast<uint8_t>(text[i]));
      state = next & ~WordAutomaton::kEndsWords;
      std::set<int> named;
      automaton.ForEachWordEndingIn(state, [&](int word) { named.insert(word); });
      ASSERT_EQ(named, WordsEndingAt(text, i, words)) << "round " << round << " at " << i;
      ASSERT_EQ((next & WordAutomaton::kEndsWords) != 0, !named.empty());
    }
  }
}

// More states than 16 bits can number: 6,000 words of twelve letters of a
// four-letter alphabet share few prefixes beyond their first six letters.
TEST(WordAutomaton, ManyStates) {
  std::mt19937 random(31);
  const std::string alphabet = "ABCD";
  std::set<std::string> chosen;
  while (chosen.size() < 6000) {
    std::string word(12, ' ');
    for (char& c : word) c = alphabet[random() % alphabet.size()];
    chosen.insert(word);
  }
  const std::vector<std::string> words(chosen.begin(), chosen.end());
  WordAutomaton automaton(words);
  EXPECT_GT(automaton.States(), size_t{0x8000});
  std::string text(20000, ' ');
  for (char& c : text) c = "abcdABCD "[random() % 9];
  WordAutomaton::Entry state = WordAutomaton::kStart;
  for (size_t i = 0; i < text.size(); ++i) {
    const WordAutomaton::Entry next = automaton.Next(state, static_cast<uint8_t>(text[i]));
    state = next & ~WordAutomaton::kEndsWords;
    std::set<int> named;
    automaton.ForEachWordEndingIn(state, [&](int word) { named.insert(word); });
    std::set<int> expected;
    if (i >= 11) {
      std::string last = text.substr(i - 11, 12);
      for (char& c : last) c = AsciiUpper(c);
      auto at = std::lower_bound(words.begin(), words.end(), last);
      if (at != words.end() && *at == last) expected.insert(static_cast<int>(at - words.begin()));
    }
    ASSERT_EQ(named, expected) << "at " << i;
  }
}

TEST(WordAutomaton, StartBytesAreThoseThatLeaveTheStartState) {
  WordAutomaton automaton({"QX", "?A", "B"});
  EXPECT_EQ(automaton.StartBytes(), (std::vector<uint8_t>{'?', 'B', 'Q', 'b', 'q'}));
}

}  // namespace
