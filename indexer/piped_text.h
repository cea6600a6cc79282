#pragma once
// A text that Concord reads from a pipe: standard input, named "-"
// (git log | concord - --words words.txt), or a FIFO or a process
// substitution named on the command line (concord --words words.txt
// <(git log)). A page list must never be shorter than the text's, so the
// pipe is read to its end, into the same private copy that Folio pages
// standard input from (files/input_copy.h), before the first word is
// searched; the text is then that copy, read as a file is. No index file
// is read or written for it, beside the text or in the cache: a pipe has
// no name that would find the same text again.

#include <string>

#include "indexer/indexer.h"

// The name messages give standard input read as the text.
constexpr const char* kPipedStandardInputName = "(standard input)";

// The text named on the command line comes through a pipe: it is "-", or
// it names a FIFO (which a process substitution's /dev/fd/N is).
bool TextFromPipe(const std::string& fileName);
// Standard input taken as the text leaves the words to --words.
bool TextIsStandardInput(const std::string& fileName);

// Start-up up to the table pass on a text from a pipe, as
// StartUpToTableOnFile is on a file: the pipe is copied to its end, and
// the copy is then the text, named in messages as the command line names
// it ("(standard input)" for "-"). An input that brings nothing is an
// empty file, and a failure to read it a read error of the text. Always
// true: the table is still to be made.
bool StartUpToTableOnPipe(Indexer& indexer, Console& console, const std::string& fileName);
