"""Concord's page lists worked out on their own, in Python with its own
Unicode data and regular expressions, to hold concord's to.

The rule: a page lists a word when one of its rows (the first 128
characters of a line, blanks after them) holds an occurrence of the word,
any one of them, with no word character just before or after it. Word
characters are, in CP437, the bytes whose glyph is a letter or a number
(Unicode categories L and N); in UTF-8 and Latin-1 the categories L, M and
N. Case is folded as the encoding has it: a to z in CP437, simple case
folding in the others. A Latin-1 text is read as Windows-1252, whose
quotes, dashes and letters fill 128 to 159. "?" matches any one character. A word holding
blanks, a phrase, also stands where it is split at one of its blanks across
the end of one row (blanks after it aside) and the start of the next (blanks
before it aside); it counts on the page where it begins.

  word_rule_model.py lists TEXT WORDS ENCODING [words-option]
      prints what concord --plain writes for the word list; with
      words-option, END ends the list only as its last line that is not
      blank, as it does for --words
  word_rule_model.py book ENCODING SEED LINES
      writes a generated book in the encoding to standard output
  word_rule_model.py words ENCODING TEXT SEED COUNT
      writes a word list (UTF-8) drawn from the book
"""
import codecs
import random
import re
import sys
import unicodedata

ROW = 128
LINES_PER_PAGE = 24
LINES_PER_BLOCK = 240
CODECS = {'cp437': 'cp437', 'utf-8': 'utf-8', 'latin1': 'latin1'}


def is_bad(c):
    return 0xDC80 <= ord(c) <= 0xDCFF


def in_word(c, encoding):
    if c is None or is_bad(c):
        return False
    categories = 'LN' if encoding == 'cp437' else 'LMN'
    return unicodedata.category(c)[0] in categories


def simple_fold(c):
    full = c.casefold()
    if len(full) == 1:
        return full
    lower = c.lower()
    if len(lower) == 1 and lower != c and lower.casefold() == full:
        return lower
    return c


def fold(text, encoding):
    if encoding == 'cp437':
        return text.upper() if text.isascii() else ''.join(
            c.upper() if 'a' <= c <= 'z' else c for c in text)
    return ''.join(simple_fold(c) for c in text)


def c1_fallback(error):
    """Latin-1 texts are read as Windows-1252; the five bytes it leaves
    undefined stay the C1 controls of ISO 8859-1, both ways."""
    if isinstance(error, UnicodeDecodeError):
        return error.object[error.start:error.end].decode('latin1'), error.end
    piece = error.object[error.start:error.end]
    if all(0x80 <= ord(c) <= 0x9F for c in piece):
        return piece.encode('latin1'), error.end
    raise error


codecs.register_error('c1_fallback', c1_fallback)


def decode(data, encoding):
    if encoding == 'latin1':
        return data.decode('cp1252', 'c1_fallback')
    return data.decode(CODECS[encoding], 'surrogateescape')


def encode(text, encoding):
    if encoding == 'latin1':
        return text.encode('cp1252', 'c1_fallback')
    return text.encode(CODECS[encoding])


def rows_of(data, encoding):
    lines = re.split(rb'\r\n|\r|\n', data)
    if lines and lines[-1] == b'':
        lines.pop()
    last_block = len(lines) // LINES_PER_BLOCK + 1
    rows = []
    for index in range(last_block * LINES_PER_BLOCK):
        text = decode(lines[index], encoding) if index < len(lines) else ''
        if index == 0 and encoding == 'utf-8' and text.startswith('\ufeff'):
            text = text[1:]
        rows.append(text[:ROW].ljust(ROW))
    return rows


def compile_part(folded):
    return ''.join('.' if c == '?' else re.escape(c) for c in folded)


def part_at(folded_part, text, at):
    if at < 0 or at + len(folded_part) > len(text):
        return False
    return all(p == '?' or p == t for p, t in zip(folded_part, text[at:]))


