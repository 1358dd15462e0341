#!/usr/bin/env python3
"""Writes platform/unicode_tables.cpp, the character data behind the collation
and the case mapping (platform/collation.h).

Run from the repository root:
    python3 platform/unicode_tables_gen.py [UCD folder] > platform/unicode_tables.cpp

The output is checked in, so the build needs neither Python nor the data files,
and every machine sorts alike. Regenerating from another Unicode version changes
stored index order for the affected characters: treat that as a file-format
change (tests/platform/collation_order_test.cpp lists every character whose
place moved).

Where the data comes from
 * Character categories, canonical and compatibility decompositions: Python's
   unicodedata, which must be Unicode 14.0.0 (Python 3.11).
 * Case mappings: the simple mappings of UnicodeData.txt (fields 12 and 13),
   never str.upper()/str.lower(), which give the full mappings (several
   characters for one, e.g. U+1F80 -> U+1F08 U+0399 where the simple mapping is
   U+1F88). The UCD folder (default /usr/share/unicode, Debian's package
   "unicode-data", which ships Unicode 15.0.0) must hold UnicodeData.txt and
   DerivedAge.txt; characters assigned after 14.0 are left out by their age,
   and the result is checked against unicodedata: the same characters are
   assigned, and every full mapping that is one character is the simple one.
"""
import os
import sys
import unicodedata

BMP = 0x10000
UNICODE_VERSION = '14.0.0'
AGE_LIMIT = (14, 0)

# Character groups in primary order: controls, then blanks, punctuation and
# symbols, then digits, then letters and everything else; combining marks fold
# into the character before them.
G_CONTROL, G_SYMBOL, G_DIGIT, G_LETTER, G_COMBINING = range(5)


def group_of(cp):
    cat = unicodedata.category(chr(cp))
    if cat == 'Cc':
        return G_CONTROL
    if cat[0] in 'ZPS' or cat == 'Cf':
        return G_SYMBOL
    if cat == 'Nd':
        return G_DIGIT
    if cat in ('Mn', 'Me'):
        return G_COMBINING
    return G_LETTER


def is_combining(ch):
    return unicodedata.category(ch) in ('Mn', 'Me')


def is_surrogate(cp):
    return 0xD800 <= cp <= 0xDFFF


# ---------------------------------------------------------------------------
# Simple case mappings (UnicodeData.txt fields 12 and 13), Unicode 14.0, BMP.

def read_ages(path):
    """Code points assigned in AGE_LIMIT or earlier, from DerivedAge.txt."""
    assigned = set()
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            span, age = (part.strip() for part in line.split(';'))
            if tuple(int(n) for n in age.split('.')) > AGE_LIMIT:
                continue
            first, _, last = span.partition('..')
            assigned.update(range(int(first, 16), int(last or first, 16) + 1))
    return assigned


