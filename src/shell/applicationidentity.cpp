/*
 * Derives the program's identity strings from compile-time constants and passes them to Qt; the
 * organisation domain comes from the maker URL, so one build setting changes both.
 */
#include "shell/applicationidentity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QUrl>

#ifndef QUORVANE_MAKER_URL
#define QUORVANE_MAKER_URL "https://mirthwell.example"
#endif

namespace ApplicationIdentity {

QString makerUrl()
{
    return QStringLiteral(QUORVANE_MAKER_URL);
}

QString organisationDomain()
{
    // QUrl finds a host only after a scheme, so a build setting without one gives an empty domain.
    return QUrl(makerUrl()).host();
}

QString displayName()
{
    return QStringLiteral("%1 v%2 [%3]").arg(Name, Version, BuildDate);
}

void apply()
{
    QCoreApplication::setApplicationName(Name);
    QCoreApplication::setOrganizationName(Organisation);
    QCoreApplication::setOrganizationDomain(organisationDomain());
    QCoreApplication::setApplicationVersion(Version);
    QGuiApplication::setApplicationDisplayName(displayName());
}

} // namespace ApplicationIdentity
