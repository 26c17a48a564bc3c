// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsettings.h"

#include <QSettings>

namespace vellumo {

// Forwards typed reads and writes to one QSettings object, which the constructor creates and this
// object owns: the user's own store here, a named INI file in the other constructor. Reads convert
// from QVariant, since an INI file hands numbers back as text.
AppSettings::AppSettings()
    : mSettings(std::make_unique<QSettings>(QStringLiteral("Orvane"), QStringLiteral("Vellumo")))
{}

AppSettings::AppSettings(const QString &iniFile)
    : mSettings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{}

// Defined here because unique_ptr needs the complete QSettings type to delete it; the header only
// forward-declares the class.
AppSettings::~AppSettings() = default;

bool AppSettings::readBool(const QString &name, bool defaultValue) const
{
    const QVariant v = mSettings->value(name);
    if (!v.isValid())
        return defaultValue;
    // Booleans stored as text by the INI format read back as "true"/"false".
    const QString text = v.toString().trimmed().toLower();
    // Case and outer spaces are already gone, so " TRUE " matches; text such as "2" or "yes"
    // matches neither list and yields the default.
    if (text == u"true" || text == u"1" || text == u"-1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return defaultValue;
}

int AppSettings::readInteger(const QString &name, int defaultValue) const
{
    bool ok = false;
    // A missing value is an invalid QVariant, which also leaves ok false.
    const int n = mSettings->value(name).toInt(&ok);
    return ok ? n : defaultValue;
}

double AppSettings::readFloat(const QString &name, double defaultValue) const
{
    bool ok = false;
    const double d = mSettings->value(name).toDouble(&ok);
    return ok ? d : defaultValue;
}

QString AppSettings::readString(const QString &name, const QString &defaultValue) const
{
    const QVariant v = mSettings->value(name);
    return v.isValid() ? v.toString() : defaultValue;
}

void AppSettings::writeBool(const QString &name, bool value)
{
    mSettings->setValue(name, value);
}

void AppSettings::writeInteger(const QString &name, int value)
{
    mSettings->setValue(name, value);
}

void AppSettings::writeFloat(const QString &name, double value)
{
    mSettings->setValue(name, value);
}

void AppSettings::writeString(const QString &name, const QString &value)
{
    mSettings->setValue(name, value);
}

} // namespace vellumo
