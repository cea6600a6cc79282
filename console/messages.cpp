#include "console/messages.h"

#include <cstdint>

#include "console/console.h"

namespace {

// The length of the valid UTF-8 sequence at the start of bytes, with its
// code point, or 0 when it does not start with one.
size_t Utf8Sequence(std::string_view bytes, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  uint32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not valid.
  if (codePoint < least || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
    return 0;
  }
  return length;
}

bool HiddenControl(uint32_t codePoint) {
  return (codePoint >= 0x80 && codePoint <= 0x9F) || (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

std::string ShowableName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const uint8_t code = static_cast<uint8_t>(name[i]);
    if (code < 0x20 || code == 0x7F) {
      shown.push_back('^');
      shown.push_back(static_cast<char>(code ^ 0x40));
      ++i;
    } else if (code < 0x80) {
      shown.push_back(static_cast<char>(code));
      ++i;
    } else {
      uint32_t codePoint = 0;
      const size_t length = Utf8Sequence(name.substr(i), codePoint);
      if (length == 0 || HiddenControl(codePoint)) {
        shown.push_back('?');
        i += length == 0 ? 1 : length;
      } else {
        shown.append(name.substr(i, length));
        i += length;
      }
    }
  }
  return shown;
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
