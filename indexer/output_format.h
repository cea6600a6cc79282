#pragma once
// What the reports share when they write for programs: JSON strings in
// UTF-8 made from the text's bytes, TSV fields, and the page lists as JSON
// arrays and as the text of a list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "indexer/page_ranges.h"
#include "text/text_encoding.h"

// Appends the bytes, characters in the encoding, as a JSON string with its
// quotes. JSON is UTF-8: a CP437 byte above ASCII becomes its PC glyph, a
// Latin-1 byte its character, a byte of a UTF-8 text that is no character
// U+FFFD; the control characters, the quote and the backslash are escaped.
void AppendJsonString(std::string& out, std::string_view bytes, EncodingKind encoding);

// Appends the bytes as one field of a line of tab-separated values: a tab,
// a line end or a backslash in them is written as \t, \n, \r or \\, so
// that every record stays one line.
void AppendTsvField(std::string& out, std::string_view bytes);

// Appends the pages as a JSON array of numbers.
void AppendJsonPages(std::string& out, const std::vector<int64_t>& pages);

// Appends the pages, in increasing order, as the text of a list:
// "3, 17, 40", with runs of two or more consecutive pages as one entry
// when ranges is set.
void AppendPageText(std::string& out, const std::vector<int64_t>& pages, bool ranges,
                    const RangeStyle& style);

// The bytes, characters in the encoding, as UTF-8: as AppendJsonString
// converts them, without the escapes.
std::string ToUtf8(std::string_view bytes, EncodingKind encoding);
