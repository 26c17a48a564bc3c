// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/numberformat.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>

#include <cmath>

namespace vellumo {

namespace {

// One piece of a format section.
struct Item
{
    // Month also stands for minutes while a section is being read; the end of parseSection turns
    // it into Minute where its neighbours call for that.
    enum Kind
    {
        Literal,
        Digit,    // Ch is '0', '#' or '?'
        Point,    // the decimal point
        Comma,    // thousands or a division by 1,000
        Exponent, // "E+" or "E-": Ch is '+' or '-'
        General,  // "General" or "@": the number in its general form
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        Fraction, // tenths, hundredths... of a second: Count digits
        AmPm,     // Text holds "AM/PM" or "A/P"
        ElapsedHours,
        ElapsedMinutes,
        ElapsedSeconds,
    } kind = Literal;
    // What a Literal writes, or the spelling of an AmPm marker; empty for the other kinds.
    QString Text;
    // For an Hour it tells the clock: 'h' counts to 12, 'H' to 24.
    QChar Ch;
    // Length of the letter run ("yyyy" gives 4). Digits leave it 0, because each digit place is an
    // item of its own.
    int Count = 0;
};

struct Condition
{
    // False when the section has no readable comparison; FormatNumber asks Holds only when it is
    // true.
    bool Set = false;
    QString Op;
    double Value = 0;
    bool Holds(double v) const
    {
        if (Op == u"<")
            return v < Value;
        if (Op == u"<=")
            return v <= Value;
        if (Op == u">")
            return v > Value;
        if (Op == u">=")
            return v >= Value;
        if (Op == u"<>")
            return v != Value;
        // Any operator text not matched above, "=" included, tests for equality.
        return v == Value;
    }
};

// The sections of a code, split at the semicolons that are not quoted, escaped or bracketed.
QStringList sections(const QString &code)
{
    // Quotes, brackets and escapes are copied unchanged, as parseSection reads them again.
    // `0";"0;0` gives two sections, `0";"0` and `0`.
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            // An unclosed quote or bracket runs to the end of the code, so the semicolons after it
            // split nothing.
            const qsizetype stop = end < 0 ? code.size() - 1 : end;
            current += code.mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const qsizetype stop = end < 0 ? code.size() - 1 : end;
            current += code.mid(i, stop - i + 1);
            i = stop;
        } else if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < code.size()) {
            current += c;
            current += code[++i];
        } else if (c == u';') {
            out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last section is added even when empty: the list has at least one entry, and "0;" gives
    // "0" and "". FormatNumber shows an empty section as empty text.
    out.append(current);
    return out;
}

bool isDateLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

// The pieces of one section; `condition` gets its "[<100]" when there is one.
QList<Item> parseSection(const QString &s, Condition &condition, bool &isDate)
{
    QList<Item> items;
    // Adjacent literals merge into one item, so `0 "kg"` ends in the single literal " kg". An
    // empty text still makes an item when no literal precedes it.
    auto literal = [&](const QString &text) {
        if (!items.isEmpty() && items.constLast().kind == Item::Literal)
            items.last().Text += text;
        else
            items.append({Item::Literal, text, {}, 0});
    };
    // Whether the section is a date or time: a date letter outside quotes and brackets, or an elapsed time.
    isDate = false;
    // A pass of its own, since the kind of the section has to be known before its first character
    // is read: "0", "." and "," are number places in one kind and mostly plain text in the other.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            i = end < 0 ? s.size() : end;
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const QString inside = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1).toLower();
            // An elapsed time is one letter repeated, such as "[h]" or "[mm]". "[Red]" fails the
            // test, so its "d" makes no date.
            if (!inside.isEmpty() && (inside.count(u'h') == inside.size() || inside.count(u'm') == inside.size() ||
                                      inside.count(u's') == inside.size()))
                isDate = true;
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (s.mid(i, 7).compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) {
            i += 6;
        } else if (isDateLetter(c)) {
            isDate = true;
        }
    }
    // Looked up ahead because the marker usually follows the hour it changes: in "h:mm AM/PM" the
    // "h" is read first.
    const bool ampm = isDate && (s.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive) ||
                                 s.contains(QStringLiteral("A/P"), Qt::CaseInsensitive));
    bool pointSeen = false;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        const QChar l = c.toLower();
        // Steps i past a run of one letter in either case and returns its length, so a branch that
        // calls it must not advance i again.
        auto run = [&](QChar ch) {
            int n = 0;
            while (i < s.size() && s[i].toLower() == ch) {
                ++n;
                ++i;
            }
            return n;
        };
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1));
            i = end < 0 ? s.size() : end + 1;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(QString(s[i + 1]));
            i += 2;
        } else if (c == u'_' && i + 1 < s.size()) {
            literal(QStringLiteral(" ")); // room as wide as the next character
            i += 2;
        } else if (c == u'*' && i + 1 < s.size()) {
            i += 2; // filling the cell's width has no meaning in a text
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const QString inside = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end + 1;
            const QString lower = inside.toLower();
            if (inside.startsWith(u'$')) {
                // A currency sign with its locale: "[$₽-419]", "[$€-x-euro]"; "[$-419]" is a locale alone.
                const qsizetype dash = inside.indexOf(u'-');
                // The text between "$" and the dash: "[$₽-419]" has its dash at 2 and gives one
                // character, "₽"; "[$-419]" has it at 1 and gives an empty literal. Without a dash
                // the rest of the bracket is taken.
                literal(inside.mid(1, (dash < 0 ? inside.size() : dash) - 1));
            } else if (!lower.isEmpty() && lower.count(u'h') == lower.size()) {
                items.append({Item::ElapsedHours, {}, {}, int(lower.size())});
            } else if (!lower.isEmpty() && lower.count(u'm') == lower.size()) {
                items.append({Item::ElapsedMinutes, {}, {}, int(lower.size())});
            } else if (!lower.isEmpty() && lower.count(u's') == lower.size()) {
                items.append({Item::ElapsedSeconds, {}, {}, int(lower.size())});
            } else if (!inside.isEmpty() && (inside[0] == u'<' || inside[0] == u'>' || inside[0] == u'=')) {
                // Splits "[<=100]" into the operator "<=" and the number 100. If the rest is not a
                // number, the condition stays unset and the section counts as unconditional.
                qsizetype k = 1;
                while (k < inside.size() && (inside[k] == u'<' || inside[k] == u'>' || inside[k] == u'='))
                    ++k;
                bool ok = false;
                const double v = inside.mid(k).trimmed().toDouble(&ok);
                if (ok)
                    condition = {true, inside.left(k), v};
            } // colours and other marks show nothing
        } else if (s.mid(i, 7).compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) {
            items.append({Item::General, {}, {}, 0});
            i += 7;
        } else if (c == u'@') {
            items.append({Item::General, {}, {}, 0});
            ++i;
        } else if (isDate && s.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
            items.append({Item::AmPm, s.mid(i, 5), {}, 0});
            i += 5;
        } else if (isDate && s.mid(i, 3).compare(QStringLiteral("A/P"), Qt::CaseInsensitive) == 0) {
            items.append({Item::AmPm, s.mid(i, 3), {}, 0});
            i += 3;
        } else if (isDate && l == u'y') {
            items.append({Item::Year, {}, {}, run(u'y')});
        } else if (isDate && l == u'd') {
            items.append({Item::Day, {}, {}, run(u'd')});
        } else if (isDate && l == u'h') {
            items.append({Item::Hour, {}, ampm ? QChar(u'h') : QChar(u'H'), run(u'h')});
        } else if (isDate && l == u's') {
            items.append({Item::Second, {}, {}, run(u's')});
        } else if (isDate && l == u'm') {
            // Month for now; whether it means minutes depends on items that may not have been read
            // yet.
            items.append({Item::Month, {}, {}, run(u'm')});
        } else if (isDate && c == u'.' && i + 1 < s.size() && s[i + 1] == u'0') {
            // The point is taken in with its zeros, and formatDate writes it back: "ss.00" becomes
            // a Second of 2 and a Fraction of 2.
            ++i;
            items.append({Item::Fraction, {}, {}, run(u'0')});
        } else if (isDate) {
            // Separators such as ":" and "-" end up here, and so do digit places, which have no
            // number to show in a date.
            literal(QString(c));
            ++i;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            items.append({Item::Digit, {}, c, 0});
            ++i;
        } else if (c == u'.' && !pointSeen) {
            // Only the first point is the decimal point; a later one falls through to the
            // literals.
            pointSeen = true;
            items.append({Item::Point, {}, c, 0});
            ++i;
        } else if (c == u',') {
            items.append({Item::Comma, {}, c, 0});
            ++i;
        } else if (l == u'e' && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            // The sign is part of the mark, so an "E" without one stays a letter. The digit places
            // after it become Digit items, which formatDigits assigns to the exponent.
            items.append({Item::Exponent, {}, s[i + 1], 0});
            i += 2;
        } else {
            literal(QString(c));
            ++i;
        }
    }
    if (isDate) {
        // "m" next to hours or seconds counts minutes.
        for (qsizetype k = 0; k < items.size(); ++k) {
            // Three or more letters ask for a month name and stay a month whatever stands beside
            // them.
            if (items[k].kind != Item::Month || items[k].Count > 2)
                continue;
            // The nearest item that is not a literal decides on each side. In "dd.mm.yyyy h:mm"
            // the first "mm" lies between Day and Year and stays a month; the second follows Hour
            // and becomes minutes.
            bool afterHour = false;
            for (qsizetype j = k - 1; j >= 0; --j) {
                const Item::Kind kind = items[j].kind;
                if (kind == Item::Literal)
                    continue;
                afterHour = kind == Item::Hour || kind == Item::ElapsedHours;
                break;
            }
            bool beforeSecond = false;
            for (qsizetype j = k + 1; j < items.size(); ++j) {
                const Item::Kind kind = items[j].kind;
                if (kind == Item::Literal)
                    continue;
                beforeSecond = kind == Item::Second || kind == Item::ElapsedSeconds;
                break;
            }
            if (afterHour || beforeSecond)
                items[k].kind = Item::Minute;
        }
    }
    return items;
}

