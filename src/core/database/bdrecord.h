// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

namespace vellumo {

// The eleven contact values in their fixed order: company, slogan, description, address, site, person,
// job title, phone 1, phone 2, e-mail, further information.
inline constexpr int kContactFieldCount = 11;
using TContactValues = std::array<QString, kContactFieldCount>;

enum TContactField
{
    cfCompany,
    cfSlogan,
    cfDesc,
    cfAdres,
    cfSite,
    cfPerson,
    cfJob,
    cfPhone1,
    cfPhone2,
    cfEmail,
    cfInfo2,
};

// One contact record of the database.
struct TBDRecord
{
    // Position of the record in the database (0-based); -1 for a record that is in none.
    int IDx = -1;
    TContactValues Values;
    // 0 no logo, 1 a logo file of the user's, 2 a logo from the catalogue.
    int IsLogo = 0;
    // The logo's file (IsLogo 1) or catalogue entry (IsLogo 2).
    QString ImageFile;

    QString &Company() { return Values[cfCompany]; }
    const QString &Company() const { return Values[cfCompany]; }
    QString &Person() { return Values[cfPerson]; }
    const QString &Person() const { return Values[cfPerson]; }

    void Clear() { *this = TBDRecord(); }
    // All eleven values are empty after trimming blanks.
    bool IsBlank() const
    {
        for (const QString &v : Values) {
            if (!v.trimmed().isEmpty())
                return false;
        }
        return true;
    }
    bool operator==(const TBDRecord &) const = default;
};

} // namespace vellumo
