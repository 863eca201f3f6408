#include "model/datafile.h"
#include "model/support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void shortWriteKeepsTheOldFile_data();
    void shortWriteKeepsTheOldFile();
};

void TestDataFile::writes_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("size");
    QTest::newRow("new file") << false << 512;
    QTest::newRow("replaces a longer file") << true << 100;
    QTest::newRow("empty") << true << 0;
    QTest::newRow("past the write buffer") << true << 100000;
}

void TestDataFile::writes()
{
    QFETCH(bool, oldFile);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("data.bin");
    if (oldFile)
        QVERIFY(TestFiles::write(fileName, QByteArray(4000, 'o')));
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);

    QVERIFY(DataFile::write(fileName, bytes));
    QCOMPARE(TestFiles::read(fileName), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "data.bin" });
}

void TestDataFile::shortWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::newRow("cut inside the buffer") << 100 << 512;
    QTest::newRow("cut past the buffer") << 20000 << 100000;
    QTest::newRow("nothing fits") << 0 << 10;
}

// A write that the system cuts short is a failure, and the file that was
// there stays as it was, with no temporary file left beside it.
void TestDataFile::shortWriteKeepsTheOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("data.bin");
    const QByteArray old("the old file");
    QVERIFY(TestFiles::write(fileName, old));

    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = DataFile::write(fileName, QByteArray(size, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QCOMPARE(TestFiles::read(fileName), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "data.bin" });
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
