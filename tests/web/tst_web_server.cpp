// The web view end to end: tz360-cli serve in a bench folder on an ephemeral
// loopback port, on the embedded file and on the throw-away lab server, asked
// over real HTTP. Its numbers and files are compared with what tz360-cli
// analyze, report and export print and write in the same folder.
#include "WebClient.h"
#include "tests/analysis/StoredTests.h"
#include "tests/db/TempDatabase.h"
#include "app/SettingsFile.h"
#include "web/ReadOnlyDatabase.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>

using namespace webtest;

namespace {

struct Cli {
    int exitCode = -1;
    QByteArray out, err;
};

Cli runCli(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(qEnvironmentVariable("TZ360_CLI"), args);
    Cli r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One CSV line as fields (quoted fields may hold commas and doubled quotes).
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') { field += u'"'; ++i; }
            else if (c == u'"') quoted = false;
            else field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QJsonObject json(const HttpReply& r) { return QJsonDocument::fromJson(r.body).object(); }

struct Bench {
    int borate = 0, script = 0, foam = 0, running = 0;
};

const QString kScriptName = QStringLiteral("<script>alert(1)</script>");

// Four tests, newest first: one recording now, a foam whose name holds LIKE
// wildcards, one named like an attack, and a borate gel with additives.
// initial.txt asks for SI with the other K unit and other rates, so a server
// that ignored it would differ from the CLI.
Bench makeBench(TempDatabase& db)
{
    tz::Settings s;
    s.unitSystem = tz::UnitSI;
    s.kPrimeUnit = 0;
    s.shearRates = {50.0, 100.0, 200.0};
    if (!tz::SettingsFile::write(db.dir.filePath("initial.txt"), {1, 0, 0, 0, 0, 0, 0, 0}, s))
        qFatal("initial.txt");
    Bench b;
    b.borate = fixture::storeTest(db.connection, "Borate 200F", fixture::powerLawPoints(3, 0.5, 20),
                                  {{"Guar", 40, "lb/Mgal", "L-17"}, {"Borate <x>", 2.5, "gal/Mgal", "B&1"}});
    b.script = fixture::storeTest(db.connection, kScriptName, fixture::powerLawPoints(1, 0.6, 10), {}, 1.5987,
                                  QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    b.foam = fixture::storeTest(db.connection, "50% quality_foam", fixture::powerLawPoints(2, 0.4, 30), {}, 1.5987,
                                QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    // Its last point (650 s) lies 30 s in the past.
    b.running = fixture::storeTest(db.connection, "Running now", fixture::powerLawPoints(1, 0.5, 20), {}, 1.5987,
                                   QDateTime::currentDateTime().addSecs(-680));
    return b;
}

QByteArray path(const char* format, int id) { return QByteArray(format).replace("%1", QByteArray::number(id)); }

}  // namespace

class TestWebServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("TZ360_CLI").isEmpty())
            QSKIP("TZ360_CLI is not set (run through ctest)");
        // The PDF writer embeds the fonts in the order of a hash table, which
        // is seeded per process; one seed for the CLI and the server makes
        // their PDFs comparable byte for byte.
        qputenv("QT_HASH_SEED", "0");
    }
    void initTestCase_data() { tz::test::addBackendRows(); }
    void init() { TZ360_USE_BACKEND_ROW(); }

