#pragma once
// What both programs show while the block table is read from its index
// file or made by the table pass: the messages of start-up on rows 24 and
// 25, and the spinner's mark in its cell.

#include <cstdint>

#include "console/console.h"

// The table pass's message on row 25; its spinner follows it in column 38
// (Concord) or 39 (Folio).
constexpr int kTableMessageRow = 25;
// "Reading Page Index, Please wait ..." on row 25.
void ShowReadingIndex(Console& console);
// "Invalid Page Index File ..." on row 24.
void ShowInvalidIndex(Console& console);
// "Building Page Index, Please wait ... " on row 25.
void ShowBuildingIndex(Console& console);
// The spinner's mark in its cell.
void ShowSpinnerMark(Console& console, char mark, int row, int column);
