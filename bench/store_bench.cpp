// In-process measurements of what a Folio reader waits for, on a book of
// 176,400 lines: a block load in the middle of the book, a repaint, and
// whole key turns as the command loop makes them (the command, the repaint
// and the wait for the next key) for PgDn across a block edge, for End, for
// Down on a large window with the scan text lit, and for Down and PgDn with
// every word of a list of 1,000 words lit (--words), which must stay under
// 1 ms.
//
// The book is generated into a temporary folder, unless --book=FILE names
// one. No terminal is involved: the null terminal below takes the place of
// the real one, so what is measured is the program's own work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "console/key_decoder.h"
#include "pager/pager.h"
#include "support/book_generator.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kBookLines = kMaxLines;
constexpr int kMiddleBlock = (kMaxBlocks + 1) / 2;  // 368 of 735

// Shows nothing and answers every wait with Esc, which also declines the
// offer to save an index file.
class NullTerminal : public Terminal {
 public:
  TerminalSize WindowSize() const override { return window; }
  // 80 x 25 unless a benchmark makes it larger.
  TerminalSize window;
  void Present(const TextScreen&) override {}
  int WaitKey(const TextScreen&) override { return keys::kEsc; }
  void DiscardTypeAhead() override {}
  void Pause(const TextScreen&, int) override {}
  void Bell() override {}
};

std::string bookPath;
// The book's bytes, for the word list made of its words.
std::string bookText;

// A pager started on the book as Folio starts, with its output going
// nowhere.
struct Reader {
  NullTerminal terminal;
  Console console;
  std::unique_ptr<Pager> pager = std::make_unique<Pager>();

  Reader() {
    console.terminal = &terminal;
    console.io.outFd = open("/dev/null", O_WRONLY);
    pager->statusText = BuildStatusText();
    StartUpOnFile(*pager, console, bookPath);
  }
  ~Reader() { close(console.io.outFd); }

  void Place(ViewPosition view) {
    pager->view = view;
    pager->leftColumn = 1;
    pager->highlightRow = 0;
    LoadBlock(pager->text, console.files, view.block);
  }

  // One turn of the command loop: the command of the key, the repaint and
  // the wait for the next key.
  void KeyTurn(int key) {
    RunCommand(*pager, console, key);
    DrawScreen(*pager, console);
    benchmark::DoNotOptimize(ReadKey(console));
  }
};

// The book must be what the figures claim to be measured on: 735 full
// blocks. Now that the table has no cap, the line end of the book's last
// line opens an empty block 736 after them, as that of any text whose
// lines fill their last block does.
bool CheckBook(benchmark::State& state, const Reader& reader) {
  const int blocks = reader.pager->text.lastBlock;
  if (blocks != kMaxBlocks && blocks != kMaxBlocks + 1) {
    state.SkipWithError("the book does not have 735 blocks");
    return false;
  }
  return true;
}

void BM_LoadBlock(benchmark::State& state) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  for ([[maybe_unused]] auto _ : state) {
    LoadBlock(reader.pager->text, reader.console.files, kMiddleBlock);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadBlock)->Unit(benchmark::kMicrosecond);

void BM_DrawScreen(benchmark::State& state) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  // A window that starts inside a page, so it runs across a page break.
  reader.Place({kMiddleBlock, 4, 7});
  for ([[maybe_unused]] auto _ : state) {
    DrawScreen(*reader.pager, reader.console);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMicrosecond);

// PgDn on the last page of a block: the next block is loaded.
void BM_KeyTurn_PgDnAcrossBlockEdge(benchmark::State& state) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  const ViewPosition before{kMiddleBlock, kPagesPerBlock - 1, 5};
  reader.Place(before);
  reader.KeyTurn(keys::kPgDn);
  if (reader.pager->view != ViewPosition{kMiddleBlock + 1, 0, 5}) {
    state.SkipWithError("PgDn did not cross into the next block");
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    reader.Place(before);
    state.ResumeTiming();
    reader.KeyTurn(keys::kPgDn);
  }
}
BENCHMARK(BM_KeyTurn_PgDnAcrossBlockEdge)->Unit(benchmark::kMicrosecond);

// End from the middle: the last block is loaded.
void BM_KeyTurn_End(benchmark::State& state) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  const ViewPosition before{kMiddleBlock, 3, 0};
  reader.Place(before);
  reader.KeyTurn(keys::kEnd);
  // The view's block is the one at the top of the window: the last full
  // block, or the empty one after it where the table has one.
  if (reader.pager->view.block < kMaxBlocks ||
      reader.pager->view.block > reader.pager->text.lastBlock) {
    state.SkipWithError(("End did not reach the last block: it shows block " +
                         std::to_string(reader.pager->view.block))
                            .c_str());
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    reader.Place(before);
    state.ResumeTiming();
    reader.KeyTurn(keys::kEnd);
  }
}
BENCHMARK(BM_KeyTurn_End)->Unit(benchmark::kMicrosecond);