// The width is a minimum: 5 at width 2 gives "05", while 100 stays "100".
QString padded(qint64 v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// Splits the day count once into calendar and clock parts, then lets each item write its own part
// in the section's order.
QString formatDate(double value, const QList<Item> &items, bool date1904)
{
    // Values outside this range get no date at all and are shown as plain numbers.
    if (!std::isfinite(value) || value < 0 || value >= 2958466.0)
        return GeneralNumber(value);
    int fraction = 0;
    for (const Item &it : items) {
        // The longest fraction, up to three places, sets the rounding for the whole text, so that
        // all items come from the same rounded moment.
        if (it.kind == Item::Fraction)
            fraction = std::max(fraction, std::min(it.Count, 3));
    }
    // Rounded to the smallest unit the code shows: a second, or its tenths to thousandths.
    qint64 unitsPerSecond = 1;
    for (int k = 0; k < fraction; ++k)
        unitsPerSecond *= 10;
    // Rounding comes before the split so that a carry reaches every part. 23:59:59.7 shown to the
    // second becomes 86400 seconds, which is the next day at 00:00:00 rather than a second of 60.
    const qint64 units = std::llround(value * 86400.0 * double(unitsPerSecond));
    const qint64 totalSeconds = units / unitsPerSecond;
    const qint64 part = units % unitsPerSecond;
    const qint64 days = totalSeconds / 86400;
    const qint64 secondOfDay = totalSeconds % 86400;
    // The weekday is numbered as QDate does it, 1 for Monday to 7 for Sunday. Days 0 and 60 are
    // set by hand because QDate has no such dates.
    int year = 0, month = 0, day = 0, weekday = 1;
    if (date1904) {
        const QDate d = QDate(1904, 1, 1).addDays(days);
        year = d.year(), month = d.month(), day = d.day(), weekday = d.dayOfWeek();
    } else if (days == 0) {
        year = 1900, month = 1, day = 0, weekday = 6; // day 0 as the spreadsheet shows it
    } else if (days == 60) {
        year = 1900, month = 2, day = 29, weekday = 3; // the 29 February 1900 the spreadsheet counts
    } else {
        // Day 1 is 1 January 1900; from 1 March 1900 on, the counted leap day shifts the count by one.
        const QDate d = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
        year = d.year(), month = d.month(), day = d.day(), weekday = d.dayOfWeek();
    }
    const qint64 hour = secondOfDay / 3600;
    const qint64 minute = secondOfDay / 60 % 60;
    const qint64 second = secondOfDay % 60;
    // Collected before writing, because a smaller unit shows only its remainder when a larger
    // elapsed one is present, wherever that stands. 1.5 days is "36:00" as "[h]:mm" and "2160" as
    // "[m]".
    bool elapsedHours = false, elapsedMinutes = false;
    for (const Item &it : items) {
        elapsedHours = elapsedHours || it.kind == Item::ElapsedHours;
        elapsedMinutes = elapsedMinutes || it.kind == Item::ElapsedMinutes;
    }
    const QLocale locale; // the program's language for month and day names
    QString out;
    for (const Item &it : items) {
        switch (it.kind) {
        case Item::Literal:
            out += it.Text;
            break;
        case Item::Year:
            // One or two letters give the last two digits (2005 as "05"), three or more the full
            // year.
            out += it.Count <= 2 ? padded(year % 100, 2) : padded(year, 4);
            break;
        case Item::Month:
            if (it.Count <= 2)
                out += padded(month, it.Count);
            else if (it.Count == 3)
                out += locale.monthName(month, QLocale::ShortFormat);
            else if (it.Count == 4)
                out += locale.monthName(month, QLocale::LongFormat);
            else
                out += locale.monthName(month, QLocale::LongFormat).left(1);
            break;
        case Item::Day:
            if (it.Count <= 2)
                out += padded(day, it.Count);
            else
                out += locale.dayName(weekday, it.Count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Item::Hour: {
            qint64 h = hour;
            // On the 12-hour clock both midnight and noon read 12, and 13 reads 1.
            if (it.Ch == u'h')
                h = hour % 12 == 0 ? 12 : hour % 12;
            out += padded(h, std::min(it.Count, 2));
            break;
        }
        case Item::Minute:
            out += padded(minute, std::min(it.Count, 2));
            break;
        case Item::Second:
            out += padded(second, std::min(it.Count, 2));
            break;
        case Item::Fraction:
            // Padded to the common width before cutting, so that leading zeros survive: 7
            // hundredths give ".07", not ".7".
            out += u'.' + padded(part, fraction).left(it.Count);
            break;
        case Item::AmPm: {
            const bool pm = hour >= 12;
            // Five characters is the "AM/PM" spelling; the other one, "A/P", gives a single
            // letter.
            if (it.Text.size() == 5)
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else
                out += pm ? QStringLiteral("P") : QStringLiteral("A");
            break;
        }
        case Item::ElapsedHours:
            out += padded(totalSeconds / 3600, it.Count);
            break;
        case Item::ElapsedMinutes:
            out += padded(elapsedHours ? minute : totalSeconds / 60, it.Count);
            break;
        case Item::ElapsedSeconds:
            out += padded(elapsedHours || elapsedMinutes ? second : totalSeconds, it.Count);
            break;
        // Reached by "General" or "@" inside a date section, which write nothing there.
        default:
            break;
        }
    }
    return out;
}

// The digits of v (not negative) rounded half away from zero at `decimals` places, as the spreadsheet
// rounds: from the number's 15 significant digits, so that 1.005 shows as 1.01.
void roundedDigits(double v, int decimals, QString &intPart, QString &fracPart)
{
    // One digit before the point and 14 after make the 15. 1.005 is stored slightly below its
    // decimal value, but its text here is "1.00500000000000e+00", so the 5 is there to round up.
    const QString e = QString::number(v, 'e', 14);
    const qsizetype ep = e.indexOf(u'e');
    QString digits = e.left(ep);
    digits.remove(u'.');
    // 1234.5 has exponent 3 and so 4 digits before the point. 0.05 has exponent -2, which gives
    // -1: one zero is put in front and the point moves to the start, leaving "05..." as the
    // fraction.
    qsizetype pointAt = e.mid(ep + 1).toInt() + 1; // digits before the decimal point
    if (pointAt < 0) {
        digits.prepend(QString(-pointAt, u'0'));
        pointAt = 0;
    }
    const qsizetype keep = pointAt + decimals;
    // Numbers with more integer digits than the 15 kept, or codes with many decimals, are filled
    // up with zeros.
    if (digits.size() < keep)
        digits += QString(keep - digits.size(), u'0');
    // Looks only at the first dropped digit. With nothing kept, as for 0.5 at no decimals, the
    // carry below still makes "1".
    const bool up = keep < digits.size() && digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        qsizetype k = keep - 1;
        // Carries through the nines: 9.99 at one decimal keeps "99", which turns into "00" and
        // gets a leading 1. The point moves along, giving "10" and "0".
        while (k >= 0 && digits[k] == u'9')
            digits[k--] = u'0';
        if (k >= 0) {
            digits[k] = QChar(digits[k].unicode() + 1);
        } else {
            digits.prepend(u'1');
            ++pointAt;
        }
    }
    intPart = digits.left(pointAt);
    // A value below 1 leaves the integer part empty; the places of the code then decide whether a
    // zero shows: 0.5 is "0.50" as "0.00" but ".50" as "#.00".
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    fracPart = digits.mid(pointAt);
}

// Sorts the digit places, scales the value by its percent signs, commas and exponent, rounds it
// once, and then fills the places in order. With showSign false the minus is left to the section's
// literals, as in "(0)".
QString formatDigits(double value, const QList<Item> &items, bool showSign)
{
    // Where the integer digits end: at the point or the exponent.
    qsizetype end = items.size();
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (items[k].kind == Item::Point || items[k].kind == Item::Exponent) {
            end = k;
            break;
        }
    }
    // These hold positions in items, not digits. "0.00E+00" puts one in the first list and two in
    // each of the others.
    QList<qsizetype> intDigits, fracDigits, expDigits;
    bool grouping = false;
    int scale = 0;
    int percent = 0;
    bool exponent = false;
    QChar exponentSign;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const Item &it = items[k];
        if (it.kind == Item::Exponent) {
            exponent = true;
            exponentSign = it.Ch;
        } else if (it.kind == Item::Digit) {
            (exponent ? expDigits : k < end ? intDigits : fracDigits).append(k);
        } else if (it.kind == Item::Literal) {
            percent += int(it.Text.count(u'%'));
            // A fraction ("# ?/?") is shown in the general form.
            if (it.Text.contains(u'/') && !intDigits.isEmpty())
                return GeneralNumber(value);
        }
    }
    // A comma between integer digits groups thousands; one after the last digit divides by 1,000.
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (items[k].kind != Item::Comma)
            continue;
        // In "#,##0" the comma has integer places on both sides and groups. In "0,," both commas
        // follow the last place, so 12300000 shows as "12". A comma before the first place does
        // neither. Exponent places are not counted.
        bool intBefore = false, intAfter = false, anyBefore = false, anyAfter = false;
        for (qsizetype j = 0; j < items.size(); ++j) {
            if (items[j].kind != Item::Digit || expDigits.contains(j))
                continue;
            (j < k ? anyBefore : anyAfter) = true;
            if (j < end)
                (j < k ? intBefore : intAfter) = true;
        }
        if (k < end && intBefore && intAfter)
            grouping = true;
        else if (anyBefore && !anyAfter)
            ++scale;
    }
    // Works on the magnitude; the sign is added later, once it is known whether anything but zeros
    // remains.
    double v = std::fabs(value);
    for (int k = 0; k < std::min(percent, 4); ++k)
        v *= 100;
    for (int k = 0; k < std::min(scale, 4); ++k)
        v /= 1000;
    int exp10 = 0;
    // Zero has no logarithm and keeps exponent 0. Otherwise the value is shifted to fill the
    // integer places: 12345 as "0.00E+00" gets exponent 4 and becomes 1.2345, shown as "1.23E+04".
    if (exponent && v != 0) {
        const int lead = std::max<int>(int(intDigits.size()), 1);
        exp10 = int(std::floor(std::log10(v))) - (lead - 1);
        v /= std::pow(10.0, exp10);
    }
    // Places beyond the fifteenth get no digit from the number; a "0" there still writes a zero.
    const int decimals = int(std::min<qsizetype>(fracDigits.size(), 15));
    QString intPart, fracPart;
    roundedDigits(v, decimals, intPart, fracPart);
    if (exponent && intPart.size() > std::max<qsizetype>(intDigits.size(), 1)) {
        // Rounding carried into one digit more: 9.999 shown as "1.00E+01".
        v /= 10;
        ++exp10;
        roundedDigits(v, decimals, intPart, fracPart);
    }
    // Tests the rounded digits, so that -0.001 as "0.00" shows "0.00" and not "-0.00".
    const bool zero = intPart.isEmpty() && fracPart.count(u'0') == fracPart.size();
    if (grouping) {
        // Each "0" place demands a digit, and the padding has to come before grouping: 5 as
        // "0,000" is first "0005", then "0,005".
        int zeros = 0;
        for (qsizetype j : intDigits)
            zeros += items[j].Ch == u'0' ? 1 : 0;
        QString digits = intPart.rightJustified(zeros, u'0');
        QString grouped;
        for (qsizetype k = 0; k < digits.size(); ++k) {
            // A separator goes in wherever a multiple of three digits is left: in 1234567 before
            // the 2 and before the 5.
            if (k > 0 && (digits.size() - k) % 3 == 0)
                grouped += u',';
            grouped += digits[k];
        }
        intPart = grouped;
    }
    // Fraction digits after this one are zeros, which "#" drops: 1.5 as "0.##" is "1.5". It stays
    // -1 when the whole fraction is zero.
    qsizetype lastFracDigit = -1;
    for (qsizetype k = 0; k < fracPart.size(); ++k) {
        if (fracPart[k] != u'0')
            lastFracDigit = k;
    }
    QString out;
    if (showSign && value < 0 && !zero)
        out += u'-';
    const qsizetype nInt = intDigits.size();
    qsizetype fracIndex = 0, expIndex = 0;
    const QString expText = QString::number(std::abs(exp10));
    for (qsizetype k = 0; k < items.size(); ++k) {
        const Item &it = items[k];
        switch (it.kind) {
        case Item::Literal:
            out += it.Text;
            break;
        case Item::General:
            out += GeneralNumber(std::fabs(value));
            break;
        case Item::Point:
            // A code such as ".00" has no integer place to carry the number, so its integer digits
            // are written just before the point.
            if (nInt == 0)
                out += intPart;
            out += u'.';
            break;
        case Item::Exponent:
            out += u'E';
            if (exp10 < 0)
                out += u'-';
            else if (exponentSign == u'+')
                out += u'+';
            break;
        case Item::Digit: {
            if (k < end) {
                const qsizetype place = nInt - 1 - intDigits.indexOf(k); // from the right, 0-based
                if (grouping) {
                    // The grouped text is written whole at the first integer place, and the
                    // remaining places add nothing.
                    if (place == nInt - 1)
                        out += intPart;
                    break;
                }
                const qsizetype len = intPart.size();
                // 12345 as "00-00" has one digit too many: the first place writes "1" and then its
                // own "2", giving "123-45". No digit of the number is lost.
                if (place == nInt - 1 && len > nInt)
                    out += intPart.left(len - nInt); // the digits the code has no place for
                // Places to the left of the number's first digit are filled by their mark: 42 as
                // "0000" is "0042", "?" leaves a space and "#" nothing.
                if (place < len)
                    out += intPart[len - 1 - place];
                else if (it.Ch == u'0')
                    out += u'0';
                else if (it.Ch == u'?')
                    out += u' ';
            } else if (expDigits.contains(k)) {
                // Filled from the right like the integer places, with surplus digits again going
                // to the first one: exponent 12 in "0E+0" writes both digits at its single place.
                const qsizetype place = expDigits.size() - 1 - expIndex++;
                if (place == expDigits.size() - 1 && expText.size() > expDigits.size())
                    out += expText.left(expText.size() - expDigits.size());
                if (place < expText.size())
                    out += expText[expText.size() - 1 - place];
                else if (it.Ch == u'0')
                    out += u'0';
            } else {
                // Fraction digits are filled from the left, so a running index is enough.
                const qsizetype i = fracIndex++;
                if (i <= lastFracDigit)
                    out += fracPart[i];
                else if (it.Ch == u'0')
                    out += u'0';
                else if (it.Ch == u'?')
                    out += u' ';
            }
            break;
        }
        // A Comma has already done its work in the grouping or the scale and writes nothing here.
        default:
            break;
        }
    }
    return out;
}

} // namespace

