// What only a database server does: refuse to open in its own ways, go away
// in the middle of a run and come back, and be named by database.txt for
// tz360-cli. Runs on the throw-away test server; without the server binaries
// the whole program reports itself skipped.
#include "TempDatabase.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/clsTEST_INFO.h"
#include "db/clsTEST_RESULT.h"

#include <QProcess>
#include <QScopeGuard>

using tz::test::PgTestServer;

class TestDbServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tz::test::currentBackend() = QStringLiteral("postgresql"); }
    void openErrorsOfAServer_data();
    void openErrorsOfAServer();
    void outageReportedThenReconnected();
    void transactionLostWithTheServer();
    void cliNamesServerAndCreatesSchema();
};

namespace {

QList<double> storedTimes(clsConnection& connection, int testId)
{
    clsTEST_RESULT points;
    points.setTest_Id(testId);
    points.ConnectX(connection);
    QList<double> times;
    for (points.MoveFirst(); !points.Eof(); points.MoveNext())
        times << points.RESULT_TIME();
    return times;
}

}  // namespace

void TestDbServer::openErrorsOfAServer_data()
{
    const QString dir = PgTestServer::instance().socketDir();
    QTest::addColumn<QString>("uri");
    QTest::newRow("no server at that socket")
        << "postgresql:///tz360?host=/tmp/tz360-no-server-here&user=tz360&password=hunter2";
    QTest::newRow("no such database")
        << QStringLiteral("postgresql:///no_such_db?host=%1&user=tz360&password=hunter2").arg(dir);
    QTest::newRow("not a server URI") << "mysql://tz360:hunter2@labserver/tz360";
}

