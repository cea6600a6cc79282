// make_book: writes long test books and word lists drawn from them. The
// same arguments always give the same bytes.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/book_generator.h"

namespace {

// Turns the command line into one of three outputs: a generated book, a word list drawn from an
// existing book, or a table of marker words. Parse fills an Arguments and ends the program unless
// exactly one mode was asked for, so main can branch on the mode without checking again. The book,
// the words and the markers themselves come from the book:: functions; the code here picks their
// options, converts to UTF-8 on request and passes the bytes to Output. Main has to call Close
// after the last Write, because Output has no destructor that would flush the file or report a
// late error.
constexpr const char* kUsage =
    "Usage:\n"
    "  make_book --lines N [--seed S] [--lf] [--utf8 [--oddities]] [--out FILE]\n"
    "      A book of N lines of 0 to 150 characters, with CR LF line ends\n"
    "      (LF alone with --lf). With --utf8 its words are written in UTF-8,\n"
    "      with accented, Greek, Cyrillic and Chinese letters, and with\n"
    "      --oddities also what a real UTF-8 text may hold (folding signs,\n"
    "      combining accents, emoji, bytes that are not UTF-8).\n"
    "  make_book --words N --from BOOK [--seed S] [--question K] [--blank K]\n"
    "            [--long K] [--absent K] [--made-up K] [--utf8] [--out FILE]\n"
    "      N words drawn from BOOK, one a line with CR LF, then END. Of them, K\n"
    "      hold \"?\" in place of letters, K are two words with a blank between,\n"
    "      K are 42 to 60 characters lying across a 4,096-byte window edge,\n"
    "      K occur in no book at all, and K are made of the syllables of the\n"
    "      book's made-up words but are no word of BOOK; the rest are distinct\n"
    "      words of BOOK. BOOK is a book made without --utf8; with --utf8 the\n"
    "      words are written as the book made with --utf8 writes them.\n"
    "  make_book --markers N\n"
    "      The marker words of a book of N lines, one a line: the word, its\n"
    "      line, its column, and the page Concord lists for it (- for none).\n"
    "Output goes to standard output unless --out names a file.\n";

struct Arguments {
  long long lines = -1;
  long long words = -1;
  long long markers = -1;
  unsigned long long seed = 1;
  bool lf = false;
  bool utf8 = false;
  bool oddities = false;
  std::string from;
  std::string out;
  int question = 0;
  int blank = 0;
  int longWords = 0;
  int absent = 0;
  int madeUp = 0;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "make_book: " << message << "\n" << kUsage;
  std::exit(2);
}

// Parses a whole argument as a decimal number or ends the program. strtoll leaves end at the first
// character it could not use, so "12x" fails on the x, and "" or "abc" fails because end never
// left text.
long long Number(const char* text, const char* option) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise make a good number look out of range.
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0)
    Fail(std::string(option) + " wants a number of 0 or more, not \"" + text + "\"");
  return value;
}

// Takes an option that stands alone; false when option is none of them.
bool TakeFlag(const std::string& option, Arguments& arguments) {
  // Parse asks here first, because only an option refused here uses up the argument after it.
  if (option == "--lf") {
    arguments.lf = true;
  } else if (option == "--utf8") {
    arguments.utf8 = true;
  } else if (option == "--oddities") {
    arguments.oddities = true;
  } else {
    return false;
  }
  return true;
}

// Takes an option with its value; an unknown option ends the program.
void TakeValue(const std::string& option, const char* value, Arguments& arguments) {
  if (option == "--lines") {
    arguments.lines = Number(value, "--lines");
  } else if (option == "--words") {
    arguments.words = Number(value, "--words");
  } else if (option == "--markers") {
    arguments.markers = Number(value, "--markers");
  } else if (option == "--seed") {
    arguments.seed = static_cast<unsigned long long>(Number(value, "--seed"));
  } else if (option == "--from") {
    arguments.from = value;
  } else if (option == "--out") {
    arguments.out = value;
  } else if (option == "--question") {
    arguments.question = static_cast<int>(Number(value, "--question"));
  } else if (option == "--blank") {
    arguments.blank = static_cast<int>(Number(value, "--blank"));
  } else if (option == "--long") {
    arguments.longWords = static_cast<int>(Number(value, "--long"));
  } else if (option == "--absent") {
    arguments.absent = static_cast<int>(Number(value, "--absent"));
  } else if (option == "--made-up") {
    arguments.madeUp = static_cast<int>(Number(value, "--made-up"));
  } else {
    Fail("unknown option " + option);
  }
}

