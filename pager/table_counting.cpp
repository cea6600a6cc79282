#include "pager/table_counting.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "pager/key_list.h"

namespace {

// What one look at the count counts: a few milliseconds of work at most,
// so that a key typed meanwhile is answered without a wait one notices.
constexpr int64_t kStepBytes = int64_t{8} << 20;

// The moves that stay inside what is counted, as long as the view is not
// near its end; every other command needs the whole table.
bool MovesWithinCounted(const KeyBinding& binding) {
  static const std::array<Verb, 18> kMoves = {
      Verb(LineUp),      Verb(LineDown),      Verb(PageUp),         Verb(NextPage),
      Verb(BlockUp),     Verb(BlockDown),     Verb(Home),           Verb(FirstPage),
      Verb(ScreenBack),  Verb(ScreenForward), Verb(HalfScreenBack), Verb(HalfScreenForward),
      Verb(ColumnsLeft), Verb(ColumnsRight),  Verb(Align),          Verb(ToggleLighting),
      Verb(WheelUp),     Verb(WheelDown)};
  return std::find(kMoves.begin(), kMoves.end(), binding.verb) != kMoves.end();
}

// The count is whole: what start-up does after a whole pass.
void TableCounted(Pager& pager, Console& console) {
  PagedText& text = pager.text;
  // The cache keeps a table of any text; beside the text none is offered,
  // since the count stopped early only past what an index file holds.
  if (!pager.indexInUse && text.indexPlace == IndexPlace::kCache) {
    pager.indexInUse = SaveIndexFile(text, console.files, ViewPosition{});
  }
  if (text.wrapWidth == 0) TellLongLines(pager, console);
}

}  // namespace

int TableCounting::WatchedHandle() const {
  return pager_.text.tableCount.counting ? pager_.text.textFile.get() : -1;
}

bool TableCounting::TakeArrived() {
  if (!pager_.text.tableCount.counting) return false;
  CountTableStep(pager_, console_, kStepBytes);
  return true;
}

int64_t TableCounting::Length() const {
  const PagedText& text = pager_.text;
  return text.tableCount.counting ? text.tableCount.count.pieceStart : text.textLength;
}

bool TableCounting::Ended() const {
  return !pager_.text.tableCount.counting;
}

void CountTableStep(Pager& pager, Console& console, int64_t bytes) {
  PagedText& text = pager.text;
  if (!text.tableCount.counting) return;
  const int lastBlock = text.lastBlock;
  {
    // The pass reports to no one: its messages and spinner belong to the
    // screen of start-up, and the text is on the screen now.
    struct QuietPass {
      PagedText& text;
      StoreEvents* events = std::exchange(text.events, nullptr);
      ~QuietPass() { text.events = events; }
    } quiet{text};
    if (!CountTableOn(text, console.files, bytes)) {
      throw TextReadFailure{console.files.FailureText()};
    }
  }
  ++pager.countSteps;
  if (pager.view.block >= lastBlock - 1) LoadBlock(text, console.files, pager.view.block);
  if (!text.tableCount.counting) TableCounted(pager, console);
}

void FinishTableCount(Pager& pager, Console& console) {
  CountTableStep(pager, console, std::numeric_limits<int64_t>::max());
}

void CountTableThrough(Pager& pager, Console& console, int64_t line) {
  const PagedText& text = pager.text;
  while (text.tableCount.counting && line / kLinesPerBlock + 2 >= text.lastBlock) {
    CountTableStep(pager, console, kStepBytes);
  }
}

void PrepareTableFor(Pager& pager, Console& console, int key) {
  if (!pager.text.tableCount.counting) return;
  const KeyBinding* binding = BindingOf(key);
  if (binding == nullptr || EndsFolio(key)) return;
  // The buffer holds a block and the next one's first page; ten pages
  // on, Ctrl+PgDn may reach the block after that.
  const bool nearEnd = pager.view.block + 2 >= pager.text.lastBlock;
  if (nearEnd || !MovesWithinCounted(*binding)) FinishTableCount(pager, console);
}

char CountingMark(const Pager& pager) {
  return Spinner::kCharacters[pager.countSteps % 4];
}
