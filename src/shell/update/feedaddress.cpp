/*
 * Chooses the address the update check asks and holds the rules for which addresses are accepted.
 * feedUrl puts the environment override through isAllowedFeedUrl and falls back to the built-in
 * address, which it returns unchecked; isSafeLink applies the same two scheme tests to the links
 * of a release.
 */
#include "shell/update/feedaddress.h"

#include "shell/applicationidentity.h"

#include <QDebug>
#include <QHostAddress>

namespace Update {

namespace {

bool isLoopbackHttp(const QUrl& url)
{
    return url.isValid() && url.scheme() == "http" && isLoopbackHost(url.host());
}

bool isHttps(const QUrl& url)
{
    return url.isValid() && !url.isRelative() && url.scheme() == "https" && !url.host().isEmpty();
}

} // namespace

QUrl builtInFeedUrl()
{
#ifdef QUORVANE_UPDATE_FEED_URL
    return QUrl(QStringLiteral(QUORVANE_UPDATE_FEED_URL));
#else
    return QUrl(ApplicationIdentity::makerUrl() + "/versions.json");
#endif
}

QUrl feedUrl()
{
    const QString override = qEnvironmentVariable(FeedOverrideVariable);
    if (override.isEmpty())
        return builtInFeedUrl();
    const QUrl url(override);
    if (isAllowedFeedUrl(url))
        return url;
    qWarning() << "Ignoring update feed address" << override << "(https, or http to this machine only)";
    return builtInFeedUrl();
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal address parses here. Any other host name gives a null address and is refused
    // without a name lookup, even if it would resolve to this machine.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedFeedUrl(const QUrl& url)
{
    return isHttps(url) || isLoopbackHttp(url);
}

bool isSafeLink(const QUrl& link, const QUrl& feed)
{
    return isHttps(link) || (isLoopbackHttp(feed) && isLoopbackHttp(link));
}

QByteArray userAgent()
{
    return QByteArray("Quorvane/") + ApplicationIdentity::Version + " (+"
        + ApplicationIdentity::makerUrl().toUtf8() + ")";
}

} // namespace Update
