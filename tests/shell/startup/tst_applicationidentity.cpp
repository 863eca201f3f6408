/*
 * Checks the application's name, version and other identity values after they were set ahead of
 * the QApplication object. main calls apply() first and the tests then read Qt's static getters,
 * so what is compared is what survived the construction of the application. Both slots share that
 * process-wide state, so one that changes it must put it back.
 */
#include "shell/applicationidentity.h"

#include <QApplication>
#include <QUrl>
#include <QtTest>

// The identity is set before the application object exists, as main does.
class TestApplicationIdentity : public QObject
{
    Q_OBJECT

private slots:
    void setBeforeTheApplicationExists();
    void constants();
};

void TestApplicationIdentity::setBeforeTheApplicationExists()
{
    QCOMPARE(QCoreApplication::applicationName(), QString("Quorvane"));
    QCOMPARE(QCoreApplication::organizationName(), QString("Mirthwell"));
    QCOMPARE(QCoreApplication::applicationVersion(), QString("0.7.0.0"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Quorvane v0.7.0.0 [2026-10-15]"));
    QCOMPARE(QCoreApplication::organizationDomain(), QUrl(ApplicationIdentity::makerUrl()).host());
    // Two empty strings would pass the comparison above, since an unparsable URL has an empty
    // host.
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
}

void TestApplicationIdentity::constants()
{
    QCOMPARE(QString(ApplicationIdentity::Version), QString("0.7.0.0"));
    QCOMPARE(QString(ApplicationIdentity::BuildDate), QString("2026-10-15"));
    QCOMPARE(ApplicationIdentity::displayName(), QString("Quorvane v0.7.0.0 [2026-10-15]"));
    // The display name is built from the constants, not read back.
    QCoreApplication::setApplicationVersion("9.9");
    // Read back from Qt, the name would now hold v9.9.
    QCOMPARE(ApplicationIdentity::displayName(), QString("Quorvane v0.7.0.0 [2026-10-15]"));
    QCoreApplication::setApplicationVersion(ApplicationIdentity::Version);
    QCOMPARE(QUrl(ApplicationIdentity::makerUrl()).scheme(), QString("https"));
}

int main(int argc, char** argv)
{
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    TestApplicationIdentity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_applicationidentity.moc"
