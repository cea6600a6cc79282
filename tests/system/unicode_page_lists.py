"""The page lists of words in a Unicode text, worked out on their own, to
hold concord's to: a page lists a word when one of its rows (the first 128
characters of a line, blanks after them) has an occurrence of the word
(compared in simple case folding) with no word character next to it. Word
characters are the letters, marks and numbers of Unicode; a byte that is
not UTF-8 is a character of its own that no letter matches.

  unicode_page_lists.py lists TEXT WORDS [utf-8|latin1]
      prints what concord writes for the word list (CR LF, one line a word)
  unicode_page_lists.py book SEED LINES
      writes a UTF-8 book with odd characters to standard output
  unicode_page_lists.py words TEXT SEED COUNT
      writes a word list drawn from the book, in mixed cases
"""
import random
import re
import sys
import unicodedata

ROW = 128
LINES_PER_PAGE = 24


def simple_fold(c):
    full = c.casefold()
    if len(full) == 1:
        return full
    lower = c.lower()
    if len(lower) == 1 and lower != c and lower.casefold() == full:
        return lower
    return c


def in_word(c):
    if 0xDC80 <= ord(c) <= 0xDCFF:  # a byte that is not UTF-8
        return False
    return unicodedata.category(c)[0] in 'LMN'


def lines_of(data):
    # CR LF, CR alone or LF alone end a line; a last line without one counts.
    lines = re.split(rb'\r\n|\r|\n', data)
    if lines and lines[-1] == b'':
        lines.pop()
    return lines


def decode(data, encoding):
    if encoding == 'latin1':
        return data.decode('latin1')
    return data.decode('utf-8', 'surrogateescape')


def rows_of(lines, encoding):
    """Each row as it stands and in its folded form. The rows after the
    text, up to the end of its last block of 240 lines, are blank: only a
    word of "?" finds them."""
    rows = []
    last_block = len(lines) // 240 + 1
    for index in range(last_block * 240):
        text = decode(lines[index], encoding) if index < len(lines) else ''
        if index == 0 and text.startswith('\ufeff'):
            text = text[1:]
        row = text[:ROW].ljust(ROW)
        rows.append((row, ''.join(simple_fold(c) for c in row)))
    return rows


def page_list(rows, word):
    # A bad byte of the word matches nothing.
    if any(0xDC80 <= ord(c) <= 0xDCFF for c in word):
        return []
    folded_word = ''.join(simple_fold(c) for c in word)
    n = len(folded_word)
    # Every occurrence, overlapping ones too: a lookahead matches empty.
    pattern = re.compile('(?=' + ''.join('.' if c == '?' else re.escape(c)
                                         for c in folded_word) + ')', re.DOTALL)

    def whole(row, at):
        before = row[at - 1] if at > 0 else None
        after = row[at + n] if at + n < ROW else None
        return not (before and in_word(before)) and not (after and in_word(after))

    pages = []
    for index, (row, folded) in enumerate(rows):
        if not any(whole(row, found.start()) for found in pattern.finditer(folded)):
            continue
        page = index // LINES_PER_PAGE + 1
        if not pages or pages[-1] != page:
            pages.append(page)
    return pages


def lists(text_path, words_path, encoding='utf-8'):
    rows = rows_of(lines_of(open(text_path, 'rb').read()), encoding)
    out = b''
    raw_words = re.split(rb'\r\n|\n|\r', open(words_path, 'rb').read())
    for raw in raw_words:
        word_text = decode(raw, encoding)
        out += b'\r\n' + raw
        trimmed = word_text.strip(' \0')
        if trimmed.upper() == 'END':
            break
        if not trimmed:
            continue
        for page in page_list(rows, trimmed):
            out += b', ' + str(page).encode()
    sys.stdout.buffer.write(out)


SYLLABLES = ['ka', 'lé', 'mö', 'ri', 'ßa', 'to', 'νε', 'σο', 'фи', 'жу', 'ça', 'ño', 'ğu', 'ıl',
             'İs', 'pa', 'ķe', 'ŋu']
ODD = ['漢字', '🙂', '\u0301', 'e\u0301', '—', '«', '»', '\u00a0', '\ufeff', '\u212a', 'ſ', 'ς',
       '\udcff', '\udce6\udcbc', '\t', '１２', 'ＡＢ']


def book(seed, count):
    rng = random.Random(seed)
    vocabulary = [''.join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4)))
                  for _ in range(300)]
    out = ['\ufeff' + 'A book of made-up words']
    for _ in range(count):
        words = []
        while sum(len(w) + 1 for w in words) < rng.randint(0, 170):
            r = rng.random()
            if r < 0.08:
                words.append(rng.choice(ODD))
            else:
                w = rng.choice(vocabulary[:rng.randint(1, len(vocabulary))])
                words.append(w.upper() if r > 0.9 else w.capitalize() if r > 0.7 else w)
        out.append(' '.join(words))
    ending = '\r\n' if seed % 2 else '\n'
    sys.stdout.buffer.write(ending.join(out).encode('utf-8', 'surrogateescape'))


def words(text_path, seed, count):
    rng = random.Random(seed)
    text = decode(open(text_path, 'rb').read(), 'utf-8')
    found = sorted(set(re.findall(r'[^\W\d_]+', text)))
    chosen = rng.sample(found, min(count, len(found)))
    out = []
    for w in chosen:
        r = rng.random()
        out.append(w.upper() if r < 0.3 else w.lower() if r < 0.6 else w)
    out += ['?a', 'l?', '\u212aa', 'ſo', 'σο', 'ΣΟ', 'ς', 'İs', 'is', 'e\u0301', '漢字', 'END']
    sys.stdout.buffer.write(('\r\n'.join(out) + '\r\n').encode('utf-8', 'surrogateescape'))


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'lists':
        lists(*sys.argv[2:])
    elif command == 'book':
        book(int(sys.argv[2]), int(sys.argv[3]))
    elif command == 'words':
        words(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
