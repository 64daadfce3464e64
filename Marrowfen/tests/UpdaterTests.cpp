/*
 * Exercises the update check layer by layer: the HEAD probe of a feed, the reading and ordering of
 * versions, the Updater that probes before it lets a framework check, the built-in framework, and
 * the alerts. Network tests talk to a loopback server that picks its answer from the request path.
 * Logic tests use a probe or reader that only stores its callback, and the test then calls the
 * callbacks by index, in the order they were made. Results that come through an UpdateQueue need
 * this thread's event loop, so those tests wait with the QTRY macros or deliver posted events
 * themselves.
 */
#include "TestRegistry.h"

#include "Gate.h"
#include "HTTPSTestServer.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/doubles/FakeUpdateFramework.h"
#include "Marrowfen/doubles/FakeWorkspace.h"
#include "Marrowfen/doubles/RecordingUpdatePrompts.h"
#include "Marrowfen/update/BuiltInUpdateFramework.h"
#include "Marrowfen/update/Updater.h"
#include "Screenshot.h"

#include "Marrowfen/Desktop/AlertPresenter.h"
#include "Marrowfen/Desktop/AppActivation.h"
#include "Marrowfen/Desktop/Workspace.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Marrowfen;
using MarrowfenTests::HTTPSTestServer;
using MarrowfenTests::TestCertificate;