def page_list(rows, folded_rows, word, encoding):
    if any(is_bad(c) for c in word):
        return []
    folded_word = fold(word, encoding)
    n = len(folded_word)
    if n > ROW:
        return []
    pattern = re.compile('(?=' + compile_part(folded_word) + ')', re.DOTALL)
    # The longest run without "?", which every row that holds the word holds.
    key = max(folded_word.split('?'), key=len)
    phrase = ' ' in word.strip(' ')

    def whole_in_row(i):
        if key and key not in folded_rows[i]:
            return False
        row = rows[i]
        for found in pattern.finditer(folded_rows[i]):
            at = found.start()
            before = row[at - 1] if at > 0 else None
            after = row[at + n] if at + n < ROW else None
            if not in_word(before, encoding) and not in_word(after, encoding):
                return True
        return False

    def across(i):
        if i + 1 >= len(rows):
            return False
        row, nxt = rows[i], rows[i + 1]
        frow, fnext = folded_rows[i], folded_rows[i + 1]
        end = len(row.rstrip(' '))
        start = len(nxt) - len(nxt.lstrip(' '))
        for k in range(1, n - 1):
            if word[k] != ' ':
                continue
            left, right = folded_word[:k], folded_word[k + 1:]
            at = end - len(left)
            if not part_at(left, frow, at):
                continue
            if at > 0 and in_word(row[at - 1], encoding):
                continue
            if not part_at(right, fnext, start):
                continue
            stop = start + len(right)
            if stop < len(nxt) and in_word(nxt[stop], encoding):
                continue
            return True
        return False

    pages = []
    for i in range(len(rows)):
        if whole_in_row(i) or (phrase and across(i)):
            page = i // LINES_PER_PAGE + 1
            if not pages or pages[-1] != page:
                pages.append(page)
    return pages


def list_word(raw, encoding, utf8_list):
    """The word as it is searched, in the text's encoding, or None when the
    encoding lacks one of its characters."""
    if utf8_list and encoding != 'utf-8':
        text = raw.decode('utf-8')
        try:
            encode(text, encoding)
        except UnicodeEncodeError:
            return None
        return text
    return decode(raw, encoding)


def lists(text_path, words_path, encoding, words_option=''):
    rows = rows_of(open(text_path, 'rb').read(), encoding)
    folded_rows = [fold(row, encoding) for row in rows]
    data = open(words_path, 'rb').read()
    if data.startswith(b'\xef\xbb\xbf'):
        data = data[3:]
    try:
        data.decode('utf-8')
        utf8_list = any(b >= 0x80 for b in data)
    except UnicodeDecodeError:
        utf8_list = False
    raw_words = re.split(rb'\r\n|\n|\r', data)
    if raw_words and raw_words[-1] == b'':
        raw_words.pop()
    out = b''
    for index, raw in enumerate(raw_words):
        trimmed = raw.strip(b' ')
        if not trimmed:
            continue
        if trimmed.upper() == b'END':
            rest = b''.join(raw_words[index + 1:])
            if not words_option or all(b <= 0x20 for b in rest):
                break
        word = list_word(trimmed, encoding, utf8_list)
        out += trimmed + b':'
        if word is not None:
            pages = page_list(rows, folded_rows, word, encoding)
            if pages:
                out += b' ' + ', '.join(str(p) for p in pages).encode()
        out += b'\n'
    sys.stdout.buffer.write(out)


# The pieces books are made of: words, words run into digits and symbols,
# numbers, and the encoding's own letters, marks, digits and signs.
STEMS = ['vim', 'vimrc', 'netrw', 'insert', 'mode', 'bram', 'moolenaar', 'file', 'page', 'word',
         'index', 'line', 'help', 'user', 'manual', 'the', 'then', 'there', 'other', 'cat']
