// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace vellumo {

// Typed access to the user's settings, one value at a time. A read returns the caller's default when the
// value is missing or does not convert; writes ignore every error.
class AppSettings
{
public:
    // The user's settings of the program (organisation "Orvane", application "Vellumo").
    AppSettings();
    // Settings kept in one INI file, for tests and tools that must not touch the user's own.
    explicit AppSettings(const QString &iniFile);
    ~AppSettings();

    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    bool readBool(const QString &name, bool defaultValue) const;
    int readInteger(const QString &name, int defaultValue) const;
    double readFloat(const QString &name, double defaultValue) const;
    QString readString(const QString &name, const QString &defaultValue) const;

    void writeBool(const QString &name, bool value);
    void writeInteger(const QString &name, int value);
    void writeFloat(const QString &name, double value);
    void writeString(const QString &name, const QString &value);

private:
    std::unique_ptr<QSettings> mSettings;
};

} // namespace vellumo
