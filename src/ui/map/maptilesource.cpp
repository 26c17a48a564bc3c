// SPDX-License-Identifier: GPL-3.0-or-later
#include "maptilesource.h"

#include "base/appsettings.h"

#include <QUrlQuery>

namespace vellumo {

namespace {

// Turns the user's settings into addresses for tiles and for the address search. A map type gives
// a name suffix, the suffix picks a pair of settings, and the template found there is accepted
// only if filling in a sample tile yields a web address. A search takes two steps: the base
// address is read and checked, then the query items are put on it. Nothing is remembered between
// calls, and an unusable setting gives an empty result, which callers must test for.
QString TypeSuffix(TTileMapView::TMapType type)
{
    switch (type) {
    case TTileMapView::mtHYBRID:
        return QStringLiteral("Hybrid");
    case TTileMapView::mtROADMAP:
        return QStringLiteral("Roadmap");
    case TTileMapView::mtSATELLITE:
        return QStringLiteral("Satellite");
    case TTileMapView::mtTERRAIN:
        return QStringLiteral("Terrain");
    case TTileMapView::mtOSM:
        return QStringLiteral("Osm");
    }
    return {};
}

// The other types have no fallback: without a setting their template is empty and fails the
// placeholder test in MapTileSource.
bool HasOsmDefault(TTileMapView::TMapType type)
{
    return type == TTileMapView::mtROADMAP || type == TTileMapView::mtOSM;
}

// The scheme and host are tested too, because QUrl also counts "file:" and relative addresses as
// valid.
bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Longest address template or attribution accepted from the settings.
constexpr qsizetype kMaxSettingLength = 2000;

} // namespace

QString MapTilesSettingName(TTileMapView::TMapType type)
{
    return QStringLiteral("MapTiles") + TypeSuffix(type);
}

QString MapAttributionSettingName(TTileMapView::TMapType type)
{
    return QStringLiteral("MapAttribution") + TypeSuffix(type);
}

TMapTileSource MapTileSource(const AppSettings &settings, TTileMapView::TMapType type)
{
    // A value outside the enum has no suffix; going on would read the bare "MapTiles" setting.
    if (TypeSuffix(type).isEmpty())
        return {};
    const QString defaultTemplate = HasOsmDefault(type) ? QString::fromUtf16(kOsmTileTemplate) : QString();
    const QString defaultAttribution = HasOsmDefault(type) ? QString::fromUtf16(kOsmAttribution) : QString();
    TMapTileSource source;
    const QString urlTemplate = settings.readString(MapTilesSettingName(type), defaultTemplate).trimmed();
    if (urlTemplate.size() > kMaxSettingLength || !urlTemplate.contains(u"{z}") ||
        !urlTemplate.contains(u"{x}") || !urlTemplate.contains(u"{y}"))
        return {};
    // Braces are not allowed in a strict URL, so the template is tested with tile 0/0/0 filled in.
    if (!IsWebAddress(MapTileUrl(urlTemplate, 0, 0, 0)))
        return {};
    source.UrlTemplate = urlTemplate;
    // Reduced to one line of at most 200 characters, because the view draws it in a single row.
    source.Attribution =
        settings.readString(MapAttributionSettingName(type), defaultAttribution).simplified().left(200);
    return source;
}

QUrl MapTileUrl(const QString &urlTemplate, int z, int x, int y)
{
    QString text = urlTemplate;
    text.replace(QStringLiteral("{z}"), QString::number(z));
    text.replace(QStringLiteral("{x}"), QString::number(x));
    text.replace(QStringLiteral("{y}"), QString::number(y));
    return QUrl(text, QUrl::StrictMode);
}

QUrl MapSearchBaseUrl(const AppSettings &settings)
{
    const QString text =
        settings
            .readString(QString::fromUtf16(kMapSearchUrlSetting), QString::fromUtf16(kDefaultMapSearchUrl))
            .trimmed();
    if (text.size() > kMaxSettingLength)
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return IsWebAddress(url) ? url : QUrl();
}

QUrl MapSearchUrl(const QUrl &base, const QString &text)
{
    QUrl url = base;
    QUrlQuery query(base);
    // addQueryItem appends without replacing, so an item already in the base address would
    // otherwise be sent twice.
    for (const QString &key :
         {QStringLiteral("format"), QStringLiteral("q"), QStringLiteral("accept-language"),
          QStringLiteral("countrycodes"), QStringLiteral("limit")})
        query.removeAllQueryItems(key);
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    // QUrlQuery leaves "&", "=", "+" and "#" of a value as they are; they must not split the value.
    QString value = text;
    // The percent sign must go first, or the "%26" made from "&" would turn into "%2526". "A&B
    // 50%" becomes "A%26B 50%25".
    value.replace(QLatin1Char('%'), QStringLiteral("%25"));
    value.replace(QLatin1Char('&'), QStringLiteral("%26"));
    value.replace(QLatin1Char('='), QStringLiteral("%3D"));
    value.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    value.replace(QLatin1Char('#'), QStringLiteral("%23"));
    query.addQueryItem(QStringLiteral("q"), value);
    query.addQueryItem(QStringLiteral("accept-language"), QStringLiteral("ru"));
    query.addQueryItem(QStringLiteral("countrycodes"), QStringLiteral("ru"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("10"));
    url.setQuery(query);
    return url;
}

} // namespace vellumo
