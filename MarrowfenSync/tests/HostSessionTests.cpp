// The host's request protocol, in process: answers, errors, and the file
// manager's state that each request carries.

#include "MarrowfenSync/HostSession.h"

#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using MarrowfenSync::HostSession;

namespace {

// Member order matters: home and delivered are built before session and destroyed after it, and
// the functions handed to session reach both through this. A Session must therefore stay where it
// was made; a copy's functions would still point at the first object.
struct Session {
    TestSupport::TempDir home;
    std::vector<std::pair<std::string, bool>> delivered;
    HostSession session;

    Session()
        : session(
              [this](const std::string& url, bool activates) {
                  // Records each call so that tests can check what was sent, and also that nothing
                  // was.
                  delivered.emplace_back(url, activates);
                  // This text comes back as the "delivery" value in the answer to a run request.
                  return std::string("delivered");
              },
              environment()) {}

    // Called while session is being initialised, which works because home already exists by then.
    // The functions use home when they are called, not here.
    MarrowfenSync::FinderSyncEnvironment environment() {
        MarrowfenSync::FinderSyncEnvironment environment;
        environment.builtInTemplates = [] { return MarrowfenKit::TemplateCatalog::builtIn(std::nullopt); };
        environment.home = [this] { return home.url(); };
        // Loads the configuration from the temporary home, so the settings of the person running
        // the tests have no influence.
        environment.settings = [this] {
            return MarrowfenKit::ConfigFile::load(MarrowfenKit::ConfigFile::standardURL(home.url()));
        };
        // An empty list keeps the drives of the test machine out of the menus.
        environment.volumes = [] { return std::vector<MarrowfenKit::VolumeInfo>{}; };
        return environment;
    }
};

}  // namespace

// Answers are compared as whole strings, so the order of keys counts too: an "id" comes first, and
// is missing from the answer when the request had none.
TEST(HostSession, BadRequestsGetAnErrorAndSendNothing) {
    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {"nonsense", R"({"error":"request must be one JSON object"})"},
        {"[1]", R"({"error":"request must be one JSON object"})"},
        {"{}", R"({"error":"request must name a request"})"},
        {R"({"request":7})", R"({"error":"request must name a request"})"},
        {R"({"request":"fly"})", R"({"error":"unknown request: fly"})"},
        {R"({"id":"a","request":"menu"})", R"({"id":"a","error":"kind must be a menu kind"})"},
        {R"({"request":"menu","kind":"ContextualMenuForItems"})", R"({"error":"kind must be a menu kind"})"},
        {R"({"request":"menu","kind":"toolbarItemMenu","selection":"/a"})",
         R"({"error":"selection must be a list of absolute paths"})"},
        {R"({"request":"menu","kind":"toolbarItemMenu","selection":["/a","b"]})",
         R"({"error":"every selected item must be an absolute path"})"},
        {R"({"request":"run","tag":200,"selection":["/a\u0000b"]})",
         R"({"error":"every selected item must be an absolute path"})"},
        {R"({"request":"run","tag":200,"target":""})", R"({"error":"target must be an absolute path"})"},
        {R"({"request":"run","tag":200,"target":7})", R"({"error":"target must be an absolute path"})"},
        {R"({"request":"run","tag":2.5})", R"({"error":"tag must be an integer"})"},
        {R"({"request":"run","tag":"200"})", R"({"error":"tag must be an integer"})"},
        {R"({"request":"run","tag":true})", R"({"error":"tag must be an integer"})"},
        {R"({"request":"run"})", R"({"error":"tag must be an integer"})"},
        {R"({"request":"run","tag":200,"optionKey":1})", R"({"error":"optionKey must be true or false"})"},
    };
    Session s;
    for (const auto& c : cases) EXPECT_EQ(s.session.answer(c.request), c.answer) << c.request;
    // One Session serves all cases, so this single check covers each of them.
    EXPECT_TRUE(s.delivered.empty());
}

TEST(HostSession, DeeplyNestedRequestsAreRefusedWhole) {
    // An "id" is echoed back, so a deeply nested one would be copied and
    // printed level by level; it is refused before that.
    auto nested = [](int levels) {
        // nested(2) gives "[[]]".
        return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
    };
    Session s;
    // At 100000 levels the answer has no "id" at all, although the request is otherwise well
    // formed.
    EXPECT_EQ(s.session.answer(R"({"request":"toolbar","id":)" + nested(100000) + "}"),
              R"({"error":"request must be one JSON object"})");
    // With 63 arrays inside the request object, 64 levels in all, the request is still read: its
    // id is echoed in full and the error is about the unknown name.
    EXPECT_EQ(s.session.answer(R"({"request":"fly","id":)" + nested(63) + "}"),
              R"({"id":)" + nested(63) + R"(,"error":"unknown request: fly"})");
}

TEST(HostSession, RunAnswersWhatWasSent) {
    Session s;
    EXPECT_EQ(s.session.answer(R"({"id":3,"request":"run","tag":404,"target":"/srv/a b"})"),
              R"({"id":3,"sent":{"url":"marrowfen://run?action=goTo&target=/srv/a%20b","activates":true},)"
              R"("delivery":"delivered"})");
    // The two huge tags do not fit in 32 bits; cut down to that size, -9223372036854775807 would
    // turn into 1. Tag 500 has a selection but sends nothing, because no menu request came before
    // it in this session to set up the Send To rows.
    for (const char* request :
         {R"({"request":"run","tag":0})", R"({"request":"run","tag":99999999999})",
          R"({"request":"run","tag":-9223372036854775807})", R"({"request":"run","tag":500,"selection":["/srv/a"]})"}) {
        EXPECT_EQ(s.session.answer(request), R"({"sent":null})") << request;
    }
    // The one delivery is that of tag 404 above.
    EXPECT_EQ(s.delivered.size(), 1u);
}

TEST(HostSession, EachRequestCarriesTheWholeFinderState) {
    Session s;
    auto menu = s.session.answer(
        R"({"request":"menu","kind":"contextualMenuForItems","target":"/srv","selection":["/srv/a"]})");
    EXPECT_NE(menu.find(R"("title":"Send To")"), std::string::npos);
    // Send To rows stay from the menu; selection, target and Option do not.
    EXPECT_EQ(s.session.answer(R"({"request":"run","tag":501,"selection":["/srv/a"],"optionKey":true})"),
              R"({"sent":{"url":"marrowfen://run?action=sendTo&option=mail&alt=1&item=/srv/a","activates":true},)"
              R"("delivery":"delivered"})");
    // An explicit null counts as absent: the cut command goes out with neither target nor item.
    EXPECT_EQ(s.session.answer(R"({"request":"run","tag":200,"selection":null,"target":null})"),
              R"({"sent":{"url":"marrowfen://run?action=cut","activates":false},"delivery":"delivered"})");
    // The Send To rows still exist here, so it is the missing selection that stops the command;
    // "/srv/a" from the earlier run was not kept.
    EXPECT_EQ(s.session.answer(R"({"request":"run","tag":501})"), R"({"sent":null})");
}
