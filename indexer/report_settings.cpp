// The report options of the command line, read in one place.

#include "indexer/report_settings.h"

#include <charconv>

// Offers the table of report options and turns a parsed command line into a ReportSettings.
// Reading goes from option to option and stops at the first value or combination that cannot be
// used, with the message in error; fields set before that keep their new values, so the settings
// count only after a true result. The order matters at the end: --sort is judged against the
// vocabulary and context width already stored. Two small helpers work beside this: one derives the
// style of page runs from finished settings, the other looks at the command line alone.
const std::vector<OptionSpec>& ReportOptions() {
  // Built on the first call and kept for the rest of the run, so the reference handed out stays
  // valid.
  static const std::vector<OptionSpec> options = {
      {"dash", 0, "", "an en dash for the hyphen of a run (UTF-8 texts)"},
      {"format", 0, "FORM", "text (the default), tsv or json"},
      {"vocabulary", 0, "", "every word of the text: count, pages, first, last page"},
      {"sort", 0, "ORDER", "count, alpha; word, letter; page, left, right (--kwic)"},
      {"min-count", 0, "N", "the vocabulary's words found N times or more"},
      {"stop", 0, "FILE", "leave the words of FILE out of the vocabulary"},
      {"entries", 0, "FILE", "the finished index of the concordance file FILE"},
      {"groups", 0, "", "a blank line and the letter between letter groups"},
      {"kwic", 0, "WIDTH", "each occurrence in its context, WIDTH wide (80)",
       /*valueOptional=*/true},
  };
  return options;
}

namespace {

// --kwic alone is 80 columns; a width is a number from 40 to 1000, room
// for the page, the line and some context on both sides of a word.
bool ReadContextWidth(const CommandLine& line, ReportSettings& settings, std::string& error) {
  if (!line.Has("kwic")) return true;
  if (line.Has("vocabulary") || line.Has("entries")) {
    error = "--kwic cannot be given with --vocabulary or --entries";
    return false;
  }
  std::string width = line.Value("kwic");
  // No width given becomes "80" and passes through the same check as a typed one.
  if (width.empty()) width = std::to_string(kDefaultContextLine);
  int value = 0;
  const auto [end, failure] = std::from_chars(width.data(), width.data() + width.size(), value);
  // The parse stops at the first character that is no digit, so "80x" gives 80 with end short of
  // the string's end and is refused. A number too large for an int sets failure, and "-50" parses
  // but falls below 40.
  if (failure != std::errc() || end != width.data() + width.size() ||
      value < kNarrowestContextLine || value > kWidestContextLine) {
    error = "the width of the context lines must be a number from " +
            std::to_string(kNarrowestContextLine) + " to " + std::to_string(kWidestContextLine) +
            ", not '" + width + "'";
    return false;
  }
  settings.kwic = value;
  return true;
}

// The orders of the context lines: the text's, or by the word before or
// after the occurrence.
bool ReadContextOrder(const std::string& order, ReportSettings& settings, std::string& error) {
  if (order != "page" && order != "left" && order != "right") {
    error = "--sort=" + order + " does not fit the report asked for";
    return false;
  }
  settings.contextOrder = order == "left"    ? ContextOrder::kLeft
                          : order == "right" ? ContextOrder::kRight
                                             : ContextOrder::kPage;
  return true;
}

// --sort, whose orders are those of the report asked for.
bool ReadSortOrder(const CommandLine& line, ReportSettings& settings, std::string& error) {
  if (!line.Has("sort")) return true;
  const std::string order = line.Value("sort");
  // A width above 0 means context lines were asked for; their orders share no name with those of
  // the other reports.
  if (settings.kwic > 0) return ReadContextOrder(order, settings, error);
  const bool forVocabulary = order == "count" || order == "alpha";
  const bool forEntries = order == "word" || order == "letter";
  // The last condition refuses every order for the plain page lists, which have none to choose.
  if ((settings.vocabulary && !forVocabulary) || (line.Has("entries") && !forEntries) ||
      (!settings.vocabulary && !line.Has("entries"))) {
    error = "--sort=" + order + " does not fit the report asked for";
    return false;
  }
  // Both fields are set whichever report runs: "letter" leaves the vocabulary order at kCount, its
  // default, and "alpha" leaves the headings word by word.
  settings.vocabularyOrder = order == "alpha" ? VocabularyOrder::kAlpha : VocabularyOrder::kCount;
  settings.headingOrder =
      order == "letter" ? HeadingOrder::kLetterByLetter : HeadingOrder::kWordByWord;
  return true;
}

}  // namespace

bool ReadReportSettings(const CommandLine& line, ReportSettings& settings, std::string& error) {
  const std::string ranges = line.Value("ranges");
  if (ranges == "chicago") {
    settings.rangeForm = RangeForm::kChicago;
  } else if (!ranges.empty()) {
    error = "unknown range style '" + ranges + "'";
    return false;
  }
  settings.dash = line.Has("dash");
  const std::string format = line.Value("format", "text");
  if (format == "text") {
    settings.format = OutputFormat::kText;
  } else if (format == "tsv") {
    settings.format = OutputFormat::kTsv;
  } else if (format == "json") {
    settings.format = OutputFormat::kJson;
  } else {
    error = "unknown format '" + format + "'";
    return false;
  }
  settings.vocabulary = line.Has("vocabulary");
  settings.entriesFile = line.Value("entries");
  // An empty name must stop here, since later code takes an empty entriesFile to mean that no
  // index was asked for.
  if (line.Has("entries") && settings.entriesFile.empty()) {
    error = "option '--entries' needs a file name";
    return false;
  }
  if (settings.vocabulary && line.Has("entries")) {
    error = "--vocabulary and --entries cannot be given together";
    return false;
  }
  settings.stopFile = line.Value("stop");
  settings.groups = line.Has("groups");
  const std::string minCount = line.Value("min-count", "1");
  // The number goes straight into the settings; 0 is accepted and leaves out no word by its count.
  const auto [end, failure] =
      std::from_chars(minCount.data(), minCount.data() + minCount.size(), settings.minCount);
  if (failure != std::errc() || end != minCount.data() + minCount.size() || settings.minCount < 0) {
    error = "the minimum count must be a number, not '" + minCount + "'";
    return false;
  }
  // Must come before ReadSortOrder, which picks the permitted orders by settings.kwic.
  if (!ReadContextWidth(line, settings, error)) return false;
  return ReadSortOrder(line, settings, error);
}

RangeStyle RangeStyleFor(const ReportSettings& settings, EncodingKind encoding) {
  RangeStyle style;
  style.form = settings.rangeForm;
  if (settings.dash) style.dash = EnDash(encoding);
  return style;
}

bool AsksOwnReport(const CommandLine& line) {
  // Only presence is tested here, and any format but "text" counts, even one that
  // ReadReportSettings refuses.
  return line.Has("vocabulary") || line.Has("entries") || line.Has("kwic") ||
         line.Value("format", "text") != "text";
}
