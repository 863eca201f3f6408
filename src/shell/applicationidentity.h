#pragma once

#include <QString>

// Who the program is: fixed at compile time, set on the application before
// the application object exists, and used as constants by the update check
// and the up-to-date message (never read back from the application object).
namespace ApplicationIdentity {

inline constexpr char Name[] = "Quorvane";
inline constexpr char Organisation[] = "Mirthwell";
inline constexpr char Version[] = "0.7.0.0";
inline constexpr char BuildDate[] = "2026-10-15";

// The maker's web site, a build setting (QUORVANE_MAKER_URL); its host is
// the organisation domain.
QString makerUrl();
QString organisationDomain();
// "Quorvane v0.7.0.0 [2026-10-15]".
QString displayName();

// Sets the application and organisation names, the organisation domain, the
// version and the display name through Qt's static setters.
void apply();

} // namespace ApplicationIdentity
