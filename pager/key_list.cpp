// Folio's key list, and the command of a key found in it. A letter acts
// the same in both cases (A, H, K, M, Q, R), but for S and s, which differ
// in how they compare, and for the keys a Linux reader reaches for first
// (b, e, f, g, G, j, n, N, y), whose other case has a command of its own or
// none. Those keys and the Ctrl letters take only codes that the PC's keys
// left free.

#include "pager/key_list.h"

#include "console/key_decoder.h"

namespace {

// Esc, q and Q end the command loop once their command has run; the
// command itself leaves everything as it is. Esc inside a prompt is read
// by the prompt and ends only that.
void Quit(Pager& /*pager*/, Console& /*console*/) {}

}  // namespace

const std::vector<KeyRow>& FolioKeys() {
  using namespace keys;
  static const std::vector<KeyRow> list = {
      {.bindings = {{{kUp, 'y'}, LineUp}, {{kDown, 'j', 'e'}, LineDown}},
       .keys = "Up, y  /  Down, j, e",
       .meaning = "one line back  /  one line forward",
       .noteKeys = "Up, Down, y, j, e,"},
      {.bindings = {{{kPgUp, CtrlKey('B')}, PageUp}, {{kPgDn, CtrlKey('F')}, NextPage}},
       .keys = "PgUp, PgDn, Ctrl+B, Ctrl+F",
       .meaning = "one page back, forward",
       .noteKeys = "PgUp, PgDn, Ctrl+B, Ctrl+F,"},
      {.bindings = {{{'b'}, ScreenBack}, {{' ', 'f'}, ScreenForward}},
       .keys = "b, Space, f",
       .meaning = "a screen back, forward (24 rows: 23 lines)",
       .noteKeys = "b, Space,"},
      // The keys other pagers have for these, where the PC's keys left
      // them free. The row holds three purposes, as the help screen has
      // no row to spare.
      {.bindings = {{{CtrlKey('U')}, HalfScreenBack},
                    {{CtrlKey('D')}, HalfScreenForward},
                    {{'='}, ShowPlace},
                    {{CtrlKey('L')}, Redraw}},
       .keys = "Ctrl+U, Ctrl+D, =, Ctrl+L",
       .meaning = "half a screen back, forward; = where; Ctrl+L redraw",
       .noteKeys = "Ctrl+U, Ctrl+D",
       .note = "move; = tells where the view is, Ctrl+L redraws;"},
      {.bindings = {{{kCtrlPgUp}, BlockUp}, {{kCtrlPgDn}, BlockDown}},
       .keys = "Ctrl+PgUp, Ctrl+PgDn",
       .meaning = "ten pages back, forward (or Alt+PgUp, Alt+PgDn)"},
      {.bindings = {{{kHome}, Home}},
       .keys = "Home",
       .meaning = "to column 1, else the first page",
       .noteKeys = "Home,"},
      {.bindings = {{{'g', '<'}, FirstPage}, {{'G', '>', kEnd}, LastPage}},
       .keys = "g, <  /  G, >, End",
       .meaning = "the first page  /  the last page",
       .noteKeys = "End, g, G",
       .note = "go to the first or last page;"},
      {.bindings = {{{kLeft}, ColumnsLeft}, {{kRight}, ColumnsRight}},
       .keys = "Left, Right",
       .meaning = "5 columns left, right"},
      {.bindings = {{{'A', 'a'}, Align}},
       .keys = "A",
       .meaning = "align the view with the top of a page"},
      {.bindings = {{{kEnter, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}, PageNumberPrompt}},
       .keys = "digits, Enter",
       .meaning = "go to the page typed; Enter alone goes back",
       .noteKeys = "digits and Enter",
       .note = "go to a page, Enter alone back;"},
      {.bindings = {{{'S', 's', '/', '?'}, ScanPrompt}},
       .keys = "S, s or /  /  ?",
       .meaning = "scan forward, exactly (S) or ignoring case  /  back",
       .noteKeys = "S, s, /",
       .note = "scan forward, ? backward,"},
      // Alt+U shares the row of the repeats, as the help screen has no row
      // to spare.
      {.bindings = {{{'R', 'r'}, RepeatScanForward},
                    {{'n'}, RepeatScanSameWay},
                    {{'N'}, RepeatScanOtherWay},
                    {{'i'}, ShowWordIndex},
                    {{kAltU}, ToggleLighting}},
       .keys = "R, n, N, i, Alt+U",
       .meaning = "repeat (n, N: --words' pages); i index; Alt+U lit",
       .noteKeys = "R, n, N",
       .note = "repeat; Alt+U lights the scan text's occurrences or not;"},
      // The help screen has no row to spare for ' and w.
      {.bindings = {{{'M', 'm'}, SetBookmark},
                    {{'K', 'k'}, GoToBookmark},
                    {{'\''}, GoToLastPlace},
                    {{'w'}, ToggleWrap}},
       .keys = "M, K, '  /  w",
       .meaning = "bookmark: set, go to; ' last place  /  wrap",
       .noteKeys = "M, K, '",
       .note =
           "set and recall the bookmark, the last place; w wraps long lines into rows and back;"},
      {.bindings = {{{kWheelUp}, WheelUp}, {{kWheelDown}, WheelDown}},
       .keys = "mouse wheel",
       .meaning = "three lines back, forward (with --mouse)"},
      // --help names the keys of the help first, as the heading of its
      // paragraph on the keys.
      {.bindings = {{{kF1, 'h', 'H'}, ShowHelp}},
       .keys = "F1, h, H",
       .meaning = "this help",
       .noteKeys = "F1 or h",
       .note = "shows them all"},
      {.bindings = {{{kEsc, 'q', 'Q'}, Quit}},
       .keys = "Esc, q, Q",
       .meaning = "end",
       .noteKeys = "Esc, q",
       .note = "end."},
  };
  return list;
}

const KeyBinding* BindingOf(int key) {
  for (const KeyRow& row : FolioKeys()) {
    for (const KeyBinding& binding : row.bindings) {
      for (int code : binding.codes) {
        if (code == key) return &binding;
      }
    }
  }
  return nullptr;
}

void RunCommand(Pager& pager, Console& console, int key) {
  if (const KeyBinding* binding = BindingOf(key)) binding->verb(pager, console, key);
}

bool EndsFolio(int key) {
  const KeyBinding* binding = BindingOf(key);
  return binding != nullptr && binding->verb == Verb(Quit);
}