EXTRA = {
    'cp437': ['café', 'naïve', 'ßeta', 'αlpha', 'x²', '½', '─', '│', '┌─┐', 'Ñandú', 'µm'],
    'utf-8': ['café', 'naïve', 'Straße', 'σοφία', 'x²', '٣٤', 'e\u0301t\u0301e', '—', '«vim»',
              '漢字', 'İstanbul', 'ǅemal', 'Ωmega'],
    'latin1': ['café', 'naïve', 'Straße', 'x²', '§', '×', '«vim»', 'Ærø', 'ÿes', 'façade',
               '“vim”', 'it’s', 'Škoda', 'žanr', 'Œuvre', 'Ÿves', '5€', '–', '—', 'then…', 'zebraš', 'Œzebu'],
}
DECORATIONS = ['{}', '[{}]', '`{}`', '{{{}}}', '~{}', '@{}', '|{}|', '{}9script', '{}82w32.zip',
               '_{}_', '{}.', '({})', '"{}"', '{}-{}', "{}'s", '{}2022', '1{}', '<{}>', '{}^',
               '\\{}', '{}/{}']
NUMBERS = ['2022', '12022', '8.2', '18.2', '9', '100', '3.14']


def token(rng, encoding):
    r = rng.random()
    if r < 0.12:
        return rng.choice(NUMBERS)
    if r < 0.22:
        return rng.choice(EXTRA[encoding])
    stem = rng.choice(STEMS)
    stem = stem.upper() if rng.random() < 0.1 else stem.capitalize() if rng.random() < 0.2 else stem
    if rng.random() < 0.35:
        return rng.choice(DECORATIONS).format(stem, stem)
    return stem


def book(encoding, seed, count):
    rng = random.Random(seed)
    lines = []
    while len(lines) < count:
        # A paragraph wrapped by hand at a width, with indented lines now
        # and then and a line longer than a row sometimes.
        width = rng.choice([40, 60, 72, 150])
        line = ' ' * rng.choice([0, 0, 0, 2, 4])
        for _ in range(rng.randint(5, 60)):
            piece = token(rng, encoding)
            if len(line) + len(piece) + 1 > width and line.strip():
                lines.append(line + (' ' if rng.random() < 0.2 else ''))
                line = ' ' * rng.choice([0, 0, 2])
            line += (' ' if line.strip() else '') + piece
        lines.append(line)
        if rng.random() < 0.3:
            lines.append('')
    ending = '\r\n' if seed % 2 else '\n'
    sys.stdout.buffer.write(encode(ending.join(lines[:count]), encoding) + b'\n')


def words(encoding, text_path, seed, count):
    rng = random.Random(seed)
    text = decode(open(text_path, 'rb').read(), encoding)
    found = sorted(set(re.findall(r'\w+', text)))
    stream = text.split()
    out = []
    for _ in range(count):
        r = rng.random()
        if r < 0.5 and found:
            w = rng.choice(found)
        elif r < 0.8 and len(stream) > 1:
            # Two or three pieces of the text in a row: a phrase, which the
            # book's wrapping breaks across line ends here and there.
            at = rng.randrange(len(stream) - 2)
            w = ' '.join(re.sub(r'^\W+|\W+$', '', p) for p in stream[at:at + rng.choice([2, 2, 3])])
            if not w.strip() or '  ' in w or w != w.strip():
                continue
        else:
            w = rng.choice(NUMBERS + STEMS + EXTRA[encoding])
        if rng.random() < 0.1 and len(w) > 2:
            i = rng.randrange(1, len(w) - 1)
            if w[i] != ' ':
                w = w[:i] + '?' + w[i + 1:]
        w = w.upper() if rng.random() < 0.2 else w.lower() if rng.random() < 0.2 else w
        out.append(w)
    out += ['vim', 'Vim', 'vimrc', 'netrw', '2022', '8.2', 'insert mode', 'bram moolenaar']
    # Words that stand beside one of Windows-1252's letters of 128 to 159
    # (Škoda, zebraš, Œzebu): they stand whole only where that letter is
    # taken for none.
    if encoding == 'latin1':
        out += ['koda', 'anr', 'uvre', 'ves', 'it', 's', 'zebra', 'zebu']
    out.append('END')
    sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'lists':
        lists(*sys.argv[2:])
    elif command == 'book':
        book(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif command == 'words':
        words(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
