// When the screen layer composes the kit's picture and sends it.
#include "platform/presentrule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::presentrule;
using step = presentrule::step;

// Does with the rule what the screen layer does at each look at the keyboard, and keeps
// what reached the display. The kit's changes stay pending until a send takes them.
struct screen {
    presentrule rule;
    bool sendworks = true;
    bool pending = false;
    std::vector<step> sent;

    // A look after the program `drew` something, or nothing.
    step look(bool drew, bool mayhold = true) {
        pending = pending || drew;
        const step s = rule.next(pending, mayhold);
        if (s == step::none || s == step::hold) return s;
        if (s != step::resend) pending = false;  // taken, whether the send works or not
        if (!sendworks) {
            rule.failed();
            return s;
        }
        sent.push_back(s);
        rule.sent();
        return s;
    }
};

TEST(PresentRule, TheFirstPictureIsHeldForOneLookThenSentWhole) {
    // The card is drawn, the clock draws its fields just after the first look: one
    // picture shows both.
    screen s;
    EXPECT_EQ(s.look(true), step::hold);
    EXPECT_EQ(s.look(true), step::whole);
    EXPECT_EQ(s.look(false), step::none);
    EXPECT_EQ(s.sent, std::vector<step>{step::whole});
    // A new window starts over, changed or not.
    s.rule.restart();
    EXPECT_EQ(s.look(false), step::whole);
}

TEST(PresentRule, AChangeIsHeldAtMostOneLookAndNeverWhereTheLayerThenWaits) {
    struct row {
        const char* what;
        std::vector<bool> drew;  // before each look
        bool mayhold;
        std::vector<step> want;
    };
    const row rows[] = {
        {"a tick: drawn, then a look with nothing new",
         {true, false}, true, {step::hold, step::update}},
        {"drawing at every look is still sent every other look",
         {true, true, true, true}, true, {step::hold, step::update, step::hold, step::update}},
        {"a look that waits for a key sends at once",
         {true, true}, false, {step::update, step::update}},
        {"nothing new, nothing sent", {false, false}, true, {step::none, step::none}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        screen s;
        s.look(true, false);  // the first picture
        std::vector<step> got;
        for (const bool d : r.drew) got.push_back(s.look(d, r.mayhold));
        EXPECT_EQ(got, r.want);
    }
}

TEST(PresentRule, TheWindowAskingSendsTheWholeOutputOnceWithOrWithoutAChange) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        screen s;
        s.look(true, false);
        s.rule.windowasks();
        s.rule.windowasks();  // asked twice before the look: one send answers both
        EXPECT_EQ(s.look(changed, false), changed ? step::updateall : step::resend);
        EXPECT_EQ(s.look(false), step::none);
    }
}

TEST(PresentRule, ALostOrFailedPictureIsComposedWholeAtTheNextLook) {
    screen s;
    s.look(true, false);
    s.rule.picturelost();
    EXPECT_EQ(s.look(false), step::whole);
    EXPECT_EQ(s.look(false), step::none);

    // A failed send leaves nothing composed: the changes it took are in the whole.
    s.sendworks = false;
    EXPECT_EQ(s.look(true, false), step::update);
    EXPECT_EQ(s.look(false), step::whole);
    s.sendworks = true;
    EXPECT_EQ(s.look(false), step::whole);
    EXPECT_EQ(s.look(false), step::none);
}

}  // namespace
