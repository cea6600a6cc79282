/*
 * Picks the terminal's character set from the loaded locale's codeset, or from the names in the
 * environment while the program still runs in the C locale.
 */
#include "console/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

bool EnvironmentNamesUtf8Locale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  // When no variable was filled, name holds what LANG gave: null if unset, or an empty string,
  // which fails both suffix tests below.
  if (name == nullptr) return false;
  std::string_view locale(name);
  return locale.ends_with(".UTF-8") || locale.ends_with(".utf8");
}

TerminalCharset LocaleCharset() {
  // Until a locale is loaded, the program runs in the C locale, whatever
  // the environment asks for.
  const char* loaded = std::setlocale(LC_CTYPE, nullptr);
  const bool isLoaded =
      loaded != nullptr && std::strcmp(loaded, "C") != 0 && std::strcmp(loaded, "POSIX") != 0;
  const bool utf8 =
      isLoaded ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 : EnvironmentNamesUtf8Locale();
  return utf8 ? TerminalCharset::kUtf8 : TerminalCharset::kOther;
}
