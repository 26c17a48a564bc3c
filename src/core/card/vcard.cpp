// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/vcard.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellumo {

namespace {

// Turns a side's contact fields into text a phone can act on, either a complete vCard or a single
// link. BuildVCard reads each chosen field through one lambda, so a field that is not chosen and a
// blank one look alike, then writes the lines in a fixed order. User text goes through Escaped on
// its way into the card, while the links are built from unescaped text. The e-mail and phone
// patterns are shared by the card and the links, but they differ on failure: the card falls back
// to the whole field text, the link comes out empty.
QString Escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' || c == u';' || c == u',') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            // A CR LF pair is one line break, so the LF is skipped and a single \n is written.
            if (i + 1 < value.size() && value.at(i + 1) == u'\n')
                ++i;
            out += QStringLiteral("\\n");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString Trimmed(const QString &value)
{
    return value.trimmed();
}

// The address or number inside a field that may carry a label before it.
QString EmailIn(const QString &text)
{
    // Colons and blanks are outside the character classes, so a label ending in either stays out
    // of the match.
    static const QRegularExpression mail(QStringLiteral(R"([^\s:;,<>()]+@[^\s:;,<>()]+\.[^\s:;,<>()]+)"));
    const QRegularExpressionMatch m = mail.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

QString PhoneIn(const QString &text)
{
    // Needs at least five characters from first digit to last, so a short number such as "12" in a
    // label is passed over.
    static const QRegularExpression phone(QStringLiteral(R"(\+?\d[\d\s\-().]{3,}\d)"));
    const QRegularExpressionMatch m = phone.match(text);
    return m.hasMatch() ? m.captured(0).trimmed() : QString();
}

} // namespace

QString VCardName(const QString &person)
{
    // Runs of blanks collapse first, so double spaces do not add words and change which case
    // applies.
    const QStringList words = person.simplified().split(u' ', Qt::SkipEmptyParts);
    QString family, given, middle;
    if (words.size() >= 3) {
        family = words.at(0);
        given = words.at(1);
        middle = words.mid(2).join(u' ');
    } else if (words.size() == 2) {
        given = words.at(0);
        family = words.at(1);
    } else if (words.size() == 1) {
        given = words.at(0);
    }
    // Each part is escaped before joining, which keeps the separating semicolons bare. N has five
    // parts, the last two always empty here: "Анна Ёлкина" gives "Ёлкина;Анна;;;".
    return Escaped(family) + u';' + Escaped(given) + u';' + Escaped(middle) + QStringLiteral(";;");
}

QString BuildVCard(const TCardInfo &card, const QSet<int> &fields)
{
    const auto field = [&](int id) -> QString {
        if (!fields.contains(id))
            return {};
        const QString *text = card.ContactText(id);
        return text ? Trimmed(*text) : QString();
    };
    QStringList lines;
    lines << QStringLiteral("BEGIN:VCARD") << QStringLiteral("VERSION:3.0");
    const QString person = field(15);
    // FN is required; a card without a person is known by its company.
    const QString company = field(10);
    const QString shownName = person.isEmpty() ? company : person.simplified();
    // N is written even without a person, as five empty parts.
    lines << QStringLiteral("N:") + (person.isEmpty() ? QStringLiteral(";;;;") : VCardName(person));
    lines << QStringLiteral("FN:") + Escaped(shownName);
    if (!company.isEmpty())
        lines << QStringLiteral("ORG:") + Escaped(company);
    if (const QString job = field(16); !job.isEmpty())
        lines << QStringLiteral("TITLE:") + Escaped(job);
    if (const QString phone = field(17); !phone.isEmpty()) {
        const QString number = PhoneIn(phone);
        lines << QStringLiteral("TEL;TYPE=WORK,VOICE:") + Escaped(number.isEmpty() ? phone : number);
    }
    if (const QString phone = field(18); !phone.isEmpty()) {
        const QString number = PhoneIn(phone);
        lines << QStringLiteral("TEL;TYPE=CELL:") + Escaped(number.isEmpty() ? phone : number);
    }
    if (const QString email = field(19); !email.isEmpty()) {
        const QString address = EmailIn(email);
        lines << QStringLiteral("EMAIL;TYPE=INTERNET:") + Escaped(address.isEmpty() ? email : address);
    }
    if (const QString site = field(14); !site.isEmpty())
        lines << QStringLiteral("URL:") + Escaped(site);
    // ADR has seven parts; the whole address goes into the third, the street, with its own commas
    // and semicolons escaped.
    if (const QString address = field(13); !address.isEmpty())
        lines << QStringLiteral("ADR;TYPE=WORK:;;") + Escaped(address) + QStringLiteral(";;;;");
    QStringList notes;
    for (int id : {12, 20}) {
        if (const QString note = field(id); !note.isEmpty())
            notes << note;
    }
    // Both notes share one NOTE line, since Escaped turns the line break between them into \n.
    if (!notes.isEmpty())
        lines << QStringLiteral("NOTE:") + Escaped(notes.join(u'\n'));
    lines << QStringLiteral("END:VCARD");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString SiteLink(const QString &site)
{
    const QString s = site.trimmed();
    if (s.isEmpty())
        return {};
    // The "://" is required, so a host followed by a port is not taken for a scheme.
    static const QRegularExpression scheme(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.\-]*://)"));
    if (scheme.match(s).hasMatch())
        return s;
    return QStringLiteral("https://") + s;
}

QString PhoneLink(const QString &phone)
{
    const QString number = PhoneIn(phone);
    if (number.isEmpty())
        return {};
    QString digits;
    // A plus counts only before the first digit: "+7 (12) 34-56" becomes "tel:+7123456".
    for (const QChar c : number) {
        if (c.isDigit() || (c == u'+' && digits.isEmpty()))
            digits += c;
    }
    return QStringLiteral("tel:") + digits;
}

QString MailLink(const QString &email)
{
    const QString address = EmailIn(email);
    return address.isEmpty() ? QString() : QStringLiteral("mailto:") + address;
}

} // namespace vellumo