QString GeneralNumber(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    // Whole numbers of up to 15 digits go through an integer, which holds them exactly and keeps
    // them out of the exponent form.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // 15 digits hide the noise of binary fractions: 0.1 + 0.2 shows as "0.3".
    return QString::number(v, 'g', 15);
}

QString BuiltInNumberFormat(int id)
{
    static const QHash<int, QString> builtIn = {
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {5, QStringLiteral("#,##0 \"₽\";-#,##0 \"₽\"")},
        {6, QStringLiteral("#,##0 \"₽\";[Red]-#,##0 \"₽\"")},
        {7, QStringLiteral("#,##0.00 \"₽\";-#,##0.00 \"₽\"")},
        {8, QStringLiteral("#,##0.00 \"₽\";[Red]-#,##0.00 \"₽\"")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/?\?")},
        {14, QStringLiteral("dd.mm.yyyy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("dd.mm.yyyy h:mm")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    // An id not in the table gives an empty string, which FormatNumber treats as "General".
    return builtIn.value(id);
}

QString FormatNumber(double value, int id, const QString &code, bool date1904)
{
    return FormatNumber(value, code.isEmpty() ? BuiltInNumberFormat(id) : code, date1904);
}

QString FormatNumber(double value, const QString &code, bool date1904)
{
    if (!std::isfinite(value))
        return GeneralNumber(value);
    if (code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return GeneralNumber(value);
    if (code.size() > 1000)
        return GeneralNumber(value); // no writer makes such codes; the cell keeps its number
    const QStringList all = sections(code);
    QList<QList<Item>> parsed;
    QList<Condition> conditions;
    QList<bool> dates;
    // Only the first four sections are read; further ones are ignored.
    for (const QString &s : all.mid(0, 4)) {
        Condition c;
        bool isDate = false;
        parsed.append(parseSection(s, c, isDate));
        conditions.append(c);
        dates.append(isDate);
    }
    qsizetype chosen = 0;
    bool showSign = true;
    bool anyCondition = false;
    for (const Condition &c : conditions)
        anyCondition = anyCondition || c.Set;
    // With a condition anywhere, the sections no longer stand for positive, negative and zero. The
    // first whose condition holds is used, else the first without one: for "[<100]0;0.0" the value
    // 5 takes the first and 250 the second.
    if (anyCondition) {
        chosen = -1;
        for (qsizetype k = 0; k < parsed.size() && chosen < 0; ++k) {
            if (conditions[k].Set && conditions[k].Holds(value))
                chosen = k;
        }
        for (qsizetype k = 0; k < parsed.size() && chosen < 0; ++k) {
            if (!conditions[k].Set)
                chosen = k;
        }
        if (chosen < 0)
            return GeneralNumber(value);
    } else if (parsed.size() >= 2 && value < 0) {
        // -5 as "0;(0)" gives "(5)". With a single section a negative number uses that one and
        // gets a minus in front.
        chosen = 1;
        showSign = false; // the section shows its own sign
    } else if (parsed.size() >= 3 && value == 0) {
        chosen = 2;
    }
    const QList<Item> &items = parsed[chosen];
    // An empty section shows nothing, which is how a code like "0;;" hides negative numbers and
    // zeros. A section with text but no items, such as "[Red]", shows the plain number.
    if (items.isEmpty())
        return all.value(chosen).isEmpty() ? QString() : GeneralNumber(value);
    // A section that holds only text for the cell's own text shows the number in its general form.
    if (chosen == 3 || (items.size() == 1 && items[0].kind == Item::General))
        return GeneralNumber(value);
    if (dates[chosen])
        return formatDate(value, items, date1904);
    return formatDigits(value, items, showSign);
}

} // namespace vellumo
