// Which database a workstation uses: the server URIs of database.txt and
// TZ360_DATABASE as psql reads them, and the order in which they are chosen.
#include "db/DatabaseLocation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tz::DatabaseLocation;

class TestDbLocation : public QObject {
    Q_OBJECT

private slots:
    void parsesServerUri_data();
    void parsesServerUri();
    void refusesBadUri_data();
    void refusesBadUri();
    void choosesEnvironmentThenFileThenEmbeddedFile();
};

void TestDbLocation::parsesServerUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dbname");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("shown");

    QTest::newRow("host and user") << "postgresql://tz360@labserver/tz360"
        << "labserver" << -1 << "tz360" << "" << "tz360" << "" << "postgresql://tz360@labserver/tz360";
    QTest::newRow("unix socket") << "postgresql:///tz360?host=/var/run/postgresql&user=tz360"
        << "/var/run/postgresql" << -1 << "tz360" << "" << "tz360" << ""
        << "postgresql:///tz360?host=/var/run/postgresql&user=tz360";
    QTest::newRow("password hidden, options passed on")
        << "postgres://lab:s3cr%40t@db.lab.local:5433/tz360?sslmode=require&application_name=bench%203"
        << "db.lab.local" << 5433 << "lab" << "s3cr@t" << "tz360"
        << "sslmode='require';application_name='bench 3'"
        << "postgres://lab@db.lab.local:5433/tz360?sslmode=require&application_name=bench%203";
    QTest::newRow("password parameter hidden") << "postgresql://u@h/db?password=hunter2&port=5444"
        << "h" << 5444 << "u" << "hunter2" << "db" << "" << "postgresql://u@h/db?port=5444";
    QTest::newRow("IPv6 address") << "postgresql://[::1]:6543/tz"
        << "::1" << 6543 << "" << "" << "tz" << "" << "postgresql://[::1]:6543/tz";
    QTest::newRow("percent-encoded") << "postgresql://%2Fsrv%2Fpg/lab%20tests"
        << "/srv/pg" << -1 << "" << "" << "lab tests" << "" << "postgresql://%2Fsrv%2Fpg/lab%20tests";
    QTest::newRow("quote in an option") << "postgresql:///tz?options=-c%20search_path%3Dlab's"
        << "" << -1 << "" << "" << "tz" << "options='-c search_path=lab\\'s'"
        << "postgresql:///tz?options=-c%20search_path%3Dlab's";
    QTest::newRow("everything defaulted") << "postgresql://"
        << "" << -1 << "" << "" << "" << "" << "postgresql://";
}

void TestDbLocation::parsesServerUri()
{
    QFETCH(QString, uri);
    DatabaseLocation location;
    QString error;
    QVERIFY2(tz::parseServerUri(uri, location, error), qPrintable(error));
    QVERIFY(location.isServer());
    QTEST(location.host, "host");
    QTEST(location.port, "port");
    QTEST(location.user, "user");
    QTEST(location.password, "password");
    QTEST(location.databaseName, "dbname");
    QTEST(location.connectOptions, "options");
    QTEST(location.display(), "shown");
    QVERIFY(location.password.isEmpty() || !location.display().contains(location.password));
}

void TestDbLocation::refusesBadUri_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("other engine") << "mysql://lab/tz360";
    QTest::newRow("plain file name") << "TZ360.db";
    QTest::newRow("port out of range") << "postgresql://h:99999/db";
    QTest::newRow("port not a number") << "postgresql://h:pg/db";
    QTest::newRow("parameter without value") << "postgresql://h/db?sslmode";
    QTest::newRow("several hosts") << "postgresql://a,b/db";
    QTest::newRow("odd parameter name") << "postgresql://h/db?ssl-mode=1";
    QTest::newRow("semicolon in a value") << "postgresql://h/db?options=a;b";
    QTest::newRow("unclosed IPv6") << "postgresql://[::1/db";
}

void TestDbLocation::refusesBadUri()
{
    QFETCH(QString, uri);
    DatabaseLocation location;
    QString error;
    QVERIFY(!tz::parseServerUri(uri, location, error));
    QVERIFY(!error.isEmpty());
}

void TestDbLocation::choosesEnvironmentThenFileThenEmbeddedFile()
{
    qunsetenv(tz::kServerEnvVar);
    QTemporaryDir dir;
    DatabaseLocation location;
    QString error;
    QVERIFY(tz::chooseDatabase(dir.path(), location, error));
    QVERIFY(!location.isServer());
    QCOMPARE(location.filePath, dir.filePath("TZ360.db"));

    QFile file(dir.filePath("database.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\n  postgresql://tz360@labserver/tz360  \r\n");
    file.close();
    QVERIFY(tz::chooseDatabase(dir.path(), location, error));
    QVERIFY(location.isServer());
    QCOMPARE(location.host, QStringLiteral("labserver"));

    qputenv(tz::kServerEnvVar, "postgresql://bench@other/lab");
    QVERIFY(tz::chooseDatabase(dir.path(), location, error));
    QCOMPARE(location.host, QStringLiteral("other"));
    qunsetenv(tz::kServerEnvVar);

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("labserver/tz360\n");
    file.close();
    QVERIFY(!tz::chooseDatabase(dir.path(), location, error));
    QVERIFY2(error.contains("database.txt"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestDbLocation)
#include "tst_db_location.moc"
