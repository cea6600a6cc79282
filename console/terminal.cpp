// The real terminal: the TextScreen drawn through curses on /dev/tty, and
// the keys read as raw bytes from the same terminal and decoded into PC key
// codes. With the colour pairs, this is the only code that uses curses.

#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/colour_pairs.h"
#include "console/curses_api.h"
#include "console/key_decoder.h"
#include "console/locale_charset.h"
#include "console/terminal_signals.h"
#include "text/glyphs.h"
#include "text/unicode.h"

// After curses, which it needs.
#include <term.h>
// term.h names the terminfo numbers as macros; these two would stand for
// the screen's own fields, and the window's size is asked of curses.
#undef columns
#undef lines

namespace {

constexpr std::string_view kSizeNotice = "Please make the window at least 80 x 25.";
constexpr std::string_view kShortSizeNotice = "Please make the window at least 80 x 24.";

// The modes a program may ask of the terminal besides the screen, on and
// off: pastes marked off from keys, and reports of the mouse buttons (the
// wheel among them) in the SGR form, which any column can be told in.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

// A terminfo string as bytes to write: the padding marks "$<...>" are for
// tputs and are dropped.
std::string CapabilityBytes(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives (char*)-1 for a name that is no string capability; the
  // pointer is compared as a number, so that no pointer is made from one.
  if (value == nullptr || reinterpret_cast<intptr_t>(value) == -1) return std::string();
  std::string bytes;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    bytes.push_back(*p);
  }
  return bytes;
}

