#pragma once
// The list of undo steps both editors keep: the steps below index() are done, the others
// undone; a new step drops the undone ones. It also remembers where the work was last saved,
// so that "changed since saved" is a comparison, and forgets it once undone steps that led
// there are dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

// Step: any record with a `label` (what Undo and Redo name).
template <typename Step>
class UndoHistory {
  public:
    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < steps_.size(); }
    std::size_t index() const { return index_; }
    std::size_t size() const { return steps_.size(); }
    const std::string& label(std::size_t step) const { return steps_[step].label; }

    // Adds a done step after the done ones; the undone ones are dropped.
    void push(Step step) {
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index_), steps_.end());
        if (saved_ && *saved_ > index_) saved_.reset();
        steps_.push_back(std::move(step));
        ++index_;
    }
    // The newest step while it is done and nothing undone follows it (a change may join it),
    // else nullptr.
    Step* joinable() { return index_ == steps_.size() && index_ > 0 ? &steps_.back() : nullptr; }
    // Moves the index back over the newest done step and gives it, to be undone.
    Step& stepBack() { return steps_[--index_]; }
    // Gives the oldest undone step, to be done again, and moves the index past it.
    Step& stepForward() { return steps_[index_++]; }

    // The state now is the saved one.
    void markSaved() { saved_ = index_; }
    bool changedSinceSaved() const { return !saved_ || *saved_ != index_; }
    // No state within reach is the saved one: the work is in no file.
    void forgetSaved() { saved_.reset(); }
    // No steps, and the state now is the saved one.
    void reset() {
        steps_.clear();
        index_ = 0;
        saved_ = 0;
    }

  private:
    std::vector<Step> steps_;
    std::size_t index_ = 0;
    std::optional<std::size_t> saved_ = 0;  // none: the saved state is out of reach
};

// The undo commands both editors offer their windows, written once. Editor derives from
// UndoCommands<Editor>, befriends it, keeps its steps in `history_` and says how a step is
// taken: `bool mayTakeStep()` (false while the editor cannot change, as during long work) and
// `void takeStep(Step& step, bool undone)` (undone: back to the state before the step).
template <typename Editor>
class UndoCommands {
  public:
    bool canUndo() const { return history().canUndo(); }
    bool canRedo() const { return history().canRedo(); }
    void undo() {
        if (!canUndo() || !editor().mayTakeStep()) return;
        editor().takeStep(editor().history_.stepBack(), true);
    }
    void redo() {
        if (!canRedo() || !editor().mayTakeStep()) return;
        editor().takeStep(editor().history_.stepForward(), false);
    }
    // The steps below undoIndex() are done, the others undone.
    std::size_t undoIndex() const { return history().index(); }
    std::size_t stepCount() const { return history().size(); }
    const std::string& stepLabel(std::size_t step) const { return history().label(step); }

  private:
    Editor& editor() { return static_cast<Editor&>(*this); }
    const auto& history() const { return static_cast<const Editor&>(*this).history_; }
};

}  // namespace kvl
