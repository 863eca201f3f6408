#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where the update check asks, and which addresses it trusts.
namespace Update {

// The environment variable that points the check elsewhere at run time (for
// tests against a local server); it must pass isAllowedFeedUrl.
inline constexpr char FeedOverrideVariable[] = "QUORVANE_UPDATE_FEED";

// The feed address a new checker starts with: the override when it is set
// and allowed, otherwise the build setting (QUORVANE_UPDATE_FEED_URL, by
// default "versions.json" at the root of the maker's web site).
QUrl feedUrl();
QUrl builtInFeedUrl();

// "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString& host);
// https with a host; plain http only for a loopback host.
bool isAllowedFeedUrl(const QUrl& url);
// The web addresses a release may point the user at: an absolute https
// address with a host, and plain http to a loopback host only while the feed
// itself is such a loopback address.
bool isSafeLink(const QUrl& link, const QUrl& feed);

// "Quorvane/0.7.0.0 (+<the maker's web address>)".
QByteArray userAgent();

} // namespace Update
