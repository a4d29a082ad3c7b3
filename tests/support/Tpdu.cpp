/*
 * Encodes and decodes SMS PDUs given as hex: SMS-SUBMIT and SMS-DELIVER with an optional SMSC
 * prefix, and their addresses, timestamps, user data headers and user data in GSM 7-bit, 8-bit or
 * UCS-2. Decoders turn the hex into octets with fromHex and walk them with a Reader that checks
 * bounds and keeps the first error. decodeSubmit and decodeDeliver pass that error out through
 * their error pointer. Builders go the other way: encodeSca, encodeNumberAddress and buildUserData
 * make octet runs that are joined and turned into upper-case hex by toHex. The GSM tables and
 * septet packing serve both directions.
 */
#include "support/Tpdu.h"

#include <QTimeZone>

namespace tpdu {

namespace {

// The GSM 7-bit default alphabet, indexed by septet value. 0x1B is the
// escape to the extension table and has no character of its own.
constexpr char16_t kDefaultAlphabet[128] = {
    u'@', u'\u00A3', u'$', u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n', u'\u00D8', u'\u00F8', u'\r', u'\u00C5', u'\u00E5',
    u'\u0394', u'_', u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', u'\u001B', u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ', u'!', u'"', u'#', u'\u00A4', u'%', u'&', u'\'',
    u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
    u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'\u00A1', u'A', u'B', u'C', u'D', u'E', u'F', u'G',
    u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W',
    u'X', u'Y', u'Z', u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a', u'b', u'c', u'd', u'e', u'f', u'g',
    u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w',
    u'x', u'y', u'z', u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

// One entry of the extension table: the septet that follows ESC and the character it gives.
struct Extension {
    char code;
    char16_t ch;
};
// The extension table: characters reached through ESC (0x1B) + code.
constexpr Extension kExtension[] = {
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['}, {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'\u20AC'},
};

// Written before every extension code by gsmEncode, and looked for by gsmDecode as the sign that
// an extension code follows.
constexpr char kEsc = 0x1B;

// Value of one hex digit in either case, or -1 for any other character, which fromHex turns into a
// failure.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Bounds-checked reading of the TPDU octets.
class Reader {
public:
    // Keeps a reference, so the octets must outlive the reader; the decoders build it on a local
    // that lives for the whole decode.
    explicit Reader(const QByteArray& b) : b_(b) {}
    // octet() and take() do no bounds checks of their own, so callers ask need() first. Only the
    // first shortfall is recorded, so the message names the earliest field that ran out.
    bool need(int n, const char* what)
    {
        if (pos_ + n <= b_.size())
            return true;
        if (err_.isEmpty())
            err_ = QStringLiteral("PDU ends inside %1").arg(QLatin1String(what));
        return false;
    }
    // Read unsigned, so octets from 0x80 up come out as 128 to 255 rather than negative.
    int octet() { return static_cast<unsigned char>(b_.at(pos_++)); }
    QByteArray take(int n)
    {
        QByteArray r = b_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    int pos() const { return pos_; }
    int left() const { return b_.size() - pos_; }
    // Keeps only the first reason, like need(), so a later failure in the same decode does not
    // overwrite it.
    void fail(const QString& why)
    {
        if (err_.isEmpty())
            err_ = why;
    }
    const QString& error() const { return err_; }

private:
    const QByteArray& b_;
    int pos_ = 0;
    QString err_;
};

// Semi-octet digits of an address; std::nullopt on a filler inside the
// digits or a missing filler after an odd count.
std::optional<QString> decodeSemiOctets(const QByteArray& octets, int digits)
{
    // Nibbles 0 to 9 are digits and 0xA to 0xE map to '*', '#', 'a', 'b', 'c'; 0xF is the filler
    // and has no entry, so it is rejected before indexing.
    static const char kDigits[] = "0123456789*#abc";
    QString out;
    for (int i = 0; i < digits; ++i) {
        const int o = static_cast<unsigned char>(octets.at(i / 2));
        // Digits are stored low nibble first. For the octets 0x21 0xF3 and three digits, the
        // nibbles read 1, 2, 3, and the high nibble of the second octet must be the 0xF filler.
        const int nib = (i % 2 == 0) ? (o & 0x0F) : (o >> 4);
        if (nib == 0x0F)
            return std::nullopt;
        out += QLatin1Char(kDigits[nib]);
    }
    if (digits % 2 == 1 && (static_cast<unsigned char>(octets.at(digits / 2)) >> 4) != 0x0F)
        return std::nullopt;
    return out;
}

// Reverses decodeSemiOctets by putting two digits in each octet, the first in the low nibble. An
// odd count gets 0xF in the last high nibble. Any character outside 0-9, '*', '#' and 'a'-'c'
// gives std::nullopt, and an empty string gives an empty array.
std::optional<QByteArray> encodeSemiOctets(const QString& digits)
{
    QByteArray out;
    auto nibble = [](QChar c) -> int {
        switch (c.unicode()) {
        case '*': return 0xA;
        case '#': return 0xB;
        case 'a': return 0xC;
        case 'b': return 0xD;
        case 'c': return 0xE;
        default: return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : -1;
        }
    };
    for (int i = 0; i < digits.size(); i += 2) {
        const int lo = nibble(digits.at(i));
        // For "123" the pairs give 0x21 and then 0xF3.
        const int hi = i + 1 < digits.size() ? nibble(digits.at(i + 1)) : 0x0F;
        if (lo < 0 || hi < 0)
            return std::nullopt;
        out.append(static_cast<char>(lo | (hi << 4)));
    }
    return out;
}

// An address field (length in semi-octets, TOA, value) at the reader.
std::optional<Address> readAddress(Reader& r, const char* what)
{
    // The length octet counts semi-octets, so the value takes (digitCount + 1) / 2 octets: 11
    // digits need 6.
    if (!r.need(2, what))
        return std::nullopt;
    Address a;
    a.digitCount = r.octet();
    a.toa = r.octet();
    // Lengths over 20 are refused before any value octet is consumed.
    if (a.digitCount > 20) {
        r.fail(QStringLiteral("%1 length %2 is over 20").arg(QLatin1String(what)).arg(a.digitCount));
        return std::nullopt;
    }
    const int octets = (a.digitCount + 1) / 2;
    if (!r.need(octets, what))
        return std::nullopt;
    const QByteArray value = r.take(octets);
    // For an alphanumeric address the length still counts semi-octets of packed septets, so
    // digitCount * 4 / 7 septets are unpacked: a length of 14 gives 8 septets.
    if (a.isAlphanumeric()) {
        a.number = gsmDecode(unpackSeptets(value, a.digitCount * 4 / 7));
        return a;
    }
    const auto digits = decodeSemiOctets(value, a.digitCount);
    if (!digits) {
        r.fail(QStringLiteral("%1 has a misplaced filler").arg(QLatin1String(what)));
        return std::nullopt;
    }
    // When ton() is 1 the number gets a leading '+'; no other type of number changes the digits.
    a.number = (a.ton() == 1 ? QStringLiteral("+") : QString()) + *digits;
    return a;
}

// The SMSC prefix: its length counts octets (TOA included).
std::optional<std::optional<Address>> readSca(Reader& r)
{
    // Gives an outer std::nullopt when decoding fails, and an inner empty optional when the length
    // octet is 0, meaning no SMSC address follows.
    if (!r.need(1, "SMSC length"))
        return std::nullopt;
    const int len = r.octet();
    if (len == 0)
        return std::optional<Address>();
    // The length includes the TOA octet, so 11 leaves at most ten value octets, or 20 digits.
    if (len > 11) {
        r.fail(QStringLiteral("SMSC length %1 is over 11").arg(len));
        return std::nullopt;
    }
    if (!r.need(len, "SMSC address"))
        return std::nullopt;
    Address a;
    a.toa = r.octet();
    const QByteArray value = r.take(len - 1);
    // The field carries no digit count, so it is inferred as two per octet, one fewer when the
    // last high nibble is the 0xF filler. Three value octets ending in 0xF_ give 5 digits.
    int digits = value.size() * 2;
    if (!value.isEmpty() && (static_cast<unsigned char>(value.back()) >> 4) == 0x0F)
        --digits;
    a.digitCount = digits;
    const auto d = decodeSemiOctets(value, digits);
    if (!d) {
        r.fail(QStringLiteral("SMSC address has a misplaced filler"));
        return std::nullopt;
    }
    a.number = (a.ton() == 1 ? QStringLiteral("+") : QString()) + *d;
    return std::optional<Address>(a);
}

// Walks the header as IEI, length, data triples and appends every element to h.elements. The
// concatenation and port elements also fill the matching fields of h, and a later element of the
// same kind overwrites them. Unknown IEIs are kept without checks. A cut-short element or a wrong
// length for a known IEI fails with the reason in why.
bool parseUdh(const QByteArray& header, UserDataHeader& h, QString& why)
{
    // header excludes the UDHL octet.
    int i = 0;
    while (i < header.size()) {
        if (i + 2 > header.size()) {
            why = QStringLiteral("user data header element cut short");
            return false;
        }
        UdhElement e;
        e.iei = static_cast<unsigned char>(header.at(i));
        const int len = static_cast<unsigned char>(header.at(i + 1));
        // Checked before mid(), so a length that reaches past the header is reported instead of
        // being quietly shortened.
        if (i + 2 + len > header.size()) {
            why = QStringLiteral("user data header element %1 runs past the header").arg(e.iei);
            return false;
        }
        e.data = header.mid(i + 2, len);
        i += 2 + len;
        // u() reads a data octet unsigned. It is only called after expect() has confirmed the
        // length, so its indices stay inside e.data.
        auto u = [&e](int k) { return static_cast<int>(static_cast<unsigned char>(e.data.at(k))); };
        auto expect = [&](int n) {
            if (len == n)
                return true;
            why = QStringLiteral("user data header element %1 has length %2, not %3").arg(e.iei).arg(len).arg(n);
            return false;
        };
        switch (e.iei) {
        case 0x00:
            if (!expect(3))
                return false;
            h.concatRef = u(0), h.concatTotal = u(1), h.concatSeq = u(2), h.concatWide = false;
            break;
        case 0x08:
            if (!expect(4))
                return false;
            // The 16-bit reference is big-endian: data 0x12 0x34 gives concatRef 0x1234.
            h.concatRef = (u(0) << 8) | u(1), h.concatTotal = u(2), h.concatSeq = u(3), h.concatWide = true;
            break;
        case 0x04:
            if (!expect(2))
                return false;
            h.destinationPort = u(0), h.originatorPort = u(1);
            break;
        case 0x05:
            if (!expect(4))
                return false;
            h.destinationPort = (u(0) << 8) | u(1), h.originatorPort = (u(2) << 8) | u(3);
            break;
        default:
            break;
        }
        h.elements.append(e);
    }
    return true;
}

// TP-UDL and TP-UD at the reader; the rest of the TPDU is the user data.
bool readUserData(Reader& r, int dcs, bool udhi, UserData& ud)
{
    // Everything after TP-UDL is taken as user data, and its size must equal what TP-UDL implies,
    // so trailing or missing octets fail the decode.
    if (!r.need(1, "TP-UDL"))
        return false;
    ud.udl = r.octet();
    ud.raw = r.take(r.left());
    const Alphabet alphabet = alphabetOf(dcs);
    const bool septets = alphabet == Alphabet::Gsm7 && !isCompressed(dcs);
    // Uncompressed 7-bit counts septets: 160 septets need (160*7+7)/8 = 140 octets and 5 need 5.
    // Every other alphabet counts octets directly.
    const int expected = septets ? (ud.udl * 7 + 7) / 8 : ud.udl;
    if (ud.raw.size() != expected) {
        r.fail(QStringLiteral("user data holds %1 octets where TP-UDL %2 needs %3")
                   .arg(ud.raw.size()).arg(ud.udl).arg(expected));
        return false;
    }
    int headerOctets = 0;
    if (udhi) {
        if (ud.raw.isEmpty()) {
            r.fail(QStringLiteral("TP-UDHI set without user data"));
            return false;
        }
        // UDHL counts the header octets after itself, so the header with its UDHL is UDHL + 1
        // octets.
        headerOctets = static_cast<unsigned char>(ud.raw.at(0)) + 1;
        if (headerOctets > ud.raw.size()) {
            r.fail(QStringLiteral("user data header runs past the user data"));
            return false;
        }
        ud.hasHeader = true;
        ud.headerRaw = ud.raw.left(headerOctets);
        QString why;
        if (!parseUdh(ud.raw.mid(1, headerOctets - 1), ud.header, why)) {
            r.fail(why);
            return false;
        }
    }
    if (septets) {
        // In 7-bit text the header is measured in septets, rounded up, and fill bits pad it to a
        // septet boundary. A 6-octet header (48 bits) takes 7 septets (49 bits), so 1 fill bit
        // precedes the first character, and TP-UDL counts those 7 septets too.
        const int headerSeptets = (headerOctets * 8 + 6) / 7;
        const int fill = headerSeptets * 7 - headerOctets * 8;
        const int count = ud.udl - headerSeptets;
        // A TP-UDL that does not even cover the header septets is refused rather than unpacking a
        // negative count.
        if (count < 0) {
            r.fail(QStringLiteral("TP-UDL is shorter than the user data header"));
            return false;
        }
        ud.payload = unpackSeptets(ud.raw.mid(headerOctets), count, fill);
        ud.text = gsmDecode(ud.payload);
        return true;
    }
    ud.payload = ud.raw.mid(headerOctets);
    // Only uncompressed UCS-2 becomes text, as big-endian 16-bit units; 8-bit, compressed and
    // reserved alphabets leave text as it was and set only payload.
    if (alphabet == Alphabet::Ucs2 && !isCompressed(dcs)) {
        if (ud.payload.size() % 2 != 0) {
            r.fail(QStringLiteral("UCS-2 user data has an odd octet count"));
            return false;
        }
        for (int i = 0; i + 1 < ud.payload.size(); i += 2)
            ud.text += QChar(static_cast<char16_t>((static_cast<unsigned char>(ud.payload.at(i)) << 8)
                                                    | static_cast<unsigned char>(ud.payload.at(i + 1))));
    }
    return true;
}

// Decodes one swapped BCD octet with the low nibble as tens: 0x42 gives 24. Either nibble over 9
// gives -1.
int bcd(int octet)
{
    const int lo = octet & 0x0F, hi = octet >> 4;
    return (lo > 9 || hi > 9) ? -1 : lo * 10 + hi;
}

// Reads six swapped-BCD fields and then a zone octet in quarter hours. Any bad field gives a null
// QDateTime, which decodeDeliver keeps without failing. At least seven octets must be supplied.
QDateTime decodeScts(const QByteArray& o)
{
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = bcd(static_cast<unsigned char>(o.at(i)))) < 0)
            return {};
    const int tz = static_cast<unsigned char>(o.at(6));
    // In the zone octet the tens digit sits in the low three bits, the units in the high nibble,
    // and bit 3 is the sign. So 0x40 is +4 quarters (one hour ahead of UTC), and 0x4A is -24
    // quarters (six hours behind).
    const int tens = tz & 0x07, units = tz >> 4;
    if (units > 9)
        return {};
    const int quarters = (tens * 10 + units) * ((tz & 0x08) ? -1 : 1);
    // Two-digit years from 90 up fall in the 1900s and the rest in the 2000s.
    const int year = v[0] >= 90 ? 1900 + v[0] : 2000 + v[0];
    const QDate date(year, v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, quarters * 15 * 60);
}

// Reverses decodeScts: each field becomes swapped BCD, the year modulo 100, and the offset becomes
// quarter hours with bit 3 for a negative sign. An offset of +3600 seconds gives 4 quarters and
// the octet 0x40.
QByteArray encodeScts(const QDateTime& when)
{
    const int offset = when.offsetFromUtc() / (15 * 60);
    const QDate d = when.date();
    const QTime t = when.time();
    const int vals[6] = {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()};
    QByteArray out;
    for (int v : vals)
        out.append(static_cast<char>((v / 10) | ((v % 10) << 4)));
    const int q = offset < 0 ? -offset : offset;
    out.append(static_cast<char>((q / 10) | ((q % 10) << 4) | (offset < 0 ? 0x08 : 0)));
    return out;
}

// User data octets and TP-UDL for the content of a spec.
struct BuiltUd {
    QByteArray octets;
    int udl = 0;
};
// The header comes from rawUdh when given, else from encoding udh, else nothing. The body comes
// from data when given, else from text. Gives std::nullopt if 7-bit text has a character outside
// the GSM tables, or if udl would exceed 255.
std::optional<BuiltUd> buildUserData(int dcs, const QList<UdhElement>& udh, const QString& text,
                                     const QByteArray& data, const QByteArray& rawUdh = QByteArray())
{
    const QByteArray header = !rawUdh.isEmpty() ? rawUdh : udh.isEmpty() ? QByteArray() : encodeUdh(udh);
    BuiltUd out;
    const Alphabet alphabet = alphabetOf(dcs);
    if (alphabet == Alphabet::Gsm7 && !isCompressed(dcs)) {
        QByteArray septets;
        if (!data.isEmpty()) {
            septets = data;
        } else {
            const auto enc = gsmEncode(text);
            if (!enc)
                return std::nullopt;
            septets = *enc;
        }
        // Uses the same header rounding and fill as readUserData, so a built PDU decodes back to
        // its text. In 7-bit, udl counts header septets plus text septets.
        const int headerSeptets = (header.size() * 8 + 6) / 7;
        const int fill = headerSeptets * 7 - header.size() * 8;
        out.octets = header + packSeptets(septets, fill);
        out.udl = headerSeptets + septets.size();
    } else {
        QByteArray payload = data;
        // Only UCS-2 text is converted, to big-endian pairs. For 8-bit and other alphabets with no
        // data the payload stays empty, and udl counts just the header.
        if (payload.isEmpty() && alphabet == Alphabet::Ucs2) {
            for (QChar c : text) {
                payload.append(static_cast<char>(c.unicode() >> 8));
                payload.append(static_cast<char>(c.unicode() & 0xFF));
            }
        }
        out.octets = header + payload;
        out.udl = out.octets.size();
    }
    if (out.udl > 255)
        return std::nullopt;
    return out;
}

// Builds a phone-number address as digit count, TOA, then semi-octets. A leading '+' is dropped
// from the digits and selects kToaInternational unless toaOverride is 0 or more. Fails on over 20
// digits or any character encodeSemiOctets refuses.
std::optional<QByteArray> encodeNumberAddress(const QString& number, int toaOverride)
{
    const bool international = number.startsWith(QLatin1Char('+'));
    const QString digits = international ? number.mid(1) : number;
    const auto semi = encodeSemiOctets(digits);
    if (!semi || digits.size() > 20)
        return std::nullopt;
    QByteArray out;
    out.append(static_cast<char>(digits.size()));
    out.append(static_cast<char>(toaOverride >= 0 ? toaOverride : (international ? kToaInternational : kToaUnknown)));
    return out + *semi;
}

// An empty SMSC becomes the single octet 0, meaning no address. Otherwise the length octet counts
// the TOA plus the value octets, and over ten value octets are refused, the same limit readSca
// enforces.
std::optional<QByteArray> encodeSca(const QString& smsc)
{
    if (smsc.isEmpty())
        return QByteArray(1, '\0');
    const bool international = smsc.startsWith(QLatin1Char('+'));
    const auto semi = encodeSemiOctets(international ? smsc.mid(1) : smsc);
    if (!semi || semi->size() > 10)
        return std::nullopt;
    QByteArray out;
    out.append(static_cast<char>(semi->size() + 1));
    out.append(static_cast<char>(international ? kToaInternational : kToaUnknown));
    return out + *semi;
}

} // namespace

// ---- GSM alphabet ------------------------------------------------------------

std::optional<QByteArray> gsmEncode(const QString& text)
{
    // Each character is looked up in the default table first, then in the extension table, where
    // it is written as ESC + code. One character found in neither makes the whole result
    // std::nullopt. The output holds one unpacked septet per byte.
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bool found = false;
        // U+001B is skipped in the default table, so its ESC slot is never produced as a
        // character; it is not in the extension table either, so it is refused.
        if (u != 0x1B) {
            for (int i = 0; i < 128; ++i) {
                if (kDefaultAlphabet[i] == u) {
                    out.append(static_cast<char>(i));
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            for (const Extension& e : kExtension) {
                if (e.ch == u) {
                    out.append(kEsc);
                    out.append(e.code);
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return std::nullopt;
    }
    return out;
}

QString gsmDecode(const QByteArray& septets)
{
    // Each byte is masked to 7 bits. After ESC, a listed code gives its extension character, ESC
    // ESC gives a space, and any other code falls back to the default character for it. A lone ESC
    // at the end is dropped.
    QString out;
    for (int i = 0; i < septets.size(); ++i) {
        const int s = static_cast<unsigned char>(septets.at(i)) & 0x7F;
        if (s != kEsc) {
            out += QChar(kDefaultAlphabet[s]);
            continue;
        }
        if (i + 1 >= septets.size())
            break;
        const int next = static_cast<unsigned char>(septets.at(++i)) & 0x7F;
        char16_t ch = 0;
        for (const Extension& e : kExtension)
            if (e.code == next)
                ch = e.ch;
        if (ch == 0)
            ch = next == kEsc ? u' ' : kDefaultAlphabet[next];
        out += QChar(ch);
    }
    return out;
}

// Extension characters count as two septets here, since gsmEncode writes ESC before each.
int gsmSeptetCount(const QString& text)
{
    const auto s = gsmEncode(text);
    return s ? static_cast<int>(s->size()) : -1;
}

// Writes each septet's seven bits, least significant first, into a bit stream that starts after
// fillBits zero bits; the octet count is the total bits rounded up. "AB" (0x41, 0x42) with no fill
// is 14 bits in two octets, 0x41 and 0x21.
QByteArray packSeptets(const QByteArray& septets, int fillBits)
{
    const int bits = fillBits + 7 * static_cast<int>(septets.size());
    QByteArray out((bits + 7) / 8, '\0');
    int pos = fillBits;
    for (char c : septets) {
        const unsigned v = static_cast<unsigned char>(c) & 0x7F;
        for (int b = 0; b < 7; ++b, ++pos)
            if (v & (1u << b))
                out[pos / 8] = static_cast<char>(static_cast<unsigned char>(out[pos / 8]) | (1u << (pos % 8)));
    }
    return out;
}

// Reads up to count septets after fillBits and stops once fewer than seven bits remain, so short
// input yields fewer septets instead of an error.
QByteArray unpackSeptets(const QByteArray& octets, int count, int fillBits)
{
    QByteArray out;
    int pos = fillBits;
    const int total = static_cast<int>(octets.size()) * 8;
    for (int i = 0; i < count && pos + 7 <= total; ++i) {
        unsigned v = 0;
        for (int b = 0; b < 7; ++b, ++pos)
            if (static_cast<unsigned char>(octets.at(pos / 8)) & (1u << (pos % 8)))
                v |= 1u << b;
        out.append(static_cast<char>(v));
    }
    return out;
}

// ---- Hex ---------------------------------------------------------------------

QString toHex(const QByteArray& bytes)
{
    // Upper case, so built PDUs compare equal to upper-case hex literals.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// An odd length or any non-hex character gives std::nullopt; an empty string gives an empty array.
std::optional<QByteArray> fromHex(const QString& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (int i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex.at(i)), lo = hexValue(hex.at(i + 1));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.append(static_cast<char>((hi << 4) | lo));
    }
    return out;
}

// ---- DCS -----------------------------------------------------------------------

Alphabet alphabetOf(int dcs)
{
    // The group is the high nibble. In groups 0 to 7, bits 3 and 2 choose: 0x00 is 7-bit, 0x04
    // 8-bit, 0x08 UCS-2 and 0x0C reserved. Groups C and D are 7-bit, E is UCS-2, and F takes 8-bit
    // from bit 2. Groups 8 to B are reserved.
    const int group = (dcs >> 4) & 0x0F;
    if (group <= 0x7) {   // general data coding (00xx) and automatic deletion (01xx)
        switch ((dcs >> 2) & 0x03) {
        case 0: return Alphabet::Gsm7;
        case 1: return Alphabet::Data8;
        case 2: return Alphabet::Ucs2;
        default: return Alphabet::Reserved;
        }
    }
    if (group == 0xC || group == 0xD)
        return Alphabet::Gsm7;
    if (group == 0xE)
        return Alphabet::Ucs2;
    if (group == 0xF)
        return (dcs & 0x04) ? Alphabet::Data8 : Alphabet::Gsm7;
    return Alphabet::Reserved;
}

bool isCompressed(int dcs)
{
    // Bit 5 means compressed only when the top two bits are 00 or 01: 0x28 counts as compressed,
    // 0xE0 does not.
    return ((dcs >> 6) & 0x03) <= 1 && (dcs & 0x20);
}

int messageClass(int dcs)
{
    const int group = (dcs >> 4) & 0x0F;
    // In groups 0 to 7 a class exists only when bit 4 is set, and the low two bits give it: 0x10
    // is class 0, 0x11 class 1. Group F always has one, and every other group gives -1.
    if (group <= 0x7)
        return (dcs & 0x10) ? (dcs & 0x03) : -1;
    if (group == 0xF)
        return dcs & 0x03;
    return -1;
}

// ---- UDH -----------------------------------------------------------------------

UdhElement portElement16(int destination, int originator)
{
    // Both ports are written big-endian, destination first, as parseUdh reads them back.
    QByteArray d;
    d.append(static_cast<char>(destination >> 8)).append(static_cast<char>(destination & 0xFF));
    d.append(static_cast<char>(originator >> 8)).append(static_cast<char>(originator & 0xFF));
    return {0x05, d};
}

UdhElement portElement8(int destination, int originator)
{
    // Each port keeps only its low byte through the char cast.
    QByteArray d;
    d.append(static_cast<char>(destination)).append(static_cast<char>(originator));
    return {0x04, d};
}

UdhElement concatElement8(int ref, int total, int seq)
{
    QByteArray d;
    d.append(static_cast<char>(ref)).append(static_cast<char>(total)).append(static_cast<char>(seq));
    return {0x00, d};
}

UdhElement concatElement16(int ref, int total, int seq)
{
    QByteArray d;
    d.append(static_cast<char>(ref >> 8)).append(static_cast<char>(ref & 0xFF));
    d.append(static_cast<char>(total)).append(static_cast<char>(seq));
    return {0x08, d};
}

// The output starts with UDHL, the length of everything after it, so an empty list gives the
// single octet 0.
QByteArray encodeUdh(const QList<UdhElement>& elements)
{
    QByteArray body;
    for (const UdhElement& e : elements) {
        body.append(static_cast<char>(e.iei));
        body.append(static_cast<char>(e.data.size()));
        body.append(e.data);
    }
    return QByteArray(1, static_cast<char>(body.size())) + body;
}

// Takes the header with its UDHL and requires UDHL + 1 to equal the size exactly before parsing.
// Any failure puts the reason in *error when error is not null.
std::optional<UserDataHeader> decodeUdh(const QByteArray& headerWithUdhl, QString* error)
{
    QString why;
    if (headerWithUdhl.isEmpty())
        why = QStringLiteral("no UDHL");
    else if (static_cast<unsigned char>(headerWithUdhl.at(0)) + 1 != headerWithUdhl.size())
        why = QStringLiteral("UDHL %1 for %2 octets").arg(static_cast<unsigned char>(headerWithUdhl.at(0)))
                  .arg(headerWithUdhl.size());
    UserDataHeader h;
    if (why.isEmpty() && parseUdh(headerWithUdhl.mid(1), h, why))
        return h;
    if (error)
        *error = why;
    return std::nullopt;
}

// ---- Decoders --------------------------------------------------------------------

std::optional<Submit> decodeSubmit(const QString& hex, bool withSca, QString* error)
{
    // Every failure path returns through fail(), so error is set whenever the result is empty.
    auto fail = [error](const QString& why) -> std::optional<Submit> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto bytes = fromHex(hex);
    if (!bytes)
        return fail(QStringLiteral("not an even run of hex digits"));
    Reader r(*bytes);
    Submit s;
    // withSca says whether the hex begins with the SMSC length and address. When it is false,
    // decoding starts at the first TPDU octet.
    if (withSca) {
        const auto sca = readSca(r);
        if (!sca)
            return fail(r.error());
        s.sca = *sca;
    }
    // tpduLength is measured from here, so it leaves out the SMSC prefix: 30 octets with an
    // 8-octet prefix give 22.
    const int tpduStart = r.pos();
    if (!r.need(2, "first octet and TP-MR"))
        return fail(r.error());
    s.firstOctet = r.octet();
    // Low bits 01 mark SMS-SUBMIT; any other value is refused, with the octet shown in two hex
    // digits.
    if ((s.firstOctet & 0x03) != 0x01)
        return fail(QStringLiteral("first octet %1 is not an SMS-SUBMIT").arg(s.firstOctet, 2, 16, QLatin1Char('0')));
    s.rejectDuplicates = s.firstOctet & 0x04;
    s.vpf = (s.firstOctet >> 3) & 0x03;
    s.statusReportRequest = s.firstOctet & 0x20;
    s.udhi = s.firstOctet & 0x40;
    s.replyPath = s.firstOctet & 0x80;
    s.mr = r.octet();
    const auto da = readAddress(r, "destination address");
    if (!da)
        return fail(r.error());
    s.da = *da;
    if (!r.need(2, "TP-PID and TP-DCS"))
        return fail(r.error());
    s.pid = r.octet();
    s.dcs = r.octet();
    // VPF 0 means no validity period, 2 a one-octet relative period, and 1 or 3 seven octets; only
    // the relative form is also read into vpRelative.
    const int vpLen = s.vpf == 0 ? 0 : s.vpf == 2 ? 1 : 7;
    if (!r.need(vpLen, "TP-VP"))
        return fail(r.error());
    s.vpRaw = r.take(vpLen);
    if (s.vpf == 2)
        s.vpRelative = static_cast<unsigned char>(s.vpRaw.at(0));
    if (!readUserData(r, s.dcs, s.udhi, s.ud))
        return fail(r.error());
    s.tpduLength = bytes->size() - tpduStart;
    return s;
}

std::optional<Deliver> decodeDeliver(const QString& hex, bool withSca, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Deliver> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto bytes = fromHex(hex);
    if (!bytes)
        return fail(QStringLiteral("not an even run of hex digits"));
    Reader r(*bytes);
    Deliver d;
    if (withSca) {
        const auto sca = readSca(r);
        if (!sca)
            return fail(r.error());
        d.sca = *sca;
    }
    const int tpduStart = r.pos();
    if (!r.need(1, "first octet"))
        return fail(r.error());
    d.firstOctet = r.octet();
    if ((d.firstOctet & 0x03) != 0x00)
        return fail(QStringLiteral("first octet %1 is not an SMS-DELIVER").arg(d.firstOctet, 2, 16, QLatin1Char('0')));
    // Bit 2 set means no more messages wait, so moreMessagesToSend is its inverse; buildDeliver
    // sets the bit the same way.
    d.moreMessagesToSend = !(d.firstOctet & 0x04);
    d.statusReportIndication = d.firstOctet & 0x20;
    d.udhi = d.firstOctet & 0x40;
    d.replyPath = d.firstOctet & 0x80;
    const auto oa = readAddress(r, "originating address");
    if (!oa)
        return fail(r.error());
    d.oa = *oa;
    // PID, DCS and the seven timestamp octets are checked together. An unreadable timestamp keeps
    // sctsRaw and a null scts instead of failing.
    if (!r.need(9, "TP-PID, TP-DCS and TP-SCTS"))
        return fail(r.error());
    d.pid = r.octet();
    d.dcs = r.octet();
    d.sctsRaw = r.take(7);
    d.scts = decodeScts(d.sctsRaw);
    if (!readUserData(r, d.dcs, d.udhi, d.ud))
        return fail(r.error());
    d.tpduLength = bytes->size() - tpduStart;
    return d;
}

// ---- Builders --------------------------------------------------------------------

std::optional<QString> buildDeliver(const DeliverSpec& spec)
{
    // Writes the SMSC prefix, first octet, originating address, PID, DCS, timestamp, UDL and user
    // data, in that order. Any part that cannot be encoded makes the whole result std::nullopt.
    // UDHI is set when either udh or rawUdh is given.
    const auto sca = encodeSca(spec.smsc);
    if (!sca)
        return std::nullopt;
    QByteArray tpdu;
    int fo = 0x00;
    if (!spec.moreMessagesToSend)
        fo |= 0x04;
    if (spec.statusReportIndication)
        fo |= 0x20;
    if (!spec.udh.isEmpty() || !spec.rawUdh.isEmpty())
        fo |= 0x40;
    if (spec.replyPath)
        fo |= 0x80;
    tpdu.append(static_cast<char>(fo));
    // At most 11 septets are allowed. The length octet counts semi-octets of the packed septets: 5
    // septets are 35 bits, and (35 + 3) / 4 gives 9.
    if (spec.alphanumericSender) {
        const auto septets = gsmEncode(spec.sender);
        if (!septets || septets->size() > 11)
            return std::nullopt;
        tpdu.append(static_cast<char>((septets->size() * 7 + 3) / 4));
        tpdu.append(static_cast<char>(spec.toa >= 0 ? spec.toa : kToaAlphanumeric));
        tpdu.append(packSeptets(*septets));
    } else {
        const auto oa = encodeNumberAddress(spec.sender, spec.toa);
        if (!oa)
            return std::nullopt;
        tpdu.append(*oa);
    }
    tpdu.append(static_cast<char>(spec.pid));
    tpdu.append(static_cast<char>(spec.dcs));
    // Without a valid scts in the spec, a fixed timestamp one hour ahead of UTC is used, so the
    // PDU never depends on the current time.
    const QDateTime when = spec.scts.isValid()
        ? spec.scts
        : QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56), Qt::OffsetFromUTC, 3600);
    tpdu.append(encodeScts(when));
    const auto ud = buildUserData(spec.dcs, spec.udh, spec.text, spec.data, spec.rawUdh);
    if (!ud)
        return std::nullopt;
    tpdu.append(static_cast<char>(ud->udl));
    tpdu.append(ud->octets);
    return toHex(*sca + tpdu);
}

// All parts are encoded before the first octet is written, so one failure stops the build. The
// relative validity bit is set, and its octet written, only when vpRelative is 0 or more. UDHI
// follows udh alone.
std::optional<QString> buildSubmit(const SubmitSpec& spec)
{
    const auto sca = encodeSca(spec.smsc);
    const auto da = encodeNumberAddress(spec.destination, -1);
    const auto ud = buildUserData(spec.dcs, spec.udh, spec.text, spec.data);
    if (!sca || !da || !ud)
        return std::nullopt;
    int fo = 0x01;
    if (spec.vpRelative >= 0)
        fo |= 0x10;
    if (spec.statusReportRequest)
        fo |= 0x20;
    if (!spec.udh.isEmpty())
        fo |= 0x40;
    QByteArray tpdu;
    tpdu.append(static_cast<char>(fo));
    tpdu.append(static_cast<char>(spec.mr));
    tpdu.append(*da);
    tpdu.append(static_cast<char>(spec.pid));
    tpdu.append(static_cast<char>(spec.dcs));
    if (spec.vpRelative >= 0)
        tpdu.append(static_cast<char>(spec.vpRelative));
    tpdu.append(static_cast<char>(ud->udl));
    tpdu.append(ud->octets);
    return toHex(*sca + tpdu);
}

// Counts the octets after the SMSC prefix: the total minus the length octet minus its value. 30
// octets starting with 07 give 22. Empty or bad hex gives -1, and a length octet reaching past the
// end gives 0.
int tpduLengthOf(const QString& pduHexWithSca)
{
    const auto bytes = fromHex(pduHexWithSca);
    if (!bytes || bytes->isEmpty())
        return -1;
    const int sca = static_cast<unsigned char>(bytes->at(0));
    return qMax(0, static_cast<int>(bytes->size()) - 1 - sca);
}

// Uses a default DeliverSpec with only sender, text and SMSC set. Gives an empty QString when
// buildDeliver fails.
QString deliverText(const QString& sender, const QString& text, const QString& smsc)
{
    DeliverSpec s;
    s.sender = sender;
    s.text = text;
    s.smsc = smsc;
    return buildDeliver(s).value_or(QString());
}

// DCS 0x08 is read by alphabetOf as UCS-2, so the text is not held to the GSM tables, though a UDL
// over 255 still fails the build.
QString deliverUcs2(const QString& sender, const QString& text, const QString& smsc)
{
    DeliverSpec s;
    s.sender = sender;
    s.text = text;
    s.smsc = smsc;
    s.dcs = 0x08;
    return buildDeliver(s).value_or(QString());
}

// Hex of a fixed prefix with port spliced in as hex text, then total and seq as two hex digits
// each. Then come payloadOctets octets counting up from fill, each masked to one byte: fill 0xFE
// with three octets ends in FEFF00.
QString smartPart(const QString& port, int total, int seq, int payloadOctets, int fill)
{
    auto hex2 = [](int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QChar('0')).toUpper(); };
    QString part = QStringLiteral("0B0504") + port + QStringLiteral("0000000301") + hex2(total) + hex2(seq);
    for (int i = 0; i < payloadOctets; ++i)
        part += hex2(fill + i);
    return part;
}

} // namespace tpdu