void TestDbServer::openErrorsOfAServer()
{
    QFETCH(QString, uri);
    QTemporaryDir dir;
    QFile file(dir.filePath("database.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(uri.toUtf8());
    file.close();

    clsConnection connection;
    connection.OpenDB("msORA", "system", "", "", dir.path());
    const QString error = connection.lastError();
    QVERIFY2(error.startsWith("clsConnection.OpenConnection: Error #: "), qPrintable(error));
    QVERIFY2(error.contains("\r\n") && !error.endsWith("\r\n"), qPrintable(error));
    QVERIFY(!connection.isOpen());
    QVERIFY(!QFile::exists(dir.filePath("TZ360.db")));  // no silent fall-back to a file
    QVERIFY(!connection.description().contains("hunter2"));
    QVERIFY(!error.contains("hunter2"));
    clsTEST_INFO info;
    QVERIFY_THROWS_EXCEPTION(tz::DbError, info.ConnectX(connection));
}

void TestDbServer::outageReportedThenReconnected()
{
    TempDatabase db;
    clsTEST_INFO info;
    info.ConnectX(db.connection);
    info.setTEST_NAME("through a restart");
    info.AddNew();
    const int id = static_cast<int>(info.lastInsertId());
    clsTEST_RESULT writer;
    writer.setTest_Id(id);
    writer.ConnectX(db.connection);
    writer.setRESULT_TIME(0);
    writer.AddNew();

    PgTestServer::instance().stop();
    // Whatever happens below, the next test finds the server running.
    const auto restart = qScopeGuard([] { PgTestServer::instance().start(); });
    writer.setRESULT_TIME(1);
    try {
        writer.AddNew();
        QFAIL("a write to a stopped server succeeded");
    } catch (const tz::DbError& e) {
        QVERIFY2(e.text().contains("connection to the database server") && e.text().contains(db.uri),
                 qPrintable(e.text()));
    }
    QVERIFY(db.connection.isLost());
    // Still away: every further write is refused the same way, at once.
    QVERIFY_THROWS_EXCEPTION(tz::DbError, writer.AddNew());
    QVERIFY_THROWS_EXCEPTION(tz::DbError, info.GetTestDetail());

    QVERIFY2(PgTestServer::instance().start(), qPrintable(PgTestServer::instance().reason()));
    // The caller keeps the point that failed and writes it again, in order.
    writer.AddNew();
    QVERIFY(!db.connection.isLost());
    writer.setRESULT_TIME(2);
    writer.AddNew();
    QCOMPARE(storedTimes(db.connection, id), (QList<double>{0, 1, 2}));
    // Objects prepared before the outage work on the new session too.
    info.GetTestDetail();
    QCOMPARE(info.Test_Id(), double(id));
}

void TestDbServer::transactionLostWithTheServer()
{
    TempDatabase db;
    clsTEST_RESULT points;
    points.setTest_Id(3);
    points.ConnectX(db.connection);
    const int owner = db.connection.BeginTrans();
    points.setRESULT_TIME(10);
    points.AddNew();

    PgTestServer::instance().stop();
    QVERIFY2(PgTestServer::instance().start(), qPrintable(PgTestServer::instance().reason()));
    points.setRESULT_TIME(20);
    QVERIFY_THROWS_EXCEPTION(tz::DbError, points.AddNew());
    // The work is gone with the session: committing must not claim it was kept.
    QVERIFY_THROWS_EXCEPTION(tz::DbError, db.connection.CommitTrans(owner));
    QVERIFY_THROWS_EXCEPTION(tz::DbError, points.AddNew());
    QVERIFY(db.connection.RollBack(owner));
    QVERIFY(!db.connection.InTransaction());

    points.AddNew();
    QCOMPARE(storedTimes(db.connection, 3), QList<double>{20});
}

void TestDbServer::cliNamesServerAndCreatesSchema()
{
    const QString uri = PgTestServer::instance().createDatabase();
    QTemporaryDir dir;
    QFile file(dir.filePath("database.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((uri + "&password=hunter2\n").toUtf8());
    file.close();

    const auto runList = [&](QByteArray& out, QByteArray& err) {
        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        cli.start(qEnvironmentVariable("TZ360_CLI"), {"list"});
        QVERIFY(cli.waitForFinished(30000));
        out = cli.readAllStandardOutput();
        err = cli.readAllStandardError();
        QVERIFY2(cli.exitCode() == 0, err.constData());
    };
    QByteArray out, err;
    runList(out, err);
    QVERIFY(out.isEmpty());
    QVERIFY2(err.contains("Database: " + uri.toUtf8()), err.constData());
    QVERIFY(!err.contains("hunter2"));
    QVERIFY(!QFile::exists(dir.filePath("TZ360.db")));

    // Several workstations starting at once on one empty database: one
    // creates the tables, the others wait for it and find them.
    const QString fresh = PgTestServer::instance().createDatabase();
    QList<QTemporaryDir*> benches;
    QList<QProcess*> starts;
    for (int i = 0; i < 3; ++i) {
        benches << new QTemporaryDir;
        QFile bench(benches.last()->filePath("database.txt"));
        QVERIFY(bench.open(QIODevice::WriteOnly));
        bench.write(fresh.toUtf8());
        bench.close();
        starts << new QProcess;
        starts.last()->setWorkingDirectory(benches.last()->path());
        starts.last()->start(qEnvironmentVariable("TZ360_CLI"), {"list"});
    }
    for (QProcess* start : starts) {
        QVERIFY(start->waitForFinished(30000));
        QVERIFY2(start->exitCode() == 0, start->readAllStandardError().constData());
    }
    qDeleteAll(starts);
    qDeleteAll(benches);

    // The empty server database now has the whole schema.
    clsConnection connection;
    connection.OpenDB("", "", "", "", dir.path());
    QVERIFY2(connection.lastError().isEmpty(), qPrintable(connection.lastError()));
    QSqlDatabase raw = connection.ADOConnection();
    QStringList present;
    QVERIFY(!tz::presentSchemaObjects(raw, tz::Backend::Postgres, present).isValid());
    for (const QString& name : tz::schemaObjectNames())
        QVERIFY2(present.contains(name), qPrintable(name));

    clsTEST_INFO info;
    info.ConnectX(connection);
    info.setTEST_NAME("Zr XL 300F");
    info.setTEST_TIME(QDateTime(QDate(2026, 5, 4), QTime(7, 15)));
    info.setRESEARCHER_NAME("M. Okafor");
    info.AddNew();
    runList(out, err);
    QCOMPARE(out, QByteArray("Zr XL 300F\t2026-05-04 07:15:00\tM. Okafor\n"));
}

TZ360_SERVER_TEST_MAIN(TestDbServer)
#include "tst_db_server.moc"
