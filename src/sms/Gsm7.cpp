/*
 * Converts between Unicode text and septet strings (QStrings whose every QChar holds one 7-bit
 * value), and between septet strings and packed hex through the pdu helpers. Writing runs
 * fromText, which looks each character up in a table built once from kDefault and kExtension, then
 * trims space septets, pads a final '@' and packs. Reading counts the septets a hex string holds,
 * unpacks that many, drops the pad and maps them back through toText. Characters the tables lack
 * become '?', and the optional ok flag tells whether any were met.
 */
#include "sms/Gsm7.h"

#include "sms/Pdu.h"

#include <QHash>
#include <QList>

namespace {

// The default alphabet: the character of every septet value. Septet 27 is
// the escape to the extension table and has no character of its own.
constexpr char16_t kDefault[128] = {
    u'@',    u'\u00A3', u'$',     u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC', // 00
    u'\u00F2', u'\u00C7', u'\n',  u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5', // 08
    u'\u0394', u'_',    u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8', // 10
    u'\u03A3', u'\u0398', u'\u039E', u'\x1B', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9', // 18
    u' ',    u'!',      u'"',     u'#',      u'\u00A4', u'%',      u'&',      u'\'',     // 20
    u'(',    u')',      u'*',     u'+',      u',',      u'-',      u'.',      u'/',      // 28
    u'0',    u'1',      u'2',     u'3',      u'4',      u'5',      u'6',      u'7',      // 30
    u'8',    u'9',      u':',     u';',      u'<',      u'=',      u'>',      u'?',      // 38
    u'\u00A1', u'A',    u'B',     u'C',      u'D',      u'E',      u'F',      u'G',      // 40
    u'H',    u'I',      u'J',     u'K',      u'L',      u'M',      u'N',      u'O',      // 48
    u'P',    u'Q',      u'R',     u'S',      u'T',      u'U',      u'V',      u'W',      // 50
    u'X',    u'Y',      u'Z',     u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7', // 58
    u'\u00BF', u'a',    u'b',     u'c',      u'd',      u'e',      u'f',      u'g',      // 60
    u'h',    u'i',      u'j',     u'k',      u'l',      u'm',      u'n',      u'o',      // 68
    u'p',    u'q',      u'r',     u's',      u't',      u'u',      u'v',      u'w',      // 70
    u'x',    u'y',      u'z',     u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0', // 78
};

// The extension table: septet after the escape, and its character.
struct Extension {
    ushort septet;
    char16_t ch;
};
// Searched linearly by extensionChar and folded into the lookup by encodings(); a septet absent
// here decodes through kDefault instead.
constexpr Extension kExtension[] = {
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['},  {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'\u20AC'},
};

// Character -> septets (one value, or the escape and one value).
struct Encoding {
    ushort first;
    short second; // -1 when the character takes a single septet
};

const QHash<char16_t, Encoding>& encodings()
{
    // Built on the first call only; function-local static initialisation makes later calls reuse
    // the same table.
    static const QHash<char16_t, Encoding> table = [] {
        QHash<char16_t, Encoding> t;
        // The escape value is skipped so that no character maps to a bare escape.
        for (ushort v = 0; v < 128; ++v)
            if (v != gsm7::kEscape)
                t.insert(kDefault[v], Encoding{v, -1});
        // Inserted after the default alphabet, so if a character stood in both, its escape pair
        // would win.
        for (const Extension& e : kExtension)
            t.insert(e.ch, Encoding{gsm7::kEscape, short(e.septet)});
        return t;
    }();
    return table;
}

// Returns a null QChar when the septet has no extension character; toText tests isNull() to fall
// back to kDefault.
QChar extensionChar(ushort septet)
{
    for (const Extension& e : kExtension)
        if (e.septet == septet)
            return QChar(e.ch);
    return QChar();
}

// Strips only U+0020 from both ends. In a septet string that is the space's own septet value, so
// fromText's output can be trimmed directly.
QString trimBlanks(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

namespace gsm7 {

// Escaped characters add two septets, so the result can be longer than the text. With ok null, the
// flag is simply not reported.
QString fromText(const QString& text, bool* ok)
{
    const auto& table = encodings();
    QString out;
    out.reserve(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const auto it = table.constFind(c.unicode());
        if (it == table.constEnd()) {
            all = false;
            out += QLatin1Char('?');
            // A surrogate pair is one character, not two.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            continue;
        }
        out += QChar(it->first);
        if (it->second >= 0)
            out += QChar(ushort(it->second));
    }
    if (ok)
        *ok = all;
    return out;
}

// Each septet of 128 or more becomes '?', so any QString can be passed in.
QString toText(const QString& septets)
{
    QString out;
    out.reserve(septets.size());
    for (qsizetype i = 0; i < septets.size(); ++i) {
        const ushort v = septets.at(i).unicode();
        if (v == kEscape) {
            // An escape at the very end, or two escapes in a row, give one space; the increment
            // past the end in the first case just ends the loop.
            if (i + 1 >= septets.size() || septets.at(i + 1).unicode() == kEscape) {
                out += QLatin1Char(' ');
                ++i; // a second escape is consumed with the first
                continue;
            }
            const ushort next = septets.at(++i).unicode();
            const QChar ext = extensionChar(next);
            if (!ext.isNull())
                out += ext;
            else
                out += next < 128 ? QChar(kDefault[next]) : QChar(u'?');
            continue;
        }
        out += v < 128 ? QChar(kDefault[v]) : QChar(u'?');
    }
    return out;
}

// Counts an escaped character as two and an unmapped one as a single '?'.
int septetCount(const QString& text, bool* ok)
{
    return int(fromText(text, ok).size());
}

// Returns each distinct unmapped character once, in first-seen order, with a surrogate pair kept
// whole: "€x😀😀" gives just the emoji once, since '€' and 'x' are in the tables.
QString unsupportedCharacters(const QString& text)
{
    const auto& table = encodings();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (table.contains(c.unicode()))
            continue;
        QString ch(c);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ch += text.at(++i);
        if (!out.contains(ch))
            out += ch;
    }
    return out;
}

// Eight septets fill seven octets exactly; a last '@' (septet 0) there
// would read as the zero fill of a text one septet shorter.
static QString padFinalAt(QString septets)
{
    // Eight septets ending in septet 0 get a ninth, '\r'; a seven- or nine-septet text is returned
    // unchanged.
    if (!septets.isEmpty() && septets.size() % 8 == 0 && septets.back().unicode() == 0)
        septets += QLatin1Char('\r');
    return septets;
}

QString storedSeptets(const QString& text, bool* ok)
{
    // Trimming happens after conversion, so padding looks at the septets that will really be
    // stored.
    return padFinalAt(trimBlanks(fromText(text, ok)));
}

QString packReceived(const QString& septets)
{
    return pdu::packSeptets(padFinalAt(septets));
}

// Returns an empty string, not a partial packing, when any character has no septet.
QString packText(const QString& text, bool* ok)
{
    bool all = true;
    const QString septets = storedSeptets(text, &all);
    if (ok)
        *ok = all;
    return all ? pdu::Pack7Bit(septets) : QString();
}

// Returns -1 for odd length or any non-hex digit. Otherwise 3 octets give 24 / 7 = 3 septets; 7
// octets give 8, or 7 when the last octet's top seven bits are zero, since that is read as fill.
int septetCountOfPacked(const QString& hex)
{
    if (hex.size() % 2 != 0)
        return -1;
    for (const QChar c : hex)
        if (pdu::hexDigitValue(c) < 0)
            return -1;
    const int octets = int(hex.size() / 2);
    int count = octets * 8 / 7;
    if (octets > 0 && octets % 7 == 0) {
        // The last septet is the top seven bits of the last octet.
        const int last = pdu::hexDigitValue(hex.at(hex.size() - 2)) * 16 + pdu::hexDigitValue(hex.at(hex.size() - 1));
        if ((last >> 1) == 0)
            --count;
    }
    return count;
}

QString unpackSeptets(const QString& hex, int count)
{
    if (count <= 0)
        return QString();
    // The octets go to pdu::unpackSeptets from bit offset 0, limited to count septets.
    const QByteArray octets = pdu::leadingOctets(hex);
    return pdu::unpackSeptets(reinterpret_cast<const unsigned char*>(octets.constData()), size_t(octets.size()), 0,
                              size_t(count));
}

QString textFromPacked(const QString& hex)
{
    const int count = septetCountOfPacked(hex);
    if (count < 0) // not stored by this program: show what the old reading gives
        return toText(pdu::Unpack7Bit(hex));
    QString septets = unpackSeptets(hex, count);
    // The carriage return that packText put after a final '@' is not text.
    const qsizetype n = septets.size();
    // Undoes padFinalAt: 9 septets ending in 0 then '\r' lose the '\r', leaving 8 with the final
    // '@'.
    if (n % 8 == 1 && n > 1 && septets.at(n - 1) == QLatin1Char('\r') && septets.at(n - 2).unicode() == 0)
        septets.chop(1);
    return toText(septets);
}

} // namespace gsm7
