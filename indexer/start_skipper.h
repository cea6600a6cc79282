#pragma once
// The start skipper of the one pass: a short list of words lets the pass
// go straight to the next byte that can start one of them.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// From the start state the automaton stays there on every byte that starts
// no word. When such bytes are few (a list of one or two words), the pass
// skips straight to the next of them, sixteen bytes at a time.
//
// In a Unicode text a character above ASCII leaves the start when its
// folded form starts with such a byte, and which do is worked out as the
// text shows them: for a Latin-1 byte once, for the first two bytes of a
// UTF-8 character (a few dozen characters at most) when they are first
// met. A UTF-8 character of four bytes is always fed to the automaton.
class StartSkipper {
 public:
  static constexpr size_t kMostBytes = 4;

  // seconds: the bytes that may follow a start byte in a word (see
  // WordAutomaton::SecondBytes), or none. With matchCase the characters of
  // a Unicode text go to the automaton as they are, not folded.
  StartSkipper(const std::vector<uint8_t>& starts, EncodingKind encoding,
               const std::vector<uint8_t>& seconds = {}, bool matchCase = false);

  bool used() const { return used_; }

  // For a list of one word: the skip looks for the pair of its bytes that
  // the texts hold least often, wherever it stands in the word, instead of
  // its first two bytes (see NextFarPair). Only a pair of ASCII bytes is
  // taken, and in a UTF-8 text without regard to case none of k and s,
  // to which the Kelvin sign and the long s fold.
  void UseFarPair(const std::string& word);

  // The first index from from on, up to before to, that holds a byte or
  // a character that leaves the start, or to; limit is where the bytes
  // end that a character may take.
  size_t Next(const char* bytes, size_t from, size_t to, size_t limit) {
    if (farPair_) return NextFarPair(bytes, from, to);
#if defined(__x86_64__) && defined(__GNUC__)
    if (byteTables_) return NextByTables(bytes, from, to, limit);
#endif
#if defined(__SSE2__)
    if (pairs_) return NextPair(bytes, from, to);
    const __m128i continuations = _mm_set1_epi8(static_cast<char>(0xBF));
    for (; from + 16 <= to; from += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
      __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, starts_[0]), _mm_cmpeq_epi8(v, starts_[1])),
                       _mm_or_si128(_mm_cmpeq_epi8(v, starts_[2]), _mm_cmpeq_epi8(v, starts_[3])));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      if (encoding_ == EncodingKind::kLatin1) {
        mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
      } else if (encoding_ == EncodingKind::kUtf8) {
        // Signed, the bytes 0xC0 to 0xFF (the leads, not the continuations)
        // are those above 0xBF and below 0.
        mask |= static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(v, _mm_cmpgt_epi8(v, continuations))));
      }
      // The characters above ASCII of the sixteen bytes are looked at here,
      // one after another, without going back to the registers.
      for (; mask != 0; mask &= mask - 1) {
        const size_t at = from + static_cast<size_t>(std::countr_zero(mask));
        if (Stops(bytes, at, limit)) return at;
      }
    }