// Options are read from left to right, and a repeated one overwrites its earlier value. The rules
// about combinations are checked after the loop, so the order of the options does not matter to
// them.
Arguments Parse(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (TakeFlag(option, arguments)) continue;
    if (i + 1 >= argc) Fail(option + " needs a value");
    // The argument after the option is taken as it is, even if it looks like an option: "--out
    // --lf" names a file called --lf.
    TakeValue(option, argv[++i], arguments);
  }
  int modes = (arguments.lines >= 0) + (arguments.words >= 0) + (arguments.markers >= 0);
  if (modes != 1) Fail("give exactly one of --lines, --words and --markers");
  if (arguments.words >= 0 && arguments.from.empty()) Fail("--words needs --from BOOK");
  if (arguments.oddities && (!arguments.utf8 || arguments.lines < 0)) {
    Fail("--oddities goes with --lines and --utf8");
  }
  return arguments;
}

// Standard output or the file named; a failed write ends the program, so
// a benchmark never runs on a half-written book.
class Output {
 public:
  // Binary mode keeps the line ends as generated; a text mode that translates them would turn CR
  // LF into something else on some platforms.
  explicit Output(const std::string& name) : name_(name) {
    file_ = name.empty() ? stdout : std::fopen(name.c_str(), "wb");
    if (file_ == nullptr) Fail("cannot create " + name + ": " + std::strerror(errno));
  }
  void Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Broken();
  }
  // fwrite may only have filled a buffer, so a full disk can first show up here. Standard output
  // is flushed but not closed, as this class did not open it.
  void Close() {
    if (std::fflush(file_) != 0) Broken();
    if (file_ != stdout && std::fclose(file_) != 0) Broken();
  }

 private:
  // Exits with 1 and without the usage text, whereas Fail exits with 2 and prints it, so a calling
  // script can tell a failed write from a bad argument.
  [[noreturn]] void Broken() {
    std::cerr << "make_book: cannot write " << (name_.empty() ? "standard output" : name_) << ": "
              << std::strerror(errno) << "\n";
    std::exit(1);
  }
  std::string name_;
  std::FILE* file_;
};

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = Parse(argc, argv);
  Output output(arguments.out);

  if (arguments.lines >= 0) {
    book::BookOptions options;
    options.lines = arguments.lines;
    options.seed = arguments.seed;
    options.crlf = !arguments.lf;
    // The pieces end with whole lines, so each is converted on its own.
    const book::Utf8Options utf8{.seed = arguments.seed, .oddities = arguments.oddities};
    // The callback writes each piece as it arrives, so the whole book is not gathered here first.
    book::WriteBook(options, [&](std::string_view piece) {
      output.Write(arguments.utf8 ? book::ToUtf8(piece, utf8) : std::string(piece));
    });
  } else if (arguments.markers >= 0) {
    for (const book::Marker& marker : book::BookMarkers(arguments.markers)) {
      // The page is worked out only for a findable marker; the others get "-", which keeps four
      // fields on every line.
      std::string page = marker.findable ? std::to_string(book::PageOfLine(marker.line)) : "-";
      output.Write(marker.word + " " + std::to_string(marker.line) + " " +
                   std::to_string(marker.column) + " " + page + "\n");
    }
  } else {
    std::ifstream in(arguments.from, std::ios::binary);
    if (!in) Fail("cannot read " + arguments.from);
    std::ostringstream text;
    text << in.rdbuf();
    book::WordListOptions options;
    options.count = static_cast<int>(arguments.words);
    options.seed = arguments.seed;
    options.questionWords = arguments.question;
    options.blankWords = arguments.blank;
    options.longWords = arguments.longWords;
    options.absentWords = arguments.absent;
    options.madeUpWords = arguments.madeUp;
    std::string list = book::MakeWordList(text.str(), options);
    // END stays END: only the words before it are converted.
    constexpr std::string_view kEnd = "END\r\n";
    if (arguments.utf8) {
      // Cuts off the last five bytes, converts the rest and puts END back. With "abc\r\nEND\r\n",
      // 10 bytes long, the first 5 are converted. The list must therefore end in exactly kEnd; a
      // change to that ending has to be made in both places.
      list = book::ToUtf8(std::string_view(list).substr(0, list.size() - kEnd.size()), {}) +
             std::string(kEnd);
    }
    output.Write(list);
  }
  output.Close();
  return 0;
}
