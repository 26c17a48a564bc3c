// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapsearchanswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace vellumo {

namespace {

// A coordinate given as a number or as text; nothing when it is neither or lies outside |limit|.
std::optional<double> Coordinate(const QJsonValue &value, double limit)
{
    double d = 0;
    bool ok = false;
    if (value.isDouble()) {
        d = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        const QString text = value.toString();
        // Longer text is not parsed at all; ok stays false and the coordinate is refused.
        if (text.size() <= 64)
            d = text.trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(d) || std::abs(d) > limit)
        return std::nullopt;
    return d;
}

// White space is collapsed first, so runs of blanks do not use up the permitted length.
QString CutAddress(const QString &text)
{
    QString address = text.simplified();
    if (address.size() > kMaxMapAddressLength) {
        qsizetype n = kMaxMapAddressLength;
        // Never keep half of a surrogate pair.
        if (address.at(n - 1).isHighSurrogate())
            --n;
        address.truncate(n);
    }
    return address;
}

} // namespace

std::optional<QList<TMapSearchResult>> ParseMapSearchAnswer(const QByteArray &answer)
{
    // Tested before parsing, so an oversized answer costs no parsing work.
    if (answer.size() > kMaxMapSearchAnswerBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<TMapSearchResult> results;
    const QJsonArray places = doc.array();
    for (const QJsonValue &value : places) {
        // Counts accepted places; skipped entries do not use up the limit.
        if (results.size() >= kMaxMapSearchResults)
            break;
        if (!value.isObject())
            continue;
        const QJsonObject place = value.toObject();
        // The limits are inclusive: a latitude of 90 passes, 90.1 drops the whole place.
        const std::optional<double> lat = Coordinate(place.value(QLatin1String("lat")), 90.0);
        const std::optional<double> lng = Coordinate(place.value(QLatin1String("lon")), 180.0);
        if (!lat || !lng)
            continue;
        TMapSearchResult result;
        result.Lat = *lat;
        result.Lng = *lng;
        // A missing or non-text name gives an empty address, and the place is still kept.
        result.Address = CutAddress(place.value(QLatin1String("display_name")).toString());
        results.append(result);
    }
    return results;
}

} // namespace vellumo
