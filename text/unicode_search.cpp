#include "text/unicode_search.h"

#include <cstring>
#include <vector>

namespace {

// The characters of a text with where each starts, folded or not.
struct DecodedText {
  std::vector<char32_t> raw;
  std::vector<char32_t> compared;
  std::vector<size_t> starts;  // one more than characters: the end
};

void Decode(std::string_view text, const TextEncoding& encoding, bool fold, DecodedText& out) {
  out.raw.clear();
  out.compared.clear();
  out.starts.clear();
  ForEachCharacter(encoding, text, [&](char32_t code, size_t pos, size_t) {
    out.raw.push_back(code);
    out.compared.push_back(fold ? encoding.Fold(code) : code);
    out.starts.push_back(pos);
  });
  out.starts.push_back(text.size());
}

bool MatchesAt(const std::vector<char32_t>& text, size_t at, const std::u32string& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == kWildcard) continue;
    if (text[at + i] != pattern[i]) return false;
  }
  return true;
}

const char* FindBytes(std::string_view text, std::string_view bytes) {
  return static_cast<const char*>(memmem(text.data(), text.size(), bytes.data(), bytes.size()));
}

}  // namespace

CharacterPattern MakeCharacterPattern(std::string_view pattern, const TextEncoding& encoding,
                                      bool ignoreCase) {
  CharacterPattern result;
  result.ignoreCase = ignoreCase;
  ForEachCharacter(encoding, pattern, [&](char32_t code, size_t, size_t) {
    if (code == kWildcard) {
      result.hasWildcard = true;
      result.codes.push_back(kWildcard);
      return;
    }
    // A typed byte that is no character matches nothing, not even itself.
    if (code == kBadByte) result.possible = false;
    result.codes.push_back(ignoreCase ? encoding.Fold(code) : code);
  });
  if (!result.hasWildcard && result.possible) {
    if (ignoreCase) {
      for (char32_t code : result.codes) AppendUtf8(result.bytes, code);
    } else {
      result.bytes = std::string(pattern);
    }
  }
  return result;
}

std::optional<CharacterMatch> FindCharacters(std::string_view text, const TextEncoding& encoding,
                                             const CharacterPattern& pattern, size_t from) {
  if (!pattern.possible) return std::nullopt;
  thread_local DecodedText decoded;
  Decode(text, encoding, pattern.ignoreCase, decoded);
  const size_t count = decoded.compared.size();
  const size_t length = pattern.codes.size();
  if (length > count) return std::nullopt;
  for (size_t at = from; at + length <= count; ++at) {
    if (!MatchesAt(decoded.compared, at, pattern.codes)) continue;
    return CharacterMatch{decoded.starts[at], decoded.starts[at + length], at,
                          at > 0 ? decoded.raw[at - 1] : kNoCharacter,
                          at + length < count ? decoded.raw[at + length] : kNoCharacter};
  }
  return std::nullopt;
}

void FoldToUtf8(std::string_view text, const TextEncoding& encoding, std::string& out) {
  const size_t size = text.size();
  const char* bytes = text.data();
  size_t pos = 0;
  while (pos < size) {
    const uint8_t byte = static_cast<uint8_t>(bytes[pos]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte));
      ++pos;
      continue;
    }
    const Decoded character = encoding.Next(bytes + pos, size - pos);
    pos += character.length;
    if (character.code == kBadByte) {
      out.push_back('\xFF');
    } else {
      AppendUtf8(out, encoding.Fold(character.code));
    }
  }
}

bool HoldsCharacters(std::string_view text, const TextEncoding& encoding,
                     const CharacterPattern& pattern, std::string& scratch) {
  if (!pattern.possible) return false;
  if (pattern.hasWildcard) return FindCharacters(text, encoding, pattern).has_value();
  if (pattern.bytes.empty()) return true;
  if (!pattern.ignoreCase) {
    // The pattern's bytes are valid characters of the encoding and start
    // with the first byte of one, so wherever they stand in the text they
    // are those characters there: a valid sequence never starts inside
    // another, and a byte that is no character is never part of one. In
    // Latin-1 every byte is a character anyway.
    return FindBytes(text, pattern.bytes) != nullptr;
  }
  scratch.clear();
  scratch.reserve(text.size() + text.size() / 4);
  FoldToUtf8(text, encoding, scratch);
  return FindBytes(scratch, pattern.bytes) != nullptr;
}
