// The leaderboard table from the keyboard: moving the focus onto a row's add-friend button out of sight
// scrolls the list until the button shows whole, down the list and back up.
#include <algorithm>

#include "platform/input_events.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/leaderboard/table_fixture.hpp"
#include "tests/support/table_rows.hpp"

namespace tessaro::testing {
namespace {

class TableKeyboard : public TableFixture {
  protected:
    EventInput keys;
    void tap(const char* key) {
        const int64_t at = rt->time().frameCount();
        keys.push({at + 1, InputEvent::Kind::KeyDown, key, 0, {}});
        keys.push({at + 2, InputEvent::Kind::KeyUp, key, 0, {}});
        rt->runFrames(3);
    }
    Widget* focused() {
        GameObject* o = rt->scene().get(rt->navigation().focused());
        return o ? o->getComponent<Widget>() : nullptr;
    }
    // The focused widget shows whole inside the table's view (a pixel of rounding allowed).
    ::testing::AssertionResult focusShowsInTheView() {
        Widget* w = focused();
        if (!w)
            return ::testing::AssertionFailure() << "nothing has the focus";
        ScreenRect view = widgetRect(*client().scroll, 1920, 1080), r = widgetRect(*w, 1920, 1080);
        if (r.y + 1 < view.y || r.y + r.h > view.y + view.h + 1)
            return ::testing::AssertionFailure()
                   << w->gameObject().name() << " at y " << r.y << ".." << r.y + r.h << ", the view "
                   << view.y << ".." << view.y + view.h;
        return ::testing::AssertionSuccess();
    }
    // The drawn row (0: the first) holding the widget, or -1.
    int rowOf(const Widget* w) {
        const auto& rows = client().shownRows();
        for (const GameObject* o = w ? &w->gameObject() : nullptr; o; o = o->parent())
            if (auto it = std::find(rows.begin(), rows.end(), o); it != rows.end())
                return static_cast<int>(it - rows.begin());
        return -1;
    }
};

TEST_F(TableKeyboard, TheFocusOnARowOutOfSightScrollsItIntoViewDownTheListAndBackUp) {
    loadSample(tableReply(40), "runner01", &keys);
    open();
    Widget& content = *client().Content->getComponent<Widget>();
    const float top = content.rect.offset.y;
    // Down the rows, one arrow at a time, well past the rows the view holds at first: each arrow in the
    // list goes to the next row, and it shows.
    int row = -1;
    for (int i = 0; i < 30; ++i) {
        tap("down");
        const int now = rowOf(focused());
        if (now < 0 && row < 0)
            continue; // still above the list
        ASSERT_EQ(now, row + 1) << "down " << i;
        row = now;
        EXPECT_TRUE(focusShowsInTheView()) << "row " << row;
    }
    ASSERT_GT(row, 20);
    EXPECT_NE(content.rect.offset.y, top);
    // Back up with Shift+Tab: the row above each time (not the titles over the list), shown, up to the
    // first row with the list back at its top.
    while (row > 0) {
        const int64_t at = rt->time().frameCount();
        keys.push({at + 1, InputEvent::Kind::KeyDown, "left_shift", 0, {}});
        keys.push({at + 1, InputEvent::Kind::KeyDown, "tab", 0, {}});
        keys.push({at + 2, InputEvent::Kind::KeyUp, "tab", 0, {}});
        keys.push({at + 2, InputEvent::Kind::KeyUp, "left_shift", 0, {}});
        rt->runFrames(3);
        ASSERT_EQ(rowOf(focused()), row - 1);
        --row;
        EXPECT_TRUE(focusShowsInTheView()) << "row " << row;
    }
    EXPECT_NEAR(content.rect.offset.y, top, 100); // within a row of the list's top
}

} // namespace
} // namespace tessaro::testing
