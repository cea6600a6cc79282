#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the 52 letters change case, each into its partner; every other
// byte, the PC's accented letters among them, stays.
TEST(Ascii, OnlyTheLettersAToZChangeCase) {
  const std::string small = "abcdefghijklmnopqrstuvwxyz";
  const std::string capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const size_t inSmall = small.find(c);
    const size_t inCapital = capital.find(c);
    EXPECT_EQ(IsAsciiLetter(c), inSmall != std::string::npos || inCapital != std::string::npos)
        << byte;
    EXPECT_EQ(AsciiUpper(c), inSmall != std::string::npos ? capital[inSmall] : c) << byte;
    EXPECT_EQ(AsciiLower(c), inCapital != std::string::npos ? small[inCapital] : c) << byte;
  }
}

// The same on the codes of Unicode characters: a code whose low byte is a
// letter is no letter, so nothing may be cut to eight bits on the way.
TEST(Ascii, CodesAboveTheByteRangeStayAsTheyAre) {
  for (char32_t code : {U'a', U'z', U'A', U'Z'}) {
    EXPECT_TRUE(IsAsciiLetter(code));
    EXPECT_EQ(AsciiUpper(code), static_cast<char32_t>(AsciiUpper(static_cast<char>(code))));
    EXPECT_EQ(AsciiLower(code), static_cast<char32_t>(AsciiLower(static_cast<char>(code))));
  }
  for (char32_t code :
       {char32_t{0x161}, char32_t{0x141}, char32_t{0x1F642}, char32_t{0xE1}, char32_t{0xC1}}) {
    EXPECT_FALSE(IsAsciiLetter(code)) << std::hex << static_cast<uint32_t>(code);
    EXPECT_EQ(AsciiUpper(code), code) << std::hex << static_cast<uint32_t>(code);
    EXPECT_EQ(AsciiLower(code), code) << std::hex << static_cast<uint32_t>(code);
  }
}

}  // namespace