def read_simple_case(path, assigned):
    """(upper, lower): dicts of the BMP characters that have a simple mapping."""
    upper, lower = {}, {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            cp = int(fields[0], 16)
            if cp >= BMP or cp not in assigned:
                continue
            for table, field in ((upper, fields[12]), (lower, fields[13])):
                if field:
                    table[cp] = int(field, 16)
    return upper, lower


def is_noncharacter(cp):
    return 0xFDD0 <= cp <= 0xFDEF or cp & 0xFFFE == 0xFFFE


def check_against_unicodedata(assigned, upper, lower):
    # DerivedAge gives the noncharacters an age; unicodedata calls them unassigned.
    bmp_assigned = {cp for cp in assigned if cp < BMP and not is_noncharacter(cp)}
    python_assigned = {cp for cp in range(BMP) if unicodedata.category(chr(cp)) != 'Cn'}
    if bmp_assigned != python_assigned:
        sys.exit('DerivedAge.txt and unicodedata disagree on %d assigned characters' %
                 len(bmp_assigned ^ python_assigned))
    for table, full in ((upper, str.upper), (lower, str.lower)):
        for cp in sorted(python_assigned):
            mapped = full(chr(cp))
            if len(mapped) == 1 and ord(mapped) != table.get(cp, cp):
                sys.exit('simple and full mapping of U+%04X disagree' % cp)
    for table in (upper, lower):
        for cp, to in table.items():
            if to >= BMP:
                sys.exit('U+%04X maps outside the BMP' % cp)


def load_case_tables(ucd):
    assigned = read_ages(os.path.join(ucd, 'DerivedAge.txt'))
    upper, lower = read_simple_case(os.path.join(ucd, 'UnicodeData.txt'), assigned)
    check_against_unicodedata(assigned, upper, lower)
    return upper, lower


# ---------------------------------------------------------------------------
# Decompositions: what a character sorts as.

# How a character differs from the usual spelling of its decomposition:
# another form of the same letter counts at the case level (ignoring case
# ignores it), another spelling at the accent level.
NO_VARIANT, FORM_VARIANT, SPELLING_VARIANT = 0, 1, 2

# Letters that Unicode does not decompose but that readers take as a base
# letter with a mark, and ligatures that sort as their letters.
MANUAL = {
    0x00D8: ('O', [0x0338], NO_VARIANT), 0x00F8: ('o', [0x0338], NO_VARIANT),
    0x0110: ('D', [0x0335], NO_VARIANT), 0x0111: ('d', [0x0335], NO_VARIANT),
    0x00D0: ('D', [0x0336], NO_VARIANT), 0x00F0: ('d', [0x0336], NO_VARIANT),
    0x0126: ('H', [0x0335], NO_VARIANT), 0x0127: ('h', [0x0335], NO_VARIANT),
    0x0141: ('L', [0x0337], NO_VARIANT), 0x0142: ('l', [0x0337], NO_VARIANT),
    0x0166: ('T', [0x0335], NO_VARIANT), 0x0167: ('t', [0x0335], NO_VARIANT),
    0x0180: ('b', [0x0335], NO_VARIANT), 0x0243: ('B', [0x0335], NO_VARIANT),
    0x00DF: ('ss', [], SPELLING_VARIANT), 0x1E9E: ('SS', [], SPELLING_VARIANT),
    0x00C6: ('AE', [], SPELLING_VARIANT), 0x00E6: ('ae', [], SPELLING_VARIANT),
    0x0152: ('OE', [], SPELLING_VARIANT), 0x0153: ('oe', [], SPELLING_VARIANT),
    0x0132: ('IJ', [], SPELLING_VARIANT), 0x0133: ('ij', [], SPELLING_VARIANT),
    0xFB00: ('ff', [], SPELLING_VARIANT), 0xFB01: ('fi', [], SPELLING_VARIANT),
    0xFB02: ('fl', [], SPELLING_VARIANT), 0xFB03: ('ffi', [], SPELLING_VARIANT),
    0xFB04: ('ffl', [], SPELLING_VARIANT), 0xFB05: ('st', [], SPELLING_VARIANT),
    0xFB06: ('st', [], SPELLING_VARIANT),
    # Unicode decomposes the small lunate sigma to final sigma but the capital
    # to sigma; both sort as the capital does, so the pair stays one letter.
    0x03F2: ('\u03c3', [], SPELLING_VARIANT),
}


def compatibility(ch):
    """A compatibility form (superscript, fraction, ligature, full-width
    letter, no-break space...) sorts as the one to three characters it stands
    for, marked as a variant spelling."""
    nfkd = unicodedata.normalize('NFKD', ch)
    if nfkd == ch or not 1 <= len(nfkd) <= 3:
        return None
    if any(is_combining(c) or ord(c) >= BMP for c in nfkd):
        return None
    return [ord(c) for c in nfkd], [], SPELLING_VARIANT


def canonical(cp):
    ch = chr(cp)
    nfd = unicodedata.normalize('NFD', ch)
    if nfd == ch:
        return compatibility(ch)
    base = nfd[0]
    marks = nfd[1:]
    if is_combining(base) or not all(is_combining(m) for m in marks) or ord(base) >= BMP:
        return None
    variant = FORM_VARIANT if unicodedata.normalize('NFC', ch) != ch else NO_VARIANT
    return [ord(base)], [ord(m) for m in marks][:3], variant


def case_form_of(cp, upper, lower):
    """The letter a character is another lower-case form of: its upper case
    lower-cases to a different letter (long s, final sigma, dotless i, micro
    sign, the Greek symbol forms, the tall Cyrillic letters). Ignoring case
    then equates it with that letter, as comparing upper-cased text does.
    Title-case letters (with a lower-case mapping of their own) and combining
    marks are not forms."""
    if cp not in upper or cp in lower or is_combining(chr(cp)):
        return None
    usual = lower.get(upper[cp], upper[cp])
    return usual if usual != cp else None


def decomposition(cp, upper, lower):
    if cp in MANUAL:
        base, marks, variant = MANUAL[cp]
        return [ord(c) for c in base], marks, variant
    if 0xAC00 <= cp <= 0xD7A3 or is_surrogate(cp):
        return None
    usual = case_form_of(cp, upper, lower)
    if usual is not None:
        d = decomposition(usual, upper, lower)
        if d is None:
            return [usual], [], FORM_VARIANT
        if d[2] != NO_VARIANT:
            sys.exit('U+%04X is a form of U+%04X, itself a variant' % (cp, usual))
        return d[0], d[1], FORM_VARIANT
    return canonical(cp)


def check_case_pairs(decs, upper, lower):
    """Both letters of a case pair must sort alike except for case, or
    ignoring case would tell them apart while their upper case is one."""
    def folded(cp):
        d = decs.get(cp)
        if d is None:
            return None
        base, marks, variant = d
        return [lower.get(b, b) for b in base], marks, variant
    for cp, up in upper.items():
        if lower.get(up) == cp and folded(cp) != folded(up):
            sys.exit('case pair U+%04X / U+%04X would sort apart' % (cp, up))


# ---------------------------------------------------------------------------

def main():
    if unicodedata.unidata_version != UNICODE_VERSION:
        sys.exit('unicodedata is Unicode %s; the tables are %s' %
                 (unicodedata.unidata_version, UNICODE_VERSION))
    ucd = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/unicode'
    upper, lower = load_case_tables(ucd)

    out = []
    w = out.append
    w('// platform/unicode_tables.cpp')
    w('// Generated by platform/unicode_tables_gen.py from Unicode %s (case mappings:' % UNICODE_VERSION)
    w('// the simple mappings of UnicodeData.txt); do not edit.')
    w('// clang-format off')
    w('#include "platform/unicode_tables.h"')
    w('')
    w('namespace platform::unicode {')
    w('')
    w('const char* const kUnicodeVersion = "%s";' % UNICODE_VERSION)
    w('')
    runs = []
    last = None
    for cp in range(BMP):
        g = G_LETTER if is_surrogate(cp) else group_of(cp)
        if g != last:
            runs.append((cp, g))
            last = g
    w('const CategoryRun kCategoryRuns[] = {')
    for i in range(0, len(runs), 8):
        w('  ' + ' '.join('{0x%04X, %d},' % r for r in runs[i:i + 8]))
    w('};')
    w('const std::size_t kCategoryRunCount = %d;' % len(runs))
    w('')
    for name, table in (('Upper', upper), ('Lower', lower)):
        pairs = sorted(table.items())
        w('const CasePair k%sPairs[] = {' % name)
        for i in range(0, len(pairs), 8):
            w('  ' + ' '.join('{0x%04X, 0x%04X},' % p for p in pairs[i:i + 8]))
        w('};')
        w('const std::size_t k%sPairCount = %d;' % (name, len(pairs)))
        w('')
    decs = {}
    for cp in range(BMP):
        d = decomposition(cp, upper, lower)
        if d is not None:
            decs[cp] = d
    check_case_pairs(decs, upper, lower)
    w('const Decomposition kDecompositions[] = {')
    for cp, (base, marks, variant) in sorted(decs.items()):
        b = (base + [0, 0, 0])[:3]
        m = (marks + [0, 0, 0])[:3]
        w('  {0x%04X, {0x%04X, 0x%04X, 0x%04X}, {0x%04X, 0x%04X, 0x%04X}, %s},' %
          (cp, b[0], b[1], b[2], m[0], m[1], m[2], variant))
    w('};')
    w('const std::size_t kDecompositionCount = %d;' % len(decs))
    w('')
    w('}  // namespace platform::unicode')
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