namespace {

// Answers by path: "/<status>" with that status, "/to-ok" and "/to-http"
// redirects, "/hang" waits until the server is released.
void answerByPath(const httplib::Request& request, httplib::Response& response, const HTTPSTestServer& server) {
    const std::string& path = request.path;
    if (path == "/to-ok") {
        response.status = 302;
        response.set_header("Location", server.url("/200"));
    } else if (path == "/to-http") {
        response.status = 302;
        response.set_header("Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/200");
    } else if (path == "/hang") {
        // Blocks this request's handler, so the client gets nothing until the test releases the
        // server or its own time limit ends the wait.
        server.holdUntilReleased();
        response.status = 200;
    } else if (path == "/feed-newer") {
        response.set_content(R"({"version": "9.0", "page": "https://updates.example/download"})", "application/json");
    } else if (path == "/feed-huge") {
        // The padding alone is one byte over the limit; with the two braces the body is
        // maxUpdateFeedBytes + 3 bytes long.
        response.set_content(std::string(maxUpdateFeedBytes + 1, ' ') + "{}", "application/json");
    } else {
        // "/404" becomes 404. std::stoi throws on a path that does not start with a number, so a
        // new named path needs its own branch above.
        response.status = std::stoi(path.substr(1));
    }
}

// A loopback HTTPS server that answers by path, and a transport that
// trusts its certificate and finds "updates.example" on it.
struct LoopbackFeedServer {
    // The order of these members matters: the server takes the certificate's address, and the
    // transport is built from the certificate, the folder and the server's port. Destruction runs
    // the other way, so the certificate outlives the server that points to it.
    TestSupport::TempDir folder;
    TestCertificate certificate;
    HTTPSTestServer server{&certificate, answerByPath};
    KindredKit::HTTPTransport transport = MarrowfenTests::trustingTransport(certificate, folder, server.port());
};

// Leaves the plain name unset, so the messages in these tests take "Halvane" from the display
// name.
AppIdentity halvane(const char* version = "1.4.2") {
    AppIdentity identity;
    identity.displayName = QStringLiteral("Halvane");
    identity.shortVersion = QString::fromLatin1(version);
    return identity;
}

// A probe that waits to be answered by the test.
struct HeldProbe {
    // Both lists grow by one per probe, so urls[i] and answers[i] belong to the same request.
    std::vector<std::string> urls;
    std::vector<std::function<void(ProbeOutcome)>> answers;

    Updater::FeedProbe function() {
        // Captures this, so the HeldProbe must stay in place and outlive whatever may still call
        // the function; the tests declare it before the Updater.
        return [this](const std::string& url, std::function<void(ProbeOutcome)> done) {
            urls.push_back(url);
            // Kept instead of called: the Updater stays in its checking state until the test calls
            // the stored answer.
            answers.push_back(std::move(done));
        };
    }
};

// A feed reader that waits to be answered by the test.
struct HeldReader {
    std::vector<std::function<void(std::optional<UpdateFeed>)>> answers;

    BuiltInUpdateFramework::FeedReader function() {
        // The address is ignored; the tests count reads by the size of answers and reply through
        // the index.
        return [this](const std::string&, std::function<void(std::optional<UpdateFeed>)> done) {
            answers.push_back(std::move(done));
        };
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The class has no fields, so no state passes from one test to the next.
class UpdaterTests : public QObject {
    Q_OBJECT

private slots:
    void probeOverLoopbackHTTPS_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        // The outcomes travel as int, a type that test columns carry without any registration.
        const auto reachable = int(ProbeOutcome::reachable), gone = int(ProbeOutcome::gone),
                   failed = int(ProbeOutcome::failed);
        QTest::newRow("200") << "/200" << reachable;
        QTest::newRow("204") << "/204" << reachable;
        QTest::newRow("redirect to 200") << "/to-ok" << reachable;
        // 405 and 501 speak about the method, not the address: a server that refuses HEAD may
        // still serve the feed to a GET.
        QTest::newRow("405: no HEAD, but there") << "/405" << reachable;
        QTest::newRow("501: no HEAD, but there") << "/501" << reachable;
        QTest::newRow("404 gone") << "/404" << gone;
        QTest::newRow("410 gone") << "/410" << gone;
        QTest::newRow("403") << "/403" << failed;
        QTest::newRow("500") << "/500" << failed;
        // The path it leads to is the one that answers 200 over HTTPS, yet leaving HTTPS on the
        // way makes the probe fail.
        QTest::newRow("redirect to http") << "/to-http" << failed;
        // Nothing in the test body releases the server before the probe returns, so this row ends
        // by the time limit handed to probeFeed.
        QTest::newRow("no answer in time") << "/hang" << failed;
    }

    void probeOverLoopbackHTTPS() {
        QFETCH(QString, path);
        QFETCH(int, expected);
        LoopbackFeedServer loopback;
        HTTPSTestServer& server = loopback.server;
        const auto& transport = loopback.transport;

        // The 1.5 s limit is there for the "/hang" row, which takes all of it; the other paths are
        // answered at once.
        const auto outcome = probeFeed(server.url(path.toStdString()), transport, std::chrono::milliseconds(1500));
        QCOMPARE(int(outcome), expected);
        const auto seen = server.seen();
        // Must come before front(), which is undefined on an empty list.
        QVERIFY(!seen.empty());
        // Looks at the first request only, because a redirect row can cause more than one.
        QCOMPARE(seen.front().method, std::string("HEAD"));
    }

    void probeRefusesWhatIsNotHTTPS() {
        TestSupport::TempDir folder;
        TestCertificate certificate;
        HTTPSTestServer plain(nullptr, answerByPath);
        const auto transport = MarrowfenTests::trustingTransport(certificate, folder, plain.port());
        // A server that answers without TLS.
        QCOMPARE(probeFeed(plain.url("/200"), transport, std::chrono::seconds(5)), ProbeOutcome::failed);
        // An http address is never asked.
        QCOMPARE(probeFeed("http://127.0.0.1:" + std::to_string(plain.port()) + "/200", transport),
                 ProbeOutcome::failed);
        // Covers both calls. The first cannot get past the TLS handshake, so no HTTP request is
        // read. The second address is one this plain server could have answered, so the empty list
        // shows that nothing was sent.
        QVERIFY(plain.seen().empty());
    }

    void statusMapping() {
        // 299 is the last success and 300, in the failing list below, the first status beyond it.
        for (int status : {200, 201, 204, 299, 405, 501}) QCOMPARE(probeOutcome(status), ProbeOutcome::reachable);
        for (int status : {404, 410}) QCOMPARE(probeOutcome(status), ProbeOutcome::gone);
        // 0 is no HTTP status at all and must not pass for an answer. The 3xx codes fail here
        // because a redirect counts by where it ends, as the "/to-ok" row of the probe test shows.
        for (int status : {0, 199, 300, 301, 304, 400, 401, 403, 406, 500, 502, 503})
            QCOMPARE(probeOutcome(status), ProbeOutcome::failed);
    }

    // The user's check over the real queue: each outcome ends where it
    // should, and a second check while probing sends nothing.
    void checkOverLoopbackHTTPS() {
        LoopbackFeedServer loopback;
        HTTPSTestServer& server = loopback.server;
        const auto& transport = loopback.transport;
        UpdateQueue queue;
        QObject context;
        RecordingUpdatePrompts prompts;

        // An empty title means that no prompt may appear, because the framework is asked instead;
        // the other rows expect one prompt and no framework check.
        struct Case {
            std::string path;
            int frameworkChecks;
            QString title;
        };
        const Case cases[] = {
            {"/200", 1, {}},
            {"/404", 0, UpdateTexts::upToDateTitle()},
            {"/410", 0, UpdateTexts::upToDateTitle()},
            {"/500", 0, UpdateTexts::failedTitle()},
        };
        for (const auto& testCase : cases) {
            auto owned = std::make_unique<FakeUpdateFramework>();
            // Taken before the move: the Updater then owns the fake, whose address does not
            // change, so the reference is good for as long as the Updater lives.
            FakeUpdateFramework& framework = *owned;
            framework.feed = server.url(testCase.path);
            // One recorder serves all cases, so it is emptied first and shown[0] is this case's
            // prompt.
            prompts.shown.clear();
            Updater updater(std::move(owned), Updater::queuedProbe(queue, &context, transport), prompts, halvane());
            // Constructing the Updater has already started the framework, before any check is
            // asked for.
            QCOMPARE(framework.starts, 1);
            updater.checkForUpdates();
            // Holds even if the server has already replied, because the result is delivered by the
            // event loop, which first runs in the QTRY line below.
            QVERIFY(updater.checking());
            QTRY_VERIFY(!updater.checking());
            QCOMPARE(framework.userChecks, testCase.frameworkChecks);
            if (testCase.title.isEmpty()) {
                QVERIFY(prompts.shown.empty());
            } else {
                QCOMPARE(prompts.shown.size(), std::size_t(1));
                QCOMPARE(prompts.shown[0].title, testCase.title);
            }
        }
        // The recorder still holds the prompt of the last case, "/500", so a new last row would
        // change what is compared here.
        QCOMPARE(prompts.shown[0].message, UpdateTexts::failedMessage("Halvane"));

        // Twice while the first probe waits: one request.
        const auto before = server.seen().size();
        auto owned = std::make_unique<FakeUpdateFramework>();
        owned->feed = server.url("/hang");
        Updater updater(std::move(owned), Updater::queuedProbe(queue, &context, transport), prompts, halvane());
        updater.checkForUpdates();
        // Waits until the request has reached the server, so the second check falls while the
        // first probe is really under way.
        QTRY_COMPARE(server.seen().size(), before + 1);
        updater.checkForUpdates();
        // Lets "/hang" answer 200; without it the Updater would go on checking until the probe's
        // own time limit.
        server.release();
        QTRY_VERIFY(!updater.checking());
        QCOMPARE(server.seen().size(), before + 1);
    }

    void messagesNameTheApplication() {
        RecordingUpdatePrompts prompts;
        HeldProbe probe;
        auto owned = std::make_unique<FakeUpdateFramework>();
        owned->feed = "https://updates.example/feed.json";
        FakeUpdateFramework& framework = *owned;
        Updater updater(std::move(owned), probe.function(), prompts, halvane());

        updater.checkForUpdates();
        updater.checkForUpdates();  // dropped while the first probe runs
        // Two checks, one address: the dropped check did not even reach the probe.
        QCOMPARE(probe.urls, std::vector<std::string>{"https://updates.example/feed.json"});
        // The stored callback runs right here on the test's thread, so the state can be compared
        // at once without waiting.
        probe.answers[0](ProbeOutcome::gone);
        QVERIFY(!updater.checking());
        QCOMPARE(framework.userChecks, 0);
        QCOMPARE(prompts.shown.size(), std::size_t(1));
        // The wording is spelled out here rather than taken from UpdateTexts, so a change to the
        // text fails the test.
        QCOMPARE(prompts.shown[0].title, QString("You’re up to date"));
        QCOMPARE(prompts.shown[0].message,
                 QString("Halvane 1.4.2 is the newest version. Halvane checks for updates on its own and will let "
                         "you know when there’s a new one."));

        // A finished check makes room for the next one, which therefore gets answers[1].
        updater.checkForUpdates();
        probe.answers[1](ProbeOutcome::failed);
        QCOMPARE(prompts.shown[1].title, QString("Couldn’t check for updates"));
        QCOMPARE(prompts.shown[1].message,
                 QString("Check your internet connection and try again. Halvane also checks on its own about once "
                         "a day."));

        updater.checkForUpdates();
        probe.answers[2](ProbeOutcome::reachable);
        QCOMPARE(framework.userChecks, 1);
        // Still the two prompts from before: a reachable feed shows nothing and leaves the reply
        // to the framework.
        QCOMPARE(prompts.shown.size(), std::size_t(2));
    }

    void noFeedAddressAsksTheFrameworkWithoutProbing() {
        RecordingUpdatePrompts prompts;
        HeldProbe probe;
        auto owned = std::make_unique<FakeUpdateFramework>();
        FakeUpdateFramework& framework = *owned;
        // The fake's feed was left unset, so there is nothing to probe: the check goes straight to
        // the framework and is over when checkForUpdates returns.
        Updater updater(std::move(owned), probe.function(), prompts, halvane());
        updater.checkForUpdates();
        QCOMPARE(framework.userChecks, 1);
        QVERIFY(!updater.checking());
        QVERIFY(probe.urls.empty());
        QVERIFY(prompts.shown.empty());
    }

    void nameAndVersionFallbacks_data() {
        QTest::addColumn<QVariant>("displayName");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QString>("message");
        // An invalid QVariant marks a value as absent, which a QString column could not tell apart
        // from a value that is set but empty.
        const QVariant none;
        QTest::newRow("display name first") << QVariant("Halvane") << QVariant("marrowfen") << QVariant("2.0")
                                            << "Halvane 2.0 is the newest version. Halvane checks";
        QTest::newRow("then the name") << none << QVariant("marrowfen") << QVariant("2.0")
                                       << "marrowfen 2.0 is the newest version. marrowfen checks";
        QTest::newRow("neither") << none << none << QVariant("2.0")
                                 << "This app 2.0 is the newest version. This app checks";
        // The missing version becomes an empty string between the space after the name and the
        // space before "is".
        QTest::newRow("no version: two spaces")
            << QVariant("Halvane") << none << none << "Halvane  is the newest version. Halvane checks";
    }

    void nameAndVersionFallbacks() {
        QFETCH(QVariant, displayName);
        QFETCH(QVariant, name);
        QFETCH(QVariant, version);
        QFETCH(QString, message);
        AppIdentity identity;
        if (displayName.isValid()) identity.displayName = displayName.toString();
        if (name.isValid()) identity.name = name.toString();
        if (version.isValid()) identity.shortVersion = version.toString();
        // The rows carry only the opening of the message, enough to show the name in both of its
        // places.
        QVERIFY(UpdateTexts::upToDateMessage(identity.appName(), identity.appVersion()).startsWith(message));
    }

    void theRunningApplicationNamesItself() {
        const auto identity = AppIdentity::current();
        // Rests on how the test program itself is set up: its name must be Halvane, it must have a
        // version, and no feed address may be built in.
        QCOMPARE(identity.appName(), QString("Halvane"));
        QVERIFY(!identity.appVersion().isEmpty());
        QVERIFY(!BuiltInUpdateFramework::builtInFeedURL());
    }

    void feedDocument_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << R"({"version": "1.10.2", "page": "https://example.org/get"})" << true;
        QTest::newRow("extra members are fine") << R"({"version": "3", "page": "https://e.org", "x": 1})" << true;
        QTest::newRow("version a number") << R"({"version": 2, "page": "https://example.org"})" << false;
        QTest::newRow("version with words") << R"({"version": "2.0 beta", "page": "https://e.org"})" << false;
        QTest::newRow("empty version") << R"({"version": "", "page": "https://e.org"})" << false;
        QTest::newRow("page over http") << R"({"version": "2", "page": "http://example.org"})" << false;
        // The x delimiter is needed because the text contains a closing parenthesis followed by a
        // quote, which would end a plain raw string early.
        QTest::newRow("page a script") << R"x({"version": "2", "page": "javascript:alert(1)"})x" << false;
        QTest::newRow("page missing") << R"({"version": "2"})" << false;
        QTest::newRow("not an object") << R"(["2", "https://e.org"])" << false;
        QTest::newRow("not JSON") << "version=2" << false;
    }

    void feedDocument() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Only acceptance is compared here; the parsed version and page are compared in the
        // loopback feed test.
        QCOMPARE(parseUpdateFeed(text.toStdString()).has_value(), valid);
    }

    void versionOrder() {
        // Parts are compared as numbers: 10 is above 9, whereas as text "1.10" would sort before
        // "1.9".
        QVERIFY(isNewerVersion("1.10", "1.9"));
        QVERIFY(isNewerVersion("2", "1.99.99"));
        QVERIFY(isNewerVersion("0.1.1", "0.1"));
        // Missing parts count as zero, so "1.2" and "1.2.0" are equal and neither is newer,
        // whichever way round they are given.
        QVERIFY(!isNewerVersion("1.2", "1.2.0"));
        QVERIFY(!isNewerVersion("1.2.0", "1.2"));
        QVERIFY(!isNewerVersion("1.1", "1.2"));
        // An empty current version is older than a real one, while a candidate that is not a
        // number, as in the next line, is not newer.
        QVERIFY(isNewerVersion("0.0.1", ""));
        QVERIFY(!isNewerVersion("x", "1.0"));
    }

    // The built-in framework's answers to the user: the newer version's page,
    // up to date, could not check, and no feed at all.
    void builtInFrameworkAnswers() {
        RecordingUpdatePrompts prompts;
        HeldReader reader;
        std::function<void()> daily;
        std::chrono::milliseconds period{0};
        BuiltInUpdateFramework framework(
            "https://updates.example/feed.json", halvane("1.4.2"), reader.function(),
            [&](std::chrono::milliseconds every, std::function<void()> tick) {
                // Stands in for the timer: the test keeps the tick and calls daily() whenever a
                // day is meant to have passed.
                period = every;
                daily = std::move(tick);
                return ScheduledTask();
            },
            prompts);

        // Started: one silent read, then one a day.
        framework.start();
        QCOMPARE(reader.answers.size(), std::size_t(1));
        QCOMPARE(period, std::chrono::milliseconds(std::chrono::hours(24)));
        reader.answers[0](UpdateFeed{"1.4.2", "https://updates.example/get"});
        // Empties the slot but keeps it in the list, so later reads keep their index.
        reader.answers[0] = {};
        daily();
        reader.answers[1](std::nullopt);
        // Neither an equal version nor a failed read is shown when the schedule, not the user,
        // asked.
        QVERIFY(prompts.shown.empty());

        // The user's check while a scheduled read runs shares its answer.
        daily();
        // Read 2 is still open, so the count stays at three. The user is now waiting for it, so
        // the same "1.4.2" that was silent above has to be reported.
        framework.checkForUpdates();
        QCOMPARE(reader.answers.size(), std::size_t(3));
        reader.answers[2](UpdateFeed{"1.4.2", "https://updates.example/get"});
        QCOMPARE(prompts.shown.size(), std::size_t(1));
        QCOMPARE(prompts.shown[0].title, UpdateTexts::upToDateTitle());
        QCOMPARE(prompts.shown[0].message, UpdateTexts::upToDateMessage("Halvane", "1.4.2"));

        framework.checkForUpdates();
        reader.answers[3](std::nullopt);
        QCOMPARE(prompts.shown[1].title, UpdateTexts::failedTitle());

        // Set before the read is answered, because the offer is made and decided inside that
        // callback.
        prompts.nextAnswer = UpdatePrompts::Answer::accept;
        framework.checkForUpdates();
        // 1.5 is above the running 1.4.2, so the page is offered, and accepting opens the address
        // that came with the feed.
        reader.answers[4](UpdateFeed{"1.5", "https://updates.example/get"});
        QVERIFY(prompts.shown[2].offered);
        QCOMPARE(prompts.opened, std::vector<std::string>{"https://updates.example/get"});

        // A newer version found by the daily read is offered too; declined,
        // nothing opens.
        prompts.nextAnswer = UpdatePrompts::Answer::decline;
        daily();
        reader.answers[5](UpdateFeed{"1.6", "https://updates.example/get"});
        // Four prompts so far: up to date, could not check, the offer of 1.5 and the offer of 1.6.
        // The opened page is still the one from 1.5.
        QCOMPARE(prompts.shown.size(), std::size_t(4));
        QCOMPARE(prompts.opened.size(), std::size_t(1));

        RecordingUpdatePrompts quiet;
        // Shares the reader with the first framework, so a count that stays at six proves that no
        // read was made. The schedule is left empty, and start() must manage without it.
        BuiltInUpdateFramework noFeed(std::nullopt, halvane(), reader.function(), {}, quiet);
        noFeed.start();
        noFeed.checkForUpdates();
        QCOMPARE(reader.answers.size(), std::size_t(6));
        QCOMPARE(quiet.shown.size(), std::size_t(1));
        QCOMPARE(quiet.shown[0].title, QString("Couldn’t check for updates"));
        QCOMPARE(quiet.shown[0].message, QString("This build of Halvane has no update feed."));
    }

    void feedReadOverLoopbackHTTPS() {
        LoopbackFeedServer loopback;
        HTTPSTestServer& server = loopback.server;
        const auto& transport = loopback.transport;
        UpdateQueue queue;
        QObject context;
        const auto read = queuedFeedReader(queue, &context, transport);

        std::vector<std::optional<UpdateFeed>> results;
        // The queue runs one job at a time, so the results arrive in the order of these paths and
        // can be compared by index.
        for (const char* path : {"/feed-newer", "/feed-huge", "/404"}) {
            read(server.url(path), [&](std::optional<UpdateFeed> feed) { results.push_back(std::move(feed)); });
        }
        QTRY_COMPARE(results.size(), std::size_t(3));
        QCOMPARE(results[0], (std::optional<UpdateFeed>{{"9.0", "https://updates.example/download"}}));
        QVERIFY(!results[1]);
        QVERIFY(!results[2]);
        QCOMPARE(server.seen().front().method, std::string("GET"));
    }

    // The context is destroyed while its job is held on the queue's thread;
    // the result, which would write into the context, is dropped on the UI
    // thread (under the address sanitizer a run would be a use after free).
    void aResultForAContextDestroyedInFlightIsDropped() {
        struct Context : QObject {
            int results = 0;
        };
        UpdateQueue queue;
        // On the heap, so that the test can destroy it while its job is still running.
        auto context = std::make_unique<Context>();
        Context* raw = context.get();
        TestSupport::Gate gate;
        int done = 0;
        queue.submit<int>(
            raw,
            [&gate](const std::atomic<bool>&) {
                // Holds the job on the queue's thread until the test has destroyed the context.
                gate.pass();
                return 1;
            },
            [raw, &done](int) {
                ++raw->results;
                ++done;
            });
        // One job at a time: once the next job's work runs, the first one's
        // result has been handed to the UI thread.
        TestSupport::Signal nextRan;
        queue.submit<int>(
            nullptr,
            [&nextRan](const std::atomic<bool>&) {
                nextRan.set();
                return 0;
            },
            [](int) {});
        // Makes sure the first job has begun; destroying the context earlier would test a job that
        // was still waiting instead.
        QVERIFY(gate.waitForArrivals(1));
        context.reset();
        gate.open();
        QVERIFY(nextRan.waitSet());
        // Runs whatever has been posted to this thread, so a result that was not dropped would
        // raise done before the comparison.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(done, 0);
    }

    // Quitting while a probe waits on the network: the queue stops without
    // waiting out the time-out, and the answer is never delivered.
    void probeRunningAtQuitIsAbandoned() {
        LoopbackFeedServer loopback;
        HTTPSTestServer& server = loopback.server;
        const auto& transport = loopback.transport;
        QObject context;
        bool answered = false;
        {
            UpdateQueue queue;
            // With a limit of an hour, the test can only finish quickly if stopping the queue
            // abandons the probe.
            const auto probe = Updater::queuedProbe(queue, &context, transport, std::chrono::hours(1));
            probe(server.url("/hang"), [&](ProbeOutcome) { answered = true; });
            // Waits behind the hanging probe, since jobs run one at a time, and must not be sent
            // once the queue has stopped.
            probe(server.url("/200"), [&](ProbeOutcome) { answered = true; });
            QTRY_COMPARE(server.seen().size(), std::size_t(1));
            queue.stop();
            // Asked after the stop: it must neither reach the server nor call back.
            probe(server.url("/200"), [&](ProbeOutcome) { answered = true; });
        }
        // Gives a late answer its chance to arrive; without this the flag could be false merely
        // because no event had been handled.
        QCoreApplication::processEvents();
        QVERIFY(!answered);
        // Only "/hang" was requested; neither the waiting probe nor the late one got through.
        QCOMPARE(server.seen().size(), std::size_t(1));
    }

    // The alerts as the application shows them, through its real alert
    // presenter; each is photographed and then answered.
    void alertScreenshots() {
        SystemAlertPresenter alerts;
        FakeAppActivation activation;
        FakeWorkspace workspace;
        AlertUpdatePrompts prompts(alerts, activation, workspace);
        const QString name = QStringLiteral("Halvane"), version = QStringLiteral("0.1.0");

        QString shot;
        QStringList seen;
        // Has to be called before the prompt: the prompt blocks in a modal event loop, and the
        // zero timer fires inside that loop, when the box is already the active modal window.
        const auto photographNext = [&](const QString& file, bool accept) {
            shot = file;
            // file and accept are copied because the timer fires after photographNext has
            // returned; the list is a local of the test and can be held by reference.
            QTimer::singleShot(0, [&, file, accept] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                seen << box->text();
                TestSupport::saveScreenshot(*box, file);
                if (accept) {
                    box->buttons().value(0)->click();
                } else {
                    // Closes the box without choosing a button, which the offer must report as
                    // decline.
                    box->reject();
                }
            });
        };
        photographNext("updater-up-to-date", true);
        prompts.inform(UpdateTexts::upToDateTitle(), UpdateTexts::upToDateMessage(name, version));
        photographNext("updater-could-not-check", true);
        prompts.inform(UpdateTexts::failedTitle(), UpdateTexts::failedMessage(name));
        photographNext("updater-no-feed", true);
        prompts.inform(UpdateTexts::failedTitle(), UpdateTexts::noFeedMessage(name));
        photographNext("updater-new-version", false);
        const auto answer =
            prompts.offer(UpdateTexts::newVersionTitle(name), UpdateTexts::newVersionMessage(name, "0.2.0", version),
                          UpdateTexts::openPageButton(), UpdateTexts::laterButton());
        QCOMPARE(answer, UpdatePrompts::Answer::decline);
        // One entry per alert, in order, so a box that never came up shows as a missing title.
        QCOMPARE(seen, (QStringList{"You’re up to date", "Couldn’t check for updates", "Couldn’t check for updates",
                                    "A new version of Halvane is available"}));
        // Each of the four alerts made one activation call.
        QCOMPARE(activation.calls.size(), std::size_t(4));
        prompts.openPage("https://updates.example/get");
        QCOMPARE(workspace.opened, std::vector<std::string>{"https://updates.example/get"});
    }
};

HALVANE_TEST_CLASS(UpdaterTests)
#include "UpdaterTests.moc"
