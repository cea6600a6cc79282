// Concord's word reader: the characters of a word as standard input gives
// them, the line rule that ends it, and what is kept of it.

#include "indexer/word_reader.h"

#include <algorithm>
#include <string>

#include "console/messages.h"
#include "console/standard_io.h"
#include "indexer/indexer.h"
#include "store/list_words.h"
#include "text/byte_search.h"
#include "text/line_ends.h"

namespace {

// What the echo of a long word gathers before it writes.
constexpr size_t kEchoPiece = 64 << 10;

// Echoes a character of the word: at once where the echo is seen, and
// otherwise gathered in echoed, which is written a piece at a time.
void EchoCharacter(Console& console, const std::string& got, bool echoSeen, std::string& echoed) {
  if (echoSeen) {
    WriteText(console, got);
    return;
  }
  echoed += got;
  if (echoed.size() >= kEchoPiece) {
    WriteText(console, echoed);
    echoed.clear();
  }
}

}  // namespace

// afterCr carries over from word to word: the LF of a CR LF pair belongs to
// the word before and is skipped, while an LF alone ends a word, so word
// lists from Linux editors work too.
//
// Typed words are echoed, and drawn in the word field, character by
// character. A word list from a file or a pipe is echoed to a file or a
// pipe once its word is complete (the same bytes, in one write instead of
// one a byte, or in pieces for a word of more than a piece), and its word
// field is drawn once the word is read: one line of megabytes then costs
// time as its length, not as its length times the screen.
//
// A zero byte of a word list stays in the word (a key without a character
// gives one on the terminal, which is ignored like any control code).
WordEnd ReadWord(Console& console, WordRead& word, bool& afterCr, Echo echo) {
  const bool typed = console.io.inIsTerminal && console.terminal != nullptr;
  const bool echoSeen = typed || (console.io.outIsTerminal && console.terminal != nullptr);
  std::string echoed;
  auto complete = [&](WordEnd end) {
    WriteText(console, echoed);
    word.Finish();
    return end;
  };
  while (true) {
    std::string got = ReadChars(console, 1);
    if (got.empty()) return complete(WordEnd::kEndOfInput);
    word.bytesRead += got.size();
    // The line rule of the text, each character read a chunk of its own:
    // the LF of a CR LF pair is passed over, and any other CR or LF ends
    // the word. A typed character of several bytes never holds either.
    size_t start;
    if (SkipCarriedLineFeed(got.data(), 1, afterCr, start)) continue;
    if (FindLineEnd(got.data(), 0, 1) == 0) {
      // A CR sets afterCr: the LF that may come next is its own.
      NextLineStart(got.data(), 0, 1, afterCr);
      return complete(WordEnd::kEnter);
    }
    const ListByte kind = ListByteKind(static_cast<unsigned char>(got[0]));
    if (kind == ListByte::kCharacter) {
      // A typed character above ASCII may come as several bytes.
      if (echo == Echo::kOutput) EchoCharacter(console, got, echoSeen, echoed);
      word.AddCharacter(got);
      if (echo == Echo::kField && typed) ShowWordRead(console, word.echo().Shown());
    } else if (kind == ListByte::kZero && !typed) {
      word.AddZeroByte();
    }
  }
}

bool WordEcho::Add(std::string_view bytes, bool blank) {
  if (cut_) return false;
  if (body_.empty() && blank) {
    ++leadingBlanks_;
  } else if (heldBlanks_ == 0 && body_.size() + bytes.size() <= kWordKeptBytes) {
    body_ += bytes;
  } else if (blank) {
    ++heldBlanks_;
  } else {
    cut_ = true;
    return false;
  }
  return true;
}

void WordRead::AddCharacter(std::string_view bytes) {
  const bool blank = bytes == " ";
  // The word searched; blanks past what it keeps count only where a
  // character that is no blank follows them.
  if (!overlong_ && !(blank && searched_.empty())) {
    if (searched_.size() + bytes.size() <= kWordKeptBytes) {
      searched_ += bytes;
    } else if (!blank) {
      overlong_ = true;
    }
  }
  if (streaming_) {
    Emit(bytes, blank);
    return;
  }
  if (echo_.Add(bytes, blank) || stream_ == nullptr) return;
  // Something other than blanks comes after all that is kept: the echo
  // goes out from its start.
  streaming_ = true;
  if (stream_->begin) stream_->begin();
  if (!stream_->trimmed) EmitBlanks(echo_.leadingBlanks());
  Emit(echo_.body(), false);
  EmitBlanks(echo_.heldBlanks());
  Emit(bytes, false);
}

void WordRead::AddZeroByte() {
  if (overlong_ || searched_.empty() || searched_.size() >= kWordKeptBytes) return;
  searched_.push_back('\0');
}

// As read, every byte goes out; with the blanks at the ends left out, a
// run of blanks waits for a character that is no blank.
void WordRead::Emit(std::string_view bytes, bool blank) {
  if (blank) {
    EmitBlanks(1);
    return;
  }
  const uint64_t blanks = outBlanks_;
  outBlanks_ = 0;
  for (uint64_t left = blanks; left > 0;) {
    const size_t some = static_cast<size_t>(std::min<uint64_t>(left, kEchoPiece));
    out_.append(some, ' ');
    left -= some;
    if (out_.size() >= kEchoPiece) FlushOut();
  }
  out_ += bytes;
  if (out_.size() >= kEchoPiece) FlushOut();
}

void WordRead::EmitBlanks(uint64_t count) {
  outBlanks_ += count;
  // As read, the blanks go out at once; only the trimmed echo holds them.
  if (!stream_->trimmed) Emit({}, false);
}

void WordRead::FlushOut() {
  WriteText(*stream_->console, out_);
  out_.clear();
}

void WordRead::Finish() {
  if (!streaming_) return;
  FlushOut();
  outBlanks_ = 0;
  streaming_ = false;
}

std::string WordEcho::Shown() const {
  std::string shown(static_cast<size_t>(std::min<uint64_t>(leadingBlanks_, kWordKeptBytes)), ' ');
  shown += body_.substr(0, kWordKeptBytes - std::min(shown.size(), kWordKeptBytes));
  shown.append(static_cast<size_t>(std::min<uint64_t>(
                   heldBlanks_, kWordKeptBytes - std::min(shown.size(), kWordKeptBytes))),
               ' ');
  return shown;
}

void WordEcho::Write(const std::function<void(std::string_view)>& write, bool trimmed) const {
  auto writeBlanks = [&](uint64_t count) {
    static const std::string blanks(kEchoPiece, ' ');
    for (; count > 0; count -= std::min<uint64_t>(count, kEchoPiece)) {
      write(std::string_view(blanks).substr(0, std::min<uint64_t>(count, kEchoPiece)));
    }
  };
  if (trimmed) {
    write(TrimBlanks(body_));
    return;
  }
  writeBlanks(leadingBlanks_);
  write(body_);
  writeBlanks(heldBlanks_);
}

std::string WordRead::Searched(const TextEncoding& encoding) const {
  return KeptListWord(searched_, overlong_, encoding);
}

void NoteOverlongWord(Indexer& indexer, const Console& console) {
  static const std::string cause = "A word of more than " + std::to_string(kWordKeptBytes) +
                                   " bytes was read only in part; no page can hold it";
  const std::string note = NamedMessage(console, indexer.wordListName, cause);
  if (indexer.notes.find(note) == std::string::npos) indexer.notes += note;
}
