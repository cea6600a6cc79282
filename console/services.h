#pragma once
// The console and DOS services as one header: screen cells, keys, ticks,
// files, standard input and output, pattern search and number parsing.

#include "console/console.h"
#include "files/file_primitives.h"
#include "console/key_decoder.h"
#include "text/byte_search.h"
#include "console/standard_io.h"
#include "console/text_screen.h"