// Down on a window of 200 x 60 whose rows run past the line buffer into the
// next block, with every occurrence of a scan text lit: the largest repaint
// of a key turn, with the most lighting a common letter gives.
void BM_KeyTurn_LargeWindowLit(benchmark::State& state) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  reader.terminal.window = {60, 200};
  reader.pager->scanText = "e";
  reader.pager->ignoreCase = true;
  LightScanText(*reader.pager);
  const ViewPosition before{kMiddleBlock, kPagesPerBlock - 1, 5};
  reader.Place(before);
  reader.KeyTurn(keys::kDown);
  if (reader.console.screen.columns != 200 ||
      reader.pager->view != ViewPosition{kMiddleBlock, 9, 6}) {
    state.SkipWithError("the window is not 200 x 60, or Down did not move a line");
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    reader.Place(before);
    state.ResumeTiming();
    reader.KeyTurn(keys::kDown);
  }
}
BENCHMARK(BM_KeyTurn_LargeWindowLit)->Unit(benchmark::kMicrosecond);

// The words of a list of 1,000 words of the book (with "?" words and
// phrases among them) lit, as folio --words lights them, on the window
// after a key: Down (a repaint of every row, no load) and PgDn across a
// block edge (a load too). The window is 80 x 25, or 200 x 60 for the
// largest repaint.
// Gives the reader's folio a list of 1,000 words of the book (with "?"
// words and phrases among them) as --words would; false, with the
// benchmark skipped, where the book does not yield that many.
bool TakeThousandWords(benchmark::State& state, Reader& reader, uint64_t seed) {
  const std::string list = book::MakeWordList(
      bookText, {.count = 1000, .seed = seed, .questionWords = 20, .blankWords = 20});
  Pager& pager = *reader.pager;
  const TextEncoding& encoding = pager.text.Encoding();
  pager.lighting.words = WordListLights(ReadWordList(list, encoding, false), encoding, false);
  pager.wordList.active = true;
  if (pager.lighting.words.Words().size() >= 900) return true;
  state.SkipWithError("the word list does not hold 1,000 words");
  return false;
}

void KeyTurnWithWordsLit(benchmark::State& state, int key, ViewPosition before,
                         TerminalSize window) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  reader.terminal.window = window;
  if (!TakeThousandWords(state, reader, 7)) return;
  reader.Place(before);
  reader.KeyTurn(key);
  int lit = 0;
  for (const Cell& cell : reader.console.screen.cells) lit += cell.light != Light::kNone ? 1 : 0;
  if (lit == 0) {
    state.SkipWithError("no word of the list is lit");
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    reader.Place(before);
    state.ResumeTiming();
    reader.KeyTurn(key);
  }
  state.SetLabel("lit cells: " + std::to_string(lit));
}

void BM_KeyTurn_DownWithWordsLit(benchmark::State& state) {
  KeyTurnWithWordsLit(state, keys::kDown, {kMiddleBlock, 4, 7}, {25, 80});
}
BENCHMARK(BM_KeyTurn_DownWithWordsLit)->Unit(benchmark::kMicrosecond);

void BM_KeyTurn_PgDnWithWordsLit(benchmark::State& state) {
  KeyTurnWithWordsLit(state, keys::kPgDn, {kMiddleBlock, kPagesPerBlock - 1, 5}, {25, 80});
}
BENCHMARK(BM_KeyTurn_PgDnWithWordsLit)->Unit(benchmark::kMicrosecond);

void BM_KeyTurn_LargeWindowWithWordsLit(benchmark::State& state) {
  KeyTurnWithWordsLit(state, keys::kDown, {kMiddleBlock, kPagesPerBlock - 1, 5}, {60, 200});
}
BENCHMARK(BM_KeyTurn_LargeWindowWithWordsLit)->Unit(benchmark::kMicrosecond);

// The first n with a list of 1,000 words of the book (with "?" words and
// phrases among them): the page lists of every word are found, and the
// view goes to the first page after it that holds one. This is the wait
// before the first hit shows.
void BM_KeyTurn_FirstNWithWordList(benchmark::State& state) {
  Reader reader;
  if (!CheckBook(state, reader)) return;
  if (!TakeThousandWords(state, reader, 2)) return;
  Pager& pager = *reader.pager;
  const ViewPosition before{kMiddleBlock, 4, 0};
  int64_t listed = 0;
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    pager.wordList.counted = false;
    reader.Place(before);
    state.ResumeTiming();
    reader.KeyTurn('n');
    state.PauseTiming();
    listed = 0;
    for (const std::vector<int64_t>& pages : pager.wordList.pages)
      listed += static_cast<int64_t>(pages.size());
    state.ResumeTiming();
  }
  if (pager.view == before) state.SkipWithError("n did not move to a page of the list");
  // A label, not a counter: the CSV that bench/run reads has the columns
  // of the counters that its first rows have, which are none.
  state.SetLabel("pages listed: " + std::to_string(listed));
}
BENCHMARK(BM_KeyTurn_FirstNWithWordList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // --book=FILE is ours; every other argument is Google Benchmark's.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--book=", 7) == 0) {
      bookPath = argv[i] + 7;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;

  std::optional<TempDir> folder;
  if (bookPath.empty()) {
    folder.emplace();
    bookText = book::MakeBook({kBookLines, 1, true});
    bookPath = folder->Write("book.txt", bookText);
  } else {
    std::ifstream book(bookPath, std::ios::binary);
    bookText.assign(std::istreambuf_iterator<char>(book), {});
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
