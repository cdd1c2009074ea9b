#include "editor/undo_history.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

struct Step {
    std::string label;
};

// A new step after an undo drops the undone steps, and with them a saved state they led to.
TEST(UndoHistory, NewStepsDropTheUndoneOnesAndTheSavedStateAmongThem) {
    UndoHistory<Step> history;
    EXPECT_FALSE(history.changedSinceSaved());
    EXPECT_EQ(history.joinable(), nullptr);
    history.push({"a"});
    history.push({"b"});
    history.markSaved();
    EXPECT_EQ(history.stepBack().label, "b");
    EXPECT_TRUE(history.changedSinceSaved());
    EXPECT_EQ(history.joinable(), nullptr);  // an undone step follows
    EXPECT_EQ(history.stepForward().label, "b");
    EXPECT_FALSE(history.changedSinceSaved());
    ASSERT_NE(history.joinable(), nullptr);
    EXPECT_EQ(history.joinable()->label, "b");

    history.stepBack();
    history.push({"c"});
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.label(1), "c");
    EXPECT_TRUE(history.changedSinceSaved());
    history.stepBack();
    EXPECT_TRUE(history.changedSinceSaved());  // the saved state is out of reach
    history.reset();
    EXPECT_FALSE(history.canUndo() || history.canRedo() || history.changedSinceSaved());
}

}  // namespace
}  // namespace kvl