// Curses takes the size that the window of the terminal on ttyFd has now.
void FitToWindow(int ttyFd) {
  winsize size{};
  if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The terminal

class TtyTerminal : public Terminal {
 public:
  TtyTerminal(int ttyFd, int wakeRead, int wakeWrite, bool utf8, bool noColour,
              const TerminalSetup& setup)
      : ttyFd_(ttyFd),
        wakeRead_(wakeRead),
        wakeWrite_(wakeWrite),
        utf8_(utf8),
        setup_(setup),
        colours_(noColour),
        decoder_(utf8) {}
  ~TtyTerminal() override { Close(TextScreen{}, false); }

  void Present(const TextScreen& screen) override {
    Start();
    HandleSignals();
    Render(screen);
  }

  int WaitKey(const TextScreen& screen) override { return Wait(screen, nullptr, false, false); }

  int WaitKeyOrText(const TextScreen& screen, ArrivingText& text, bool wakeOnText) override {
    return Wait(screen, &text, wakeOnText, false);
  }

  std::vector<int> PastedKeys() override { return pasted_; }

  void DiscardTypeAhead() override {
    // The bytes the terminal holds for us are read rather than flushed: a
    // paste among them is kept whole, and so is a sequence whose rest is
    // still on its way; every key is dropped.
    for (;;) {
      pollfd waiting{ttyFd_, POLLIN, 0};
      if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) break;
      ReadKeyBytes();
    }
    decoder_.DiscardKeys();
  }

  int VisibleRows() const override { return ShownRows(WindowSize().rows); }

  TerminalSize WindowSize() const override {
    TerminalSize window;
    winsize size{};
    if (started_) {
      window = {getmaxy(stdscr), getmaxx(stdscr)};
    } else if (ioctl(ttyFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      window = {size.ws_row, size.ws_col};
    }
    return window;
  }

  int WaitCommandKey(const TextScreen& screen, ArrivingText* text, bool wakeOnText) override {
    return Wait(screen, text, wakeOnText && text != nullptr, setup_.followsWindow);
  }

  void UseMouseWheel() override {
    if (mouseWheel_) return;
    mouseWheel_ = true;
    if (!started_) return;
    WriteAll(ttyFd_, kMouseOn.data(), kMouseOn.size());
    PrepareLeaveBytes();
    SetTerminalTaken(true);
  }

  void RedrawWhole() override {
    // Curses clears the terminal at its next update and sends every cell.
    if (started_) clearok(curscr, TRUE);
  }

  void Pause(const TextScreen& screen, int milliseconds) override {
    Present(screen);
    int64_t end = NowMs() + milliseconds;
    for (int64_t now = NowMs(); now < end; now = NowMs()) {
      // Keys typed meanwhile stay with the terminal; only a resize or a
      // resume is acted on.
      pollfd wake{wakeRead_, POLLIN, 0};
      poll(&wake, 1, static_cast<int>(end - now));
      if (HandleSignals()) Render(screen);
    }
  }

  bool KeysAreUnicode() const override { return utf8_; }

  void Bell() override {
    if (started_) {
      beep();
    } else {
      WriteAll(ttyFd_, "\a", 1);
    }
  }

  // Ends curses, puts the terminal's modes back as they were, and writes the
  // final screen as text on the normal screen.
  void Close(const TextScreen& finalScreen, bool showFinalScreen, std::string_view keptOutput = {},
             EncodingKind keptEncoding = EncodingKind::kCp437) {
    if (closed_) return;
    closed_ = true;
    bool wasStarted = started_;
    if (started_) {
      const std::string off = ModesOff();
      WriteAll(ttyFd_, off.data(), off.size());
      endwin();
      // A terminal without a second screen still shows the last frame: the
      // final text goes onto a cleared screen instead.
      if (!hasSecondScreen_) WriteAll(ttyFd_, clearBytes_.data(), clearBytes_.size());
      SetTerminalTaken(false);
      tcsetattr(ttyFd_, TCSADRAIN, &saved_);
      RemoveTerminalSignals();
      delscreen(screen_);
      std::fclose(output_);
      std::fclose(input_);
      started_ = false;
    }
    if (wasStarted || showFinalScreen) {
      // What went to standard output on the screen comes first, so that it
      // stays in the terminal after the run as it did on the PC's screen.
      std::string text = OutputAsText(keptOutput, EncodingFor(keptEncoding), utf8_);
      if (!text.empty() && text.back() != '\n') text += "\r\n";
      text += ScreenAsText(finalScreen, utf8_);
      WriteAll(ttyFd_, text.data(), text.size());
    }
    close(ttyFd_);
    close(wakeRead_);
    close(wakeWrite_);
  }

 private:
  // ---- Setting up: done on the first frame, so that a program that ends
  // before it shows anything leaves the terminal exactly as it was.
  void Start() {
    if (started_) return;
    if (tcgetattr(ttyFd_, &saved_) != 0) {
      throw std::runtime_error(std::string("cannot read the terminal modes: ") +
                               std::strerror(errno));
    }
    InstallTerminalSignals(ttyFd_, wakeWrite_, saved_);

    output_ = fdopen(dup(ttyFd_), "w");
    input_ = fdopen(dup(ttyFd_), "r");
    screen_ = (output_ && input_) ? newterm(nullptr, output_, input_) : nullptr;
    if (screen_ == nullptr) {
      RemoveTerminalSignals();
      if (output_) std::fclose(output_);
      if (input_) std::fclose(input_);
      throw std::runtime_error("cannot set up the terminal");
    }
    set_term(screen_);
    started_ = true;

    // Keys as they are typed and unechoed, but Ctrl+C and Ctrl+Z still
    // signal (cbreak, not raw). The keys are read here, not by curses, so
    // its keypad decoding and its look-ahead for typed keys stay off.
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    typeahead(-1);
    termios modes{};
    tcgetattr(ttyFd_, &modes);
    // Enter comes as CR (13), as on the PC.
    modes.c_iflag &= ~(ICRNL | INLCR | IGNCR);
    // Ctrl+S, Ctrl+Q, Ctrl+V and Ctrl+O are keys, not terminal controls.
    modes.c_iflag &= ~IXON;
    modes.c_lflag &= ~IEXTEN;
    modes.c_lflag |= ISIG;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(ttyFd_, TCSADRAIN, &modes);
    def_prog_mode();

    colours_.Start();
    PrepareLeaveBytes();
    FitToWindow(ttyFd_);
    const std::string on = ModesOn();
    WriteAll(ttyFd_, on.data(), on.size());
    SetTerminalTaken(true);
  }

  std::string ModesOn() const {
    std::string on;
    if (setup_.bracketedPaste) on += kPasteOn;
    if (mouseWheel_) on += kMouseOn;
    return on;
  }
  std::string ModesOff() const {
    std::string off;
    if (setup_.bracketedPaste) off += kPasteOff;
    if (mouseWheel_) off += kMouseOff;
    return off;
  }

  void PrepareLeaveBytes() {
    std::string leave = ModesOff() + CapabilityBytes("sgr0") + CapabilityBytes("op") +
                        CapabilityBytes("cnorm") + CapabilityBytes("rmcup");
    enterBytes_ = CapabilityBytes("smcup");
    hasSecondScreen_ = !enterBytes_.empty();
    clearBytes_ = CapabilityBytes("clear");
    // Without a second screen the shell's prompt should at least start on a
    // line of its own.
    if (!hasSecondScreen_) leave += "\r\n";
    SetLeaveBytes(leave);
  }

  // Acts on the flags the signal handlers set; true when the screen must be
  // drawn again.
  bool HandleSignals() {
    char drain[64];
    while (read(wakeRead_, drain, sizeof drain) > 0) {
    }
    TerminalEvents events = TakeTerminalEvents();
    bool redraw = false;
    if (events.resumed) {
      // The modes may have been changed meanwhile (the shell sets its own);
      // the second screen is entered again only when the stop handler left
      // it, so that the terminal's saved cursor stays where the shell is.
      reset_prog_mode();
      if (events.leftForStop) {
        const std::string enter = enterBytes_ + ModesOn();
        WriteAll(ttyFd_, enter.data(), enter.size());
      }
      SetTerminalTaken(true);
      redraw = true;
    }
    // A window resized while the program was stopped told only the jobs in
    // the foreground then, so the size is taken again on every resume.
    if (events.resized || events.resumed) {
      FitToWindow(ttyFd_);
      redraw = true;
      resizedUnseen_ = true;
    }
    if (redraw) {
      // What the terminal shows now is unknown: the next frame is drawn whole.
      clearok(curscr, TRUE);
      werase(stdscr);
    }
    return redraw;
  }

  // ---- Drawing: the whole frame is put together in curses' picture and
  // sent with one update, which writes only what changed.
  // How many rows a terminal of that height shows: all 25 (or all it has,
  // for a program whose screen follows the window), 24 when one row may be
  // left out, or none.
  int ShownRows(int height) const {
    if (height >= kScreenRows) return setup_.followsWindow ? height : kScreenRows;
    return setup_.rowLeftOutOf24 != 0 && height == kScreenRows - 1 ? kScreenRows - 1 : 0;
  }

  // The row that a terminal of 24 rows leaves out: the program's, unless
  // the last row is blank (Concord's output has not come down to it yet),
  // which then goes instead, and nothing is lost.
  int RowLeftOut(const TextScreen& screen, int shown) const {
    if (shown >= screen.rows || screen.rows != kScreenRows) return 0;
    for (int column = 1; column <= screen.columns; ++column) {
      const Cell& cell = screen.At(kScreenRows, column);
      if ((cell.character != ' ' && cell.character != 0) || cell.code != 0) {
        return setup_.rowLeftOutOf24;
      }
    }
    return kScreenRows;
  }

  // The terminal row (from 0) of a screen row (from 1); the row left out
  // takes the place of the row above it.
  static int TerminalRow(int row, int leftOut) {
    if (leftOut == 0 || row < leftOut) return row - 1;
    return row == leftOut ? std::max(0, row - 2) : row - 2;
  }

  void Render(const TextScreen& screen) {
    int height = getmaxy(stdscr);
    int width = getmaxx(stdscr);
    // A screen larger than the window (the window shrank while a prompt
    // waits, say) shows the part that fits until the program follows.
    const int shown = std::min(ShownRows(height), screen.rows);
    const int columns = std::min(width, screen.columns);
    bool fits = shown > 0 && width >= kScreenColumns;
    const int leftOut = fits ? RowLeftOut(screen, shown) : 0;
    // A screen of its own size in a larger window stands in its middle,
    // the rest of the window blank; a terminal of 24 rows leaves a row out
    // instead.
    int top = 0;
    int left = 0;
    if (screen.centred && leftOut == 0) {
      top = std::max(0, (height - screen.rows) / 2);
      left = std::max(0, (width - screen.columns) / 2);
    }
    if (fits != fitted_ || shown != shownRows_ || screen.rows != drawnRows_ ||
        screen.columns != drawnColumns_ || top != drawnTop_ || left != drawnLeft_) {
      werase(stdscr);
    }
    fitted_ = fits;
    shownRows_ = shown;
    drawnRows_ = screen.rows;
    drawnColumns_ = screen.columns;
    drawnTop_ = top;
    drawnLeft_ = left;
    if (!fits) {
      const std::string_view notice = setup_.rowLeftOutOf24 != 0 ? kShortSizeNotice : kSizeNotice;
      int length = std::min(static_cast<int>(notice.size()), width);
      mvwaddnstr(stdscr, 0, 0, notice.data(), length);
      wmove(stdscr, 0, std::min(length, width - 1));
    } else {
      const int rows = leftOut != 0 ? screen.rows : std::min(screen.rows, height);
      std::vector<cchar_t> row(static_cast<size_t>(columns));
      for (int r = 1; r <= rows; ++r) {
        if (r != leftOut) DrawRow(screen, r, top + TerminalRow(r, leftOut), left, row);
      }
      wmove(stdscr, std::min(top + TerminalRow(screen.cursorRow, leftOut), height - 1),
            left + std::min(screen.cursorColumn, columns) - 1);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  // Screen row r on terminal row y from column x, in as many columns as
  // row holds.
  void DrawRow(const TextScreen& screen, int r, int y, int x, std::vector<cchar_t>& row) {
    const int columns = static_cast<int>(row.size());
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = screen.At(r, c);
      // The halves of a wide character are drawn below, once the row is in
      // place; a half without its other half shows as a blank.
      SetCell(row[c - 1], cell, cell.part == CellPart::kWhole ? cell : Cell{' ', cell.attribute});
    }
    mvwadd_wchnstr(stdscr, y, x, row.data(), columns);
    for (int c = 1; c < columns; ++c) {
      const Cell& cell = screen.At(r, c);
      if (cell.part != CellPart::kWideLeft || screen.At(r, c + 1).part != CellPart::kWideRight) {
        continue;
      }
      if (utf8_) {
        cchar_t wide;
        SetCell(wide, cell, cell);
        mvwadd_wch(stdscr, y, x + c - 1, &wide);
      } else {
        // A terminal that cannot show it gets a stand-in in its two cells.
        const std::string standIn = WideStandIn(cell.code);
        for (int half = 0; half < 2; ++half) {
          const Cell halfCell{static_cast<uint8_t>(standIn[half]), cell.attribute};
          SetCell(row[c - 1 + half], cell, halfCell);
          mvwadd_wchnstr(stdscr, y, x + c - 1 + half, &row[c - 1 + half], 1);
        }
      }
      ++c;
    }
  }

  // The curses cell for a screen cell: its glyph from shown, its colours
  // from the cell itself.
  void SetCell(cchar_t& out, const Cell& colours, const Cell& shown) {
    wchar_t glyph[kMarksPerCell + 2] = {};
    if (shown.code == 0) {
      glyph[0] = static_cast<wchar_t>(utf8_ ? GlyphOf(shown.character)
                                            : static_cast<char32_t>(GlyphStandIn(shown.character)));
    } else if (utf8_) {
      glyph[0] = static_cast<wchar_t>(shown.code);
      int n = 1;
      for (char32_t mark : shown.marks) {
        if (mark != 0) glyph[n++] = static_cast<wchar_t>(mark);
      }
    } else {
      glyph[0] = static_cast<wchar_t>(CharacterStandIn(shown.code));
    }
    attr_t attrs;
    short pair;
    colours_.Look(colours.attribute, &attrs, &pair);
    if (colours.light != Light::kNone)
      colours_.Lit(colours.light, colours.attribute, &attrs, &pair);
    if (colours.underline) attrs |= A_UNDERLINE;
    setcchar(&out, glyph, attrs, pair, nullptr);
  }

  // ---- Keys
  // With wakeOnResize the wait also ends, with keys::kResized, once the
  // window has changed its size, so that the program can follow it.
  int Wait(const TextScreen& screen, ArrivingText* text, bool wakeOnText, bool wakeOnResize) {
    Present(screen);
    for (;;) {
      if (wakeOnResize && resizedUnseen_) {
        resizedUnseen_ = false;
        return keys::kResized;
      }
      if (decoder_.HasKey()) {
        const int key = decoder_.TakeKey();
        if (key == keys::kPaste) pasted_ = decoder_.TakePastedKeys();
        return key;
      }
      int64_t deadline = decoder_.Deadline();
      int timeout = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
      const int textFd = text != nullptr ? text->WatchedHandle() : -1;
      // poll passes over a handle of -1.
      pollfd waits[3] = {{ttyFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}, {textFd, POLLIN, 0}};
      int ready = poll(waits, 3, timeout);
      if (ready < 0 && errno != EINTR) throw std::runtime_error("cannot wait for the terminal");
      if (HandleSignals()) Render(screen);
      if (ready > 0 && waits[0].revents != 0) ReadKeyBytes();
      decoder_.Tick(NowMs());
      // Keys come first; the text is taken in while none waits, a piece
      // at a time, so a long pipe never holds the keys up.
      if (ready > 0 && textFd >= 0 && waits[2].revents != 0 && !decoder_.HasKey() &&
          text->TakeArrived() && wakeOnText) {
        return keys::kTextArrived;
      }
    }
  }

  void ReadKeyBytes() {
    uint8_t bytes[256];
    ssize_t got = read(ttyFd_, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) throw std::runtime_error("the terminal has gone");
    int64_t now = NowMs();
    for (ssize_t i = 0; i < got; ++i) decoder_.Feed(bytes[i], now);
  }

  int ttyFd_;
  int wakeRead_;
  int wakeWrite_;
  bool utf8_;
  TerminalSetup setup_;
  bool mouseWheel_ = false;
  bool started_ = false;
  bool closed_ = false;
  bool fitted_ = true;
  int shownRows_ = kScreenRows;
  // The size of the screen last drawn: a screen of another size leaves
  // nothing of the last one behind.
  int drawnRows_ = kScreenRows;
  int drawnColumns_ = kScreenColumns;
  int drawnTop_ = 0;
  int drawnLeft_ = 0;
  // The window's size changed since a wait that follows it last ended.
  bool resizedUnseen_ = false;
  bool hasSecondScreen_ = true;
  // The modes the terminal had before curses started.
  termios saved_{};
  std::string enterBytes_;
  std::string clearBytes_;
  SCREEN* screen_ = nullptr;
  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  ColourPairs colours_;
  KeyDecoder decoder_;
  std::vector<int> pasted_;
};

std::unique_ptr<Terminal> OpenTerminal(std::string* error, const TerminalSetup& setup) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("no terminal: ") + std::strerror(errno);
    return nullptr;
  }
  // The locale says whether the terminal shows UTF-8, and so the glyphs.
  // It is read only once there is a terminal: loading it costs a run that
  // has none (a batch index) more than a short text takes to read. A UTF-8
  // locale named in the environment but not installed (common in small
  // containers) still means a UTF-8 terminal.
  if (std::setlocale(LC_ALL, "") == nullptr && EnvironmentNamesUtf8Locale()) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  // Is the terminal type known? Asked now, so that the program does not
  // fail only when it first shows its screen. Nothing is sent to the
  // terminal and its modes stay as they are.
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    const char* type = std::getenv("TERM");
    *error = std::string("unknown terminal type \"") + (type ? type : "") + "\"";
    close(fd);
    return nullptr;
  }
  // A terminal that cannot place the cursor (a "dumb" one) cannot show a
  // screen of cells at all.
  bool placesCursor = !CapabilityBytes("cup").empty();
  del_curterm(cur_term);
  if (!placesCursor) {
    const char* type = std::getenv("TERM");
    *error =
        std::string("the terminal type \"") + (type ? type : "") + "\" cannot place the cursor";
    close(fd);
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = std::string("cannot wait for the terminal: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // The locale read above says what the terminal is taken to show.
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* noColour = std::getenv("NO_COLOR");
  return std::make_unique<TtyTerminal>(fd, wake[0], wake[1], utf8,
                                       noColour != nullptr && *noColour != '\0', setup);
}

void CloseTerminal(Terminal* terminal, const TextScreen& finalScreen, bool showFinalScreen,
                   std::string_view keptOutput, EncodingKind keptEncoding) {
  if (auto* tty = dynamic_cast<TtyTerminal*>(terminal)) {
    tty->Close(finalScreen, showFinalScreen, keptOutput, keptEncoding);
  }
}
