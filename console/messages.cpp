/*
 * Rewrites a file name for display, one character at a time, and builds the error line around it.
 * The character set decides how bytes from 128 up are read: decoded as UTF-8, or replaced one by
 * one.
 */
#include "console/messages.h"

#include <cstdint>

#include "console/console.h"
#include "text/unicode.h"

std::string ShowableName(std::string_view name, TerminalCharset charset) {
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    // Where char is signed, a byte of 128 or more would be negative and pass the test for less
    // than 0x20.
    const uint8_t byte = static_cast<uint8_t>(name[i]);
    if (byte < 0x20 || byte == 0x7F) {
      shown.push_back('^');
      // Flipping bit 6 gives the caret letter: 0x1B becomes 0x5B, '[', and 0x7F becomes 0x3F, '?'.
      shown.push_back(static_cast<char>(byte ^ 0x40));
      ++i;
    } else if (byte < 0x80) {
      shown.push_back(static_cast<char>(byte));
      ++i;
    } else if (charset != TerminalCharset::kUtf8) {
      shown.push_back('?');
      ++i;
    } else {
      const Decoded character = DecodeUtf8(name.data() + i, name.size() - i);
      if (character.code == kBadByte || IsControlOrFormat(character.code)) {
        shown.push_back('?');
      } else {
        shown.append(name.substr(i, character.length));
      }
      i += character.length;
    }
  }
  return shown;
}

std::string ShowableName(std::string_view name) {
  return ShowableName(name, LocaleCharset());
}

std::string NamedMessage(const Console& console, std::string_view fileName,
                         std::string_view cause) {
  std::string message;
  if (!console.command.empty()) message = console.command + ": ";
  message += ShowableName(fileName);
  message += ": ";
  message += cause;
  message += '\n';
  return message;
}
