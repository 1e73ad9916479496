// When the screen layer uploads and presents the kit's picture.
#include "platform/presentrule.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::presentrule;
using step = presentrule::step;

// Does with the rule what the screen layer does at each look at the keyboard, and counts
// what reached the display.
struct screen {
    presentrule rule;
    bool uploadworks = true;
    int uploads = 0;
    int presents = 0;

    step look(uint32_t changes) {
        const step s = rule.next(changes);
        if (s == step::none) return s;
        if (s == step::upload) {
            if (!uploadworks) return s;
            ++uploads;
            rule.uploaded(changes);
        }
        ++presents;
        rule.presented();
        return s;
    }
};

TEST(PresentRule, TheFirstLookAtANewWindowUploadsAndPresentsAtAnyCount) {
    // The count is the kit's and may be anything, the one a window before showed too.
    for (const uint32_t changes : {0U, 1U, 41U, 0xFFFFFFFFU}) {
        SCOPED_TRACE(changes);
        screen s;
        EXPECT_EQ(s.look(changes), step::upload);
        s.rule.restart();  // the next window
        EXPECT_EQ(s.look(changes), step::upload);
        EXPECT_EQ(s.uploads, 2);
        EXPECT_EQ(s.presents, 2);
    }
}

TEST(PresentRule, UnchangedPictureIsNotPresentedAgainUnlessTheWindowAsks) {
    screen s;
    s.look(7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.look(7), step::none);
    s.rule.windowasks();
    s.rule.windowasks();  // asked twice before the look: one present answers both
    EXPECT_EQ(s.look(7), step::present);
    EXPECT_EQ(s.look(7), step::none);
    EXPECT_EQ(s.uploads, 1);
    EXPECT_EQ(s.presents, 2);
}

TEST(PresentRule, AChangedPictureIsUploadedOnceWhetherOrNotTheWindowAsks) {
    struct row {
        uint32_t before, after;
        bool asks;
    };
    constexpr row rows[] = {
        {7, 8, false},
        {7, 8, true},
        {0xFFFFFFFF, 0, false},  // the count wraps round
        {9, 3, false},           // any other count is a change
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.before << " -> " << r.after << " asks " << r.asks);
        screen s;
        s.look(r.before);
        if (r.asks) s.rule.windowasks();
        EXPECT_EQ(s.look(r.after), step::upload);
        EXPECT_EQ(s.look(r.after), step::none);
        EXPECT_EQ(s.uploads, 2);
        EXPECT_EQ(s.presents, 2);
    }
}

TEST(PresentRule, APictureTheDeviceLostIsUploadedAgainAtTheSameCount) {
    screen s;
    s.look(5);
    s.rule.picturelost();
    EXPECT_EQ(s.look(5), step::upload);
    EXPECT_EQ(s.look(5), step::none);
    EXPECT_EQ(s.uploads, 2);
}

TEST(PresentRule, AFailedUploadPresentsNothingAndIsTriedAgainAtTheNextLook) {
    screen s;
    s.look(1);
    s.rule.windowasks();
    s.uploadworks = false;
    EXPECT_EQ(s.look(2), step::upload);
    EXPECT_EQ(s.look(2), step::upload);
    EXPECT_EQ(s.presents, 1);  // the stale picture is not presented in between
    s.uploadworks = true;
    EXPECT_EQ(s.look(2), step::upload);
    EXPECT_EQ(s.look(2), step::none);  // that present answered the window too
    EXPECT_EQ(s.uploads, 2);
    EXPECT_EQ(s.presents, 2);
}

}  // namespace
