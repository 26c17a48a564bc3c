// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/cardinfo.h"

#include <QSet>
#include <QString>

namespace vellumo {

// The texts a code carries, built from a side's contact fields.

// A vCard 3.0 (UTF-8, CRLF line ends) of the contact fields whose ids (10..20) are in `fields`: FN and N
// from the person, ORG, TITLE, TEL;TYPE=WORK,VOICE from the first phone and TEL;TYPE=CELL from the second,
// EMAIL, URL, ADR from the address and NOTE from the description and the further information. Empty
// fields are left out. The characters vCard reserves (\ ; , and line breaks) are escaped.
QString BuildVCard(const TCardInfo &card, const QSet<int> &fields);

// The person's name as vCard's N value: three words or more are surname, given name and patronymic
// ("Ёлкина Анна Юрьевна"), two words given name and surname ("Анна Ёлкина"), one word a given name.
QString VCardName(const QString &person);

// A field's text as a link a phone opens: a site with "https://" when it names no scheme, "tel:" with the
// phone's digits (a leading + kept), "mailto:" with the address. A label typed before the value ("Тел.:",
// "E-mail:") is left out. Empty when the text holds no such value.
QString SiteLink(const QString &site);
QString PhoneLink(const QString &phone);
QString MailLink(const QString &email);

} // namespace vellumo
