#include "text/plain_text_filter.h"

#include <cstdint>

#include "text/unicode.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBackspace = '\b';

bool IsContinuation(char byte) {
  return IsUtf8Continuation(static_cast<uint8_t>(byte));
}

// How many bytes a UTF-8 character that starts with this byte takes.
size_t CharacterLength(char byte) {
  return Utf8SequenceLength(static_cast<uint8_t>(byte));
}

// The parameter bytes of a control sequence: digits, ";", ":", "<" to "?".
bool IsParameter(char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}

}  // namespace

void PlainTextFilter::Feed(std::string_view bytes, std::string& out) {
  for (char byte : bytes) Byte(byte, out);
}

void PlainTextFilter::Finish(std::string& out) {
  SequenceAsText(out);
  EndCharacter(out);
  Settle(out);
}

void PlainTextFilter::Byte(char byte, std::string& out) {
  if (!sequence_.empty()) {
    if (sequence_.size() == 1) {
      if (byte == '[') {
        sequence_.push_back(byte);
        return;
      }
      SequenceAsText(out);
    } else if (byte == 'm') {
      // A colour or another look of the text: nothing that is shown.
      sequence_.clear();
      return;
    } else if (IsParameter(byte) && sequence_.size() < kMaxSequence) {
      sequence_.push_back(byte);
      return;
    } else {
      SequenceAsText(out);
    }
  }
  if (byte == kEsc) {
    EndCharacter(out);
    sequence_.push_back(byte);
    return;
  }
  if (IsContinuation(byte) && !character_.empty() &&
      character_.size() < CharacterLength(character_[0])) {
    character_.push_back(byte);
    if (character_.size() == CharacterLength(character_[0])) EndCharacter(out);
    return;
  }
  EndCharacter(out);
  if (byte == kBackspace) {
    // The cursor goes back over the line's last character: what comes next
    // is written over it. At the start of a line there is nothing to go
    // back over.
    if (!last_.empty()) {
      overstruck_ = std::move(last_);
      last_.clear();
    }
    return;
  }
  if (byte == '\r' || byte == '\n') {
    Settle(out);
    out.push_back(byte);
    return;
  }
  character_.push_back(byte);
  if (CharacterLength(byte) == 1) EndCharacter(out);
}

void PlainTextFilter::EndCharacter(std::string& out) {
  if (character_.empty()) return;
  const std::string character = std::move(character_);
  character_.clear();
  Character(character, out);
}

void PlainTextFilter::Character(const std::string& character, std::string& out) {
  if (!overstruck_.empty()) {
    // Written over another: an underscore under a character underlines
    // it, and either way round the character is what shows; anything else
    // (bold, the same character twice) shows the one written last.
    const bool underline = character == "_" && overstruck_ != "_";
    last_ = underline ? overstruck_ : character;
    overstruck_.clear();
    return;
  }
  out += last_;
  last_ = character;
}

void PlainTextFilter::Settle(std::string& out) {
  out += overstruck_;
  overstruck_.clear();
  out += last_;
  last_.clear();
}

void PlainTextFilter::SequenceAsText(std::string& out) {
  if (sequence_.empty()) return;
  const std::string sequence = std::move(sequence_);
  sequence_.clear();
  for (char byte : sequence) Character(std::string(1, byte), out);
}