#endif
    for (; from < to; ++from) {
      const uint8_t byte = static_cast<uint8_t>(bytes[from]);
      const bool candidate = isStart_[byte] ||
                             (encoding_ == EncodingKind::kLatin1 && byte >= 0x80) ||
                             (encoding_ == EncodingKind::kUtf8 && byte >= 0xC0);
      if (candidate && Stops(bytes, from, limit)) return from;
    }
    return from;
  }

 private:
  // The far pair: the word's bytes farOffset_ and farOffset_ + 1, each
  // either of the two bytes given (a letter in both cases). An occurrence
  // of the word that starts at s, at or after from, holds the pair at q
  // where s <= q <= s + farBack_: its first farOffset_ bytes as the
  // automaton takes them come from at most that many characters of the
  // text, of one byte each in CP437 and of at most four in UTF-8. So no
  // occurrence starts before q - farBack_ for the first pair q found from
  // from on, and the automaton, at its start there, finds every occurrence
  // from there on (the one word holds no line end, nor does any partial
  // match it leaves behind matter). Where the piece holds no pair, the
  // farBack_ bytes before its last are still fed, and the last: an
  // occurrence may start there whose pair the next piece ends.
  size_t NextFarPair(const char* bytes, size_t from, size_t to) const {
    size_t q = from;
    bool found = false;
#if defined(__SSE2__)
    for (; q + 17 <= to; q += 16) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + q));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + q + 1));
      const __m128i firsts =
          _mm_or_si128(_mm_cmpeq_epi8(first, farBytes_[0]), _mm_cmpeq_epi8(first, farBytes_[1]));
      const __m128i seconds =
          _mm_or_si128(_mm_cmpeq_epi8(second, farBytes_[2]), _mm_cmpeq_epi8(second, farBytes_[3]));
      const unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firsts, seconds)));
      if (mask != 0) {
        q += static_cast<size_t>(std::countr_zero(mask));
        found = true;
        break;
      }
    }
#endif
    for (; !found && q + 1 < to; ++q) {
      if (IsFar(bytes[q], 0) && IsFar(bytes[q + 1], 2)) found = true;
      if (found) break;
    }
    if (!found) {
      // The last byte may start a pair that the next piece ends.
      if (from >= to) return to;
      q = to - 1;
    }
    size_t at = q >= from + farBack_ ? q - farBack_ : from;
    // In a UTF-8 text the automaton takes a character from its first byte.
    while (farUtf8_ && at < q && (static_cast<uint8_t>(bytes[at]) & 0xC0) == 0x80) ++at;
    return at;
  }
  bool IsFar(char byte, size_t which) const {
    return byte == farByte_[which] || byte == farByte_[which + 1];
  }
  bool farPair_ = false;
  bool farUtf8_ = false;
  size_t farBack_ = 0;
  char farByte_[4] = {};
#if defined(__SSE2__)
  __m128i farBytes_[4];
#endif

#if defined(__SSE2__)
  // In a CP437 text whose words are few and all of two bytes or more, a
  // word starts only where a start byte is followed by one of its second
  // bytes: the skip tests both, so that a common first letter alone no
  // longer stops it. Where the skip stops, the automaton is at its start
  // as it would be had it read every byte: a longer part of a word before
  // the stop would hold a pair, where the skip would have stopped first.
  size_t NextPair(const char* bytes, size_t from, size_t to) {
    for (; from + 17 <= to; from += 16) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + 1));
      __m128i starts = _mm_cmpeq_epi8(first, starts_[0]);
      for (size_t i = 1; i < kMostBytes; ++i) {
        starts = _mm_or_si128(starts, _mm_cmpeq_epi8(first, starts_[i]));
      }
      __m128i follows = _mm_cmpeq_epi8(second, seconds_[0]);
      for (size_t i = 1; i < kMostSeconds; ++i) {
        follows = _mm_or_si128(follows, _mm_cmpeq_epi8(second, seconds_[i]));
      }
      const unsigned mask =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(starts, follows)));
      if (mask != 0) return from + static_cast<size_t>(std::countr_zero(mask));
    }
    for (; from < to; ++from) {
      if (!isStart_[static_cast<uint8_t>(bytes[from])]) continue;
      // The last byte of the piece: what follows is not here to test.
      if (from + 1 == to || isSecond_[static_cast<uint8_t>(bytes[from + 1])]) return from;
    }
    return from;
  }
  static constexpr size_t kMostSeconds = 8;
  bool pairs_ = false;
  __m128i seconds_[kMostSeconds];