    // The list: newest first, running marked, filter and paging, every name
    // escaped, the CSP on every page, and nothing changed in the database.
    void listPagesAndApi()
    {
        TempDatabase db;
        const Bench b = makeBench(db);
        const QByteArray before = db.onServer() ? QByteArray() : fileBytes(db.dir.filePath("TZ360.db"));
        ServeProcess serve(db.dir.path());
        QVERIFY2(serve.port(), qPrintable(serve.errors()));

        const HttpReply page = get(serve.port(), "/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("content-type").startsWith("text/html"));
        const QByteArray csp = page.header("content-security-policy");
        QVERIFY2(csp.contains("script-src 'self'") && !csp.contains("unsafe-inline"), csp.constData());
        QVERIFY(page.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        QVERIFY(!page.body.contains("<script>alert"));
        QCOMPARE(page.body.count("<script"), 1);   // only the page's own list.js
        QCOMPARE(page.body.count("class=\"badge\">running"), 1);
        QVERIFY(page.body.indexOf("Running now") < page.body.indexOf("50% quality_foam"));

        QJsonObject list = json(get(serve.port(), "/api/tests"));
        QCOMPARE(list["total"].toInt(), 4);
        QStringList names;
        for (const QJsonValue v : list["tests"].toArray())
            names << v["name"].toString();
        QCOMPARE(names, QStringList({"Running now", "50% quality_foam", kScriptName, "Borate 200F"}));
        QCOMPARE(list["tests"][0]["running"].toBool(), true);
        QCOMPARE(list["tests"][0]["last_point_s"].toDouble(), 650.0);
        QCOMPARE(list["tests"][3]["running"].toBool(), false);
        QCOMPARE(list["tests"][3]["id"].toInt(), b.borate);

        struct Case { QByteArray query; int total; QStringList names; };
        const QList<Case> cases = {
            {"q=50%25", 1, {"50% quality_foam"}},              // % is a character, not a wildcard
            {"q=y_f", 1, {"50% quality_foam"}},                 // so is _
            {"q=_", 1, {"50% quality_foam"}},
            {"q=BORATE", 1, {"Borate 200F"}},                   // without regard to capitals
            {"q=script%3Ealert", 1, {kScriptName}},
            {"q=%27+OR+1%3D1+--", 0, {}},                       // SQL text is only text
            {"q=x%27%3B+DROP+TABLE+TEST_INFO%3B+--", 0, {}},
            {"limit=2&offset=1", 4, {"50% quality_foam", kScriptName}},
            {"limit=2&offset=4", 4, {}},
        };
        for (const Case& c : cases) {
            const QJsonObject r = json(get(serve.port(), "/api/tests?" + c.query));
            QStringList got;
            for (const QJsonValue v : r["tests"].toArray())
                got << v["name"].toString();
            QVERIFY2(r["total"].toInt() == c.total && got == c.names, c.query.constData());
        }
        // The list page pages the same way and keeps the filter in its links.
        const HttpReply paged = get(serve.port(), "/?q=a&limit=1&offset=1");
        QCOMPARE(paged.status, 200);
        QVERIFY(paged.body.contains("2&ndash;2 of 3"));
        QVERIFY(paged.body.contains("href=\"/?q=a&amp;offset=2\""));

        QCOMPARE(get(serve.port(), "/api/tests?q=%27+OR+1%3D1+--").status, 200);
        QCOMPARE(json(get(serve.port(), "/api/tests"))["total"].toInt(), 4);   // the table is still there
        if (!db.onServer())
            QCOMPARE(fileBytes(db.dir.filePath("TZ360.db")), before);
    }

    // The results grid of the test page and of the JSON equals tz360-cli
    // analyze cell for cell, in each unit system the viewer can pick.
    void resultsEqualAnalyze_data()
    {
        QTest::addColumn<QString>("units");
        QTest::newRow("initial.txt") << QString();
        QTest::newRow("CGS") << "1";
        QTest::newRow("EI") << "2";
        QTest::newRow("SI") << "3";
    }
    void resultsEqualAnalyze()
    {
        QFETCH(QString, units);
        TempDatabase db;
        const Bench b = makeBench(db);
        ServeProcess serve(db.dir.path());
        QVERIFY2(serve.port(), qPrintable(serve.errors()));

        QStringList args{"analyze", "Borate 200F"};
        QByteArray query;
        if (!units.isEmpty()) {
            args << "--unit-system" << units;
            query = "?units=" + units.toLatin1();
        }
        const Cli cli = runCli(db.dir.path(), args);
        QCOMPARE(cli.exitCode, 0);
        const QStringList lines = QString::fromUtf8(cli.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);   // heading and three ramps

        const QJsonObject test = json(get(serve.port(), path("/api/tests/%1", b.borate) + query));
        QCOMPARE(test["test"]["name"].toString(), "Borate 200F");
        QCOMPARE(test["additives"].toArray().size(), 2);
        QCOMPARE(test["point_count"].toInt(), 18);
        QStringList heading;
        for (const QJsonValue v : test["results"]["heading"].toArray())
            heading << v.toString();
        QCOMPARE(heading, csvFields(lines[0]));
        const QJsonArray rows = test["results"]["rows"].toArray();
        QCOMPARE(rows.size(), 3);

        const HttpReply page = get(serve.port(), path("/tests/%1", b.borate) + query);
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        for (int r = 0; r < 3; ++r) {
            QStringList cells;
            for (const QJsonValue v : rows[r].toArray())
                cells << v.toString();
            QCOMPARE(cells, csvFields(lines[r + 1]));
            QVERIFY2(html.contains("<tr><td>" + cells.join("</td><td>") + "</td></tr>"), qPrintable(cells.join(',')));
        }
        // The additives as stored, escaped.
        QVERIFY(html.contains("<td>Borate &lt;x&gt;</td><td>2.5</td><td>gal/Mgal</td><td>B&amp;1</td>"));
    }

    // Points after a time, in the viewer's units, by hand; a point stored
    // while the server runs is the next poll's only point.
    void pointsAfter()
    {
        TempDatabase db;
        const Bench b = makeBench(db);
        ServeProcess serve(db.dir.path());
        QVERIFY2(serve.port(), qPrintable(serve.errors()));

        QJsonObject all = json(get(serve.port(), path("/api/tests/%1/points?units=1", b.borate)));
        QCOMPARE(all["points"].toArray().size(), 18);
        QCOMPARE(all["last_time"].toDouble(), 1850.0);
        QCOMPARE(all["running"].toBool(), false);

        const QJsonObject after = json(get(serve.port(), path("/api/tests/%1/points?after=1210&units=3", b.borate)));
        const QJsonArray points = after["points"].toArray();
        QCOMPARE(points.size(), 10);   // ramp 2 from 1220 s, all of ramp 3
        QCOMPARE(after["units"]["temperature"].toString(), QString::fromUtf8("°C"));
        QCOMPARE(after["units"]["pressure"].toString(), "kPa");
        // ramp, step, type, time, sample, bath, pressure, rate, stress, viscosity
        const QJsonArray first = points[0].toArray();
        QCOMPARE(first[0].toInt(), 2);
        QCOMPARE(first[1].toInt(), 2);
        QCOMPARE(first[3].toDouble(), 1220.0);
        QCOMPARE(first[4].toDouble(), 100.0);              // 212 °F
        QVERIFY(qAbs(first[5].toDouble() - 98.888889) < 1e-5);   // 210 °F
        QVERIFY(qAbs(first[6].toDouble() - 3447.4) < 1e-9);      // 500 psi
        QCOMPARE(first[7].toDouble(), 50.0);
        QVERIFY(qAbs(first[9].toDouble() - 100.0 * 20 * std::sqrt(50.0) / 50.0) < 1e-9);
        const QJsonArray hold = points[4].toArray();       // ramp 3's hold point
        QCOMPARE(hold[3].toDouble(), 1800.0);
        QCOMPARE(hold[9].toDouble(), 200.0);

        const QJsonObject none = json(get(serve.port(), path("/api/tests/%1/points?after=1850", b.borate)));
        QCOMPARE(none["points"].toArray().size(), 0);
        QCOMPARE(none["last_time"].toDouble(), 1850.0);

        // A running test: the point recorded now is the next poll's only one.
        const QJsonObject polled = json(get(serve.port(), path("/api/tests/%1/points?after=650", b.running)));
        QCOMPARE(polled["running"].toBool(), true);
        QCOMPARE(polled["points"].toArray().size(), 0);
        db.sql("INSERT INTO TEST_RESULT (TEST_ID, RAMP_NO, RAMP_STEP_NO, RESULT_TIME, RESULT_SAMPLE_TEMP, "
               "RESULT_PRESS, RESULT_SHEAR_RATE, RESULT_SHEAR_STRESS, RESULT_TYPE_ID, RESULT_BATH_TEMP) "
               "VALUES (?, 1, 0, 660, 212, 500, 100, 300, 0, 210)",
               {b.running});
        const QJsonArray fresh = json(get(serve.port(), path("/api/tests/%1/points?after=650", b.running)))["points"].toArray();
        QCOMPARE(fresh.size(), 1);
        QCOMPARE(fresh[0][3].toDouble(), 660.0);
        QCOMPARE(fresh[0][9].toDouble(), 300.0);
    }

    // Every download is the file the CLI writes. The workbook and the PDF
    // carry the second they were made, so each is compared with CLI files made
    // just before and just after it: when those two are equal (same second),
    // the download must be byte for byte the same.
    void downloadsEqualCli_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("cliArgs");   // the output file is appended
        QTest::addColumn<QString>("fileName");
        QTest::newRow("corvane") << "corvane" << QStringList{"report", "corvane", "Borate 200F", "-o"} << "Borate 200F.txt";
        QTest::newRow("brief") << "brief" << QStringList{"report", "brief", "Borate 200F", "-o"} << "Borate 200F brief.txt";
        QTest::newRow("csv") << "csv" << QStringList{"export", "Borate 200F", "--format", "csv", "-o"} << "Borate 200F.csv";
        QTest::newRow("xlsx") << "xlsx" << QStringList{"export", "Borate 200F", "-o"} << "Borate 200F.xlsx";
        QTest::newRow("xlsx detail") << "xlsx-detail" << QStringList{"export", "Borate 200F", "--detail", "-o"}
                                     << "Borate 200F detail.xlsx";
        QTest::newRow("pdf") << "pdf" << QStringList{"report", "detail", "Borate 200F", "-o"} << "Borate 200F.pdf";
    }
    void downloadsEqualCli()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, cliArgs);
        QFETCH(QString, fileName);
        TempDatabase db;
        const Bench b = makeBench(db);
        ServeProcess serve(db.dir.path());
        QVERIFY2(serve.port(), qPrintable(serve.errors()));
        const QString suffix = fileName.mid(fileName.lastIndexOf('.'));

