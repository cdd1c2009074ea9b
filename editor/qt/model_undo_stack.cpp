#include "editor/qt/model_undo_stack.h"

#include <QString>
#include <QUndoCommand>
#include <utility>

namespace kvl {

// One step of the model. The model has done it by the time it is pushed, so the redo that
// pushing runs does nothing.
class ModelUndoStack::Step : public QUndoCommand {
  public:
    Step(ModelUndoStack& stack, const QString& label) : QUndoCommand(label), stack_(stack) {}

    void undo() override { run(stack_.undo_); }
    void redo() override {
        if (pushed_) {
            pushed_ = false;
            return;
        }
        run(stack_.redo_);
    }

  private:
    // The stack counts the step as done or undone only once this returns: until then, what
    // the model reports to follow() is already one step ahead of it.
    void run(const std::function<void()>& step) {
        if (stack_.following_ || stack_.stepping_) return;
        stack_.stepping_ = true;
        step();
        stack_.stepping_ = false;
    }

    ModelUndoStack& stack_;
    bool pushed_ = true;
};

ModelUndoStack::ModelUndoStack(std::function<void()> undo, std::function<void()> redo,
                               QObject* parent)
    : QUndoStack(parent), undo_(std::move(undo)), redo_(std::move(redo)) {}

void ModelUndoStack::follow(std::size_t done, std::size_t count,
                            const std::function<std::string(std::size_t)>& label) {
    if (stepping_) return;
    const auto index = static_cast<int>(done);
    const auto steps = static_cast<int>(count);
    if (index == this->index() && steps == this->count()) return;
    if (steps == index && index == this->index() + 1) {
        push(new Step(*this, QString::fromStdString(label(done - 1))));
        return;
    }
    // A history the stack did not see grow (a file was opened): it starts again from the
    // model's.
    following_ = true;
    clear();
    for (std::size_t i = 0; i < count; ++i) {
        push(new Step(*this, QString::fromStdString(label(i))));
    }
    setIndex(index);
    following_ = false;
}

}  // namespace kvl