#endif
  // In a UTF-8 text the same test is made where the skip would stop at an
  // ASCII start byte followed by another ASCII byte, which the automaton
  // takes folded to lower case as the second bytes are given in both
  // cases; a byte above ASCII after it may fold to anything, so the skip
  // stops there.
  bool PairFails(const char* bytes, size_t at, size_t limit) const {
    if (!utf8Pairs_ || at + 1 >= limit) return false;
    const uint8_t next = static_cast<uint8_t>(bytes[at + 1]);
    return static_cast<uint8_t>(bytes[at]) < 0x80 && next < 0x80 && !isSecond_[next];
  }
  bool utf8Pairs_ = false;
  bool isSecond_[256] = {};
  // The second bytes again, repeated to fill eight places, for the test of
  // 32 pairs at a time (when there are at most eight).
  static constexpr size_t kMostVectorSeconds = 8;
  bool vectorPairs_ = false;
  std::array<uint8_t, kMostVectorSeconds> vectorSeconds_{};

  // Whether the skip stops at the byte at at, one that starts a word or,
  // in a Unicode text, starts a character above ASCII.
  bool Stops(const char* bytes, size_t at, size_t limit) {
    if (encoding_ == EncodingKind::kCp437 || static_cast<uint8_t>(bytes[at]) < 0x80) return true;
    return Leaves(bytes + at, limit - at);
  }

  // In a UTF-8 text most characters above ASCII cannot leave the start,
  // and the skip need not stop at their leads: the bytes where it stops
  // are the starts of words, the leads of two bytes of which some
  // character leaves (64 characters each, worked out here), and every lead
  // of three or four bytes. That set is looked up 32 bytes at a time, by
  // the low and the high half of each byte in two tables of 16 entries,
  // whose entries are bits, one for each high half that the set holds:
  // a byte is in the set when the two entries share a bit. That takes
  // processors with 32-byte registers, and a set of at most 8 high halves.
  void UseByteTables();

#if defined(__x86_64__) && defined(__GNUC__)
  __attribute__((target("avx2"))) size_t NextByTables(const char* bytes, size_t from, size_t to,
                                                      size_t limit);
#endif

  // Whether the character above ASCII at bytes leaves the start.
  bool Leaves(const char* bytes, size_t size) {
    const uint8_t lead = static_cast<uint8_t>(bytes[0]);
    if (encoding_ == EncodingKind::kLatin1) return latin1Leaves_[lead - 0x80];
    if (lead >= 0xF0) return true;
    // A lead without its continuation, or one that starts no character,
    // is a byte that is no character, which no word holds.
    if (lead < 0xC2 || size < 2 || (static_cast<uint8_t>(bytes[1]) & 0xC0) != 0x80) return false;
    uint8_t& known = utf8Leaves_[(lead - 0xC0) * 64 + (static_cast<uint8_t>(bytes[1]) & 0x3F)];
    if (known == kNotKnown) known = AnyLeaves(lead, static_cast<uint8_t>(bytes[1])) ? 1 : 0;
    return known == 1;
  }

  // Whether any character that starts with these two bytes folds to a
  // start: there is one of two bytes, 64 of three.
  bool AnyLeaves(uint8_t lead, uint8_t second) const;

  static constexpr uint8_t kNotKnown = 2;
  bool matchCase_;
  bool used_;
  EncodingKind encoding_;
  bool byteTables_ = false;
  uint8_t lowTable_[16] = {};
  uint8_t highTable_[16] = {};
  bool isStart_[256] = {};
  bool latin1Leaves_[128] = {};
  // For the leads 0xC0 to 0xEF, by their second byte: 48 leads of 64
  // continuation bytes each.
  static constexpr std::size_t kUtf8LeafCount = std::size_t{48} * 64;
  std::array<uint8_t, kUtf8LeafCount> utf8Leaves_ = MakeNotKnown();
  static std::array<uint8_t, kUtf8LeafCount> MakeNotKnown();
#if defined(__SSE2__)
  __m128i starts_[kMostBytes];
#endif
};