        for (int attempt = 0; attempt < 5; ++attempt) {
            // Start just after a second begins, so the three fit in one second.
            QThread::msleep(1000 - QTime::currentTime().msec());
            const QString before = db.dir.filePath("before" + suffix), after = db.dir.filePath("after" + suffix);
            QCOMPARE(runCli(db.dir.path(), cliArgs + QStringList{before}).exitCode, 0);
            const HttpReply download = get(serve.port(), path("/tests/%1/download/", b.borate) + kind.toLatin1());
            QCOMPARE(runCli(db.dir.path(), cliArgs + QStringList{after}).exitCode, 0);
            QCOMPARE(download.status, 200);
            QVERIFY(download.header("content-disposition").contains("filename*=UTF-8''" + QUrl::toPercentEncoding(fileName)));
            const QByteArray first = fileBytes(before), second = fileBytes(after);
            QVERIFY(!first.isEmpty());
            if (first != second)
                continue;   // a second ticked over: again
            QVERIFY2(download.body == first, qPrintable(kind + " differs from the CLI's file"));
            return;
        }
        QFAIL("the CLI's files never matched each other within one second");
    }

    // What a browser, a script or an attacker may send: every answer 4xx, no
    // effect on the next client.
    void hostileRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const auto req = [](const QByteArray& line, const QByteArray& headers = {}) {
            return line + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
        };
        QTest::newRow("POST") << req("POST /api/tests HTTP/1.1", "Content-Length: 2\r\n") + "{}" << 405;
        QTest::newRow("PUT") << req("PUT /tests/1 HTTP/1.1") << 405;
        QTest::newRow("DELETE") << req("DELETE /api/tests/1 HTTP/1.1") << 405;
        QTest::newRow("OPTIONS") << req("OPTIONS * HTTP/1.1") << 405;
        QTest::newRow("dot-dot") << req("GET /../../etc/passwd HTTP/1.1") << 404;
        QTest::newRow("dot-dot in assets") << req("GET /assets/../../../etc/passwd HTTP/1.1") << 404;
        QTest::newRow("encoded dot-dot") << req("GET /assets/%2e%2e/%2e%2e/etc/passwd HTTP/1.1") << 404;
        QTest::newRow("encoded slash") << req("GET /assets/..%2f..%2fTZ360.db HTTP/1.1") << 404;
        QTest::newRow("database file") << req("GET /TZ360.db HTTP/1.1") << 404;
        QTest::newRow("resource path") << req("GET /assets/:/web/assets/app.css HTTP/1.1") << 404;
        QTest::newRow("id 0") << req("GET /tests/0 HTTP/1.1") << 404;
        QTest::newRow("negative id") << req("GET /api/tests/-1 HTTP/1.1") << 404;
        QTest::newRow("id text") << req("GET /tests/abc HTTP/1.1") << 404;
        QTest::newRow("id with SQL") << req("GET /api/tests/1%20OR%201=1 HTTP/1.1") << 404;
        QTest::newRow("id exponent") << req("GET /api/tests/1e3/points HTTP/1.1") << 404;
        QTest::newRow("id unknown") << req("GET /tests/999999 HTTP/1.1") << 404;
        QTest::newRow("id too long") << req("GET /api/tests/99999999999999999999 HTTP/1.1") << 404;
        QTest::newRow("download unknown") << req("GET /tests/1/download/..%2f..%2fTZ360.db HTTP/1.1") << 404;
        QTest::newRow("limit 0") << req("GET /api/tests?limit=0 HTTP/1.1") << 400;
        QTest::newRow("limit text") << req("GET /api/tests?limit=all HTTP/1.1") << 400;
        QTest::newRow("offset negative") << req("GET /api/tests?offset=-5 HTTP/1.1") << 400;
        QTest::newRow("filter too long") << req("GET /api/tests?q=" + QByteArray(101, 'a') + " HTTP/1.1") << 400;
        QTest::newRow("after nan") << req("GET /api/tests/1/points?after=nan HTTP/1.1") << 400;
        QTest::newRow("units 7") << req("GET /tests/1?units=7 HTTP/1.1") << 400;
        QTest::newRow("huge header") << req("GET / HTTP/1.1", "X-Big: " + QByteArray(20000, 'a') + "\r\n") << 431;
        QTest::newRow("many headers") << req("GET / HTTP/1.1", QByteArray("X-A: b\r\n").repeated(2000)) << 431;
        QTest::newRow("huge URL") << req("GET /api/tests?q=" + QByteArray(10000, 'a') + " HTTP/1.1") << 431;
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15) << 400;
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
        QTest::newRow("GET with body") << req("GET / HTTP/1.1", "Content-Length: 4\r\n") + "abcd" << 413;
        QTest::newRow("chunked") << req("GET / HTTP/1.1", "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n" << 413;
    }
    void hostileRequests()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("sqlite"))
            QSKIP("the requests do not reach the database; once is enough");
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        TempDatabase db;
        const Bench b = makeBench(db);
        ServeProcess serve(db.dir.path());
        QVERIFY2(serve.port(), qPrintable(serve.errors()));

        // A slow client holding half a request meanwhile.
        QTcpSocket slow;
        slow.connectToHost("127.0.0.1", serve.port());
        QVERIFY(slow.waitForConnected(5000));
        slow.write("GET /api/tests HTTP/1.1\r\nHo");
        slow.flush();

        const HttpReply reply = exchange(serve.port(), request);
        QCOMPARE(reply.status, status);
        if (status == 405)
            QCOMPARE(reply.header("allow"), QByteArray("GET, HEAD"));
        QVERIFY(!reply.body.contains("root:"));
        // The server goes on for everyone else, the slow client included.
        QCOMPARE(get(serve.port(), path("/api/tests/%1", b.borate)).status, 200);
        slow.write("st: x\r\nConnection: close\r\n\r\n");
        QByteArray raw;
        HttpReply slowReply;
        QDeadlineTimer deadline(10000);
        while (!parseReply(raw, slowReply) && !deadline.hasExpired()) {
            slow.waitForReadyRead(200);
            raw += slow.readAll();
        }
        QCOMPARE(slowReply.status, 200);
        QCOMPARE(json(slowReply)["total"].toInt(), 4);
    }

    // Pages, assets, HEAD and keep-alive, as a browser uses them.
    void pagesAssetsAndHead()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("sqlite"))
            QSKIP("no database difference");
        TempDatabase db;
        const Bench b = makeBench(db);
        ServeProcess serve(db.dir.path());
        QVERIFY2(serve.port(), qPrintable(serve.errors()));

        for (const char* asset : {"/assets/app.css", "/assets/chart.js", "/assets/test.js", "/assets/list.js"}) {
            const HttpReply r = get(serve.port(), asset);
            QVERIFY2(r.status == 200 && r.body.size() > 100, asset);
        }
        const HttpReply page = get(serve.port(), path("/tests/%1", b.script));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"));
        QVERIFY(page.body.contains("<title>&lt;script&gt;alert(1)&lt;/script&gt; - TZ360</title>"));
        QCOMPARE(page.body.count("<script"), 2);   // chart.js and test.js, both from /assets
        QCOMPARE(page.body.count("<script src=\"/assets/"), 2);
        for (const char* kind : {"corvane", "brief", "xlsx", "xlsx-detail", "pdf", "csv"})
            QVERIFY(page.body.contains(path("/tests/%1/download/", b.script) + kind));

        const HttpReply head = exchange(serve.port(), "HEAD / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", true);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("content-length").toInt(), get(serve.port(), "/").body.size());

        // Two requests on one connection.
        const QByteArray two = "GET /api/tests?limit=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                               "GET /api/tests?limit=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", serve.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(two);
        QByteArray raw;
        QDeadlineTimer deadline(10000);
        while (raw.count("HTTP/1.1 200") < 2 || !raw.endsWith("}")) {
            QVERIFY(!deadline.hasExpired());
            socket.waitForReadyRead(200);
            raw += socket.readAll();
        }
        QCOMPARE(raw.count("\"total\":4"), 2);

        // SIGTERM ends it cleanly.
        ::kill(static_cast<pid_t>(serve.process().processId()), SIGTERM);
        QVERIFY(serve.process().waitForFinished(10000));
        QCOMPARE(serve.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(serve.process().exitCode(), 0);
        QVERIFY(serve.process().readAllStandardOutput().contains("Stopped."));
    }

    // With a token: nothing but the login page and the assets without it;
    // the bearer header or the login's cookie let in.
    void tokenRequired()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("sqlite"))
            QSKIP("no database difference");
        TempDatabase db;
        const Bench b = makeBench(db);
        const QByteArray token = "lab-token-0123456789abcdef";
        QFile file(db.dir.filePath("token.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(token + "\n");
        file.close();
        ServeProcess serve(db.dir.path(), {"--token-file", file.fileName()});
        QVERIFY2(serve.port(), qPrintable(serve.errors()));
        const quint16 port = serve.port();
        const QByteArray api = path("/api/tests/%1", b.borate);

        struct Case { const char* name; QByteArray path; QByteArray headers; int status; };
        const QList<Case> cases = {
            {"no token, API", api, {}, 401},
            {"no token, page", "/", {}, 303},
            {"no token, download", path("/tests/%1/download/csv", b.borate), {}, 303},
            {"wrong bearer", api, "Authorization: Bearer lab-token-0123456789abcdeF\r\n", 401},
            {"prefix of the token", api, "Authorization: Bearer lab-token\r\n", 401},
            {"token as a cookie", api, "Cookie: tz360_session=" + token + "\r\n", 401},
            {"basic scheme", api, "Authorization: Basic " + token.toBase64() + "\r\n", 401},
            {"bearer", api, "Authorization: Bearer " + token + "\r\n", 200},
            {"bearer, other case", api, "Authorization: bearer " + token + "\r\n", 200},
            {"assets are open", "/assets/app.css", {}, 200},
            {"login page is open", "/login", {}, 200},
            {"wrong login", "/login", "Authorization: Bearer nope-nope-nope-nope\r\n", 401},
            // The token is never taken from the address (history, proxy logs).
            {"token in the address", "/login?token=" + QUrl::toPercentEncoding(token), {}, 200},
        };
        for (const Case& c : cases)
            QVERIFY2(get(port, c.path, c.headers).status == c.status, c.name);
        QCOMPARE(get(port, "/").header("location"), QByteArray("/login"));
        QCOMPARE(get(port, api).header("www-authenticate"), QByteArray("Bearer"));

        QVERIFY(get(port, "/login?token=" + QUrl::toPercentEncoding(token)).header("set-cookie").isEmpty());
        const HttpReply login = get(port, "/login", "Authorization: Bearer " + token + "\r\n");
        QCOMPARE(login.status, 204);
        const QByteArray cookie = login.header("set-cookie");
        QVERIFY2(cookie.contains("HttpOnly") && cookie.contains("SameSite=Strict"), cookie.constData());
        QVERIFY(!cookie.contains(token));   // the cookie is not the token
        const QByteArray session = cookie.left(cookie.indexOf(';'));
        QCOMPARE(get(port, "/", "Cookie: other=1; " + session + "\r\n").status, 200);
        QCOMPARE(get(port, path("/tests/%1/download/csv", b.borate), "Cookie: " + session + "\r\n").status, 200);
        QCOMPARE(get(port, "/", "Cookie: " + session + "x\r\n").status, 303);
        const HttpReply logout = get(port, "/logout", "Cookie: " + session + "\r\n");
        QCOMPARE(logout.status, 303);
        QCOMPARE(logout.header("location"), QByteArray("/login"));
        QVERIFY(logout.header("set-cookie").contains("Max-Age=0"));
    }

    // What serve refuses before it listens, and that it never creates or
    // writes a database.
    void refusesToStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("all addresses, no token") << QStringList{"--listen", "0.0.0.0:0"} << true << 1 << "--token-file";
        QTest::newRow("IPv6 any, no token") << QStringList{"--listen", "[::]:0"} << true << 1 << "--token-file";
        QTest::newRow("token too short") << QStringList{"--token-file", "short.txt"} << true << 1 << "shorter than 16";
        QTest::newRow("token file missing") << QStringList{"--token-file", "none.txt"} << true << 1 << "cannot be read";
        QTest::newRow("bad listen") << QStringList{"--listen", "nowhere"} << true << 1 << "--listen takes";
        QTest::newRow("bad port") << QStringList{"--listen", "127.0.0.1:70000"} << true << 1 << "--listen takes";
        QTest::newRow("unknown option") << QStringList{"--write"} << true << 1 << "unknown option";
        QTest::newRow("no database") << QStringList{} << false << 2 << "There is no database";
    }
    void refusesToStart()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("sqlite"))
            QSKIP("no database difference");
        QFETCH(QStringList, args);
        QFETCH(bool, withDatabase);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir empty;
        std::optional<TempDatabase> db;
        if (withDatabase)
            db.emplace();
        const QString dir = withDatabase ? db->dir.path() : empty.path();
        QFile shortToken(QDir(dir).filePath("short.txt"));
        QVERIFY(shortToken.open(QIODevice::WriteOnly));
        shortToken.write("abc\n");
        shortToken.close();
        const Cli r = runCli(dir, QStringList{"serve"} + args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
        if (!withDatabase)
            QVERIFY(!QFile::exists(QDir(dir).filePath("TZ360.db")));
    }

    // The connection serve opens refuses every write, on the file and on
    // the server (whose URI already has its own options).
    void connectionIsReadOnly()
    {
        TempDatabase db;
        makeBench(db);
        QString error;
        clsConnection connection;
        QVERIFY2(tz::web::openReadOnlyDatabase(connection, db.dir.path(), error), qPrintable(error));
        QSqlQuery q(connection.ADOConnection());
        QVERIFY(q.exec("SELECT count(*) FROM TEST_INFO") && q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        QVERIFY(!q.exec("DELETE FROM TEST_INFO"));
        QVERIFY(!q.exec("INSERT INTO TEST_INFO (TEST_NAME) VALUES ('x')"));
        QCOMPARE(db.count("TEST_INFO"), 4);
    }

    void readOnlySessionOption_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("merged");
        const QString ro = "-c default_transaction_read_only=on";
        QTest::newRow("none") << "" << "options='" + ro + "'";
        QTest::newRow("others") << "sslmode='disable'" << "sslmode='disable';options='" + ro + "'";
        QTest::newRow("own options") << "options='-c search_path=t1';sslmode='disable'"
                                     << "options='-c search_path=t1 " + ro + "';sslmode='disable'";
        QTest::newRow("own options later, escaped quote") << "sslmode='disable';options='-c x=\\'a\\''"
                                                         << "sslmode='disable';options='-c x=\\'a\\' " + ro + "'";
    }
    void readOnlySessionOption()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("sqlite"))
            QSKIP("text only");
        QFETCH(QString, options);
        QFETCH(QString, merged);
        QCOMPARE(tz::web::withReadOnlySessions(options), merged);
    }
};

QTEST_GUILESS_MAIN(TestWebServer)
#include "tst_web_server.moc"
