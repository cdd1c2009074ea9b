#pragma once
// A QUndoStack over an editor model's own undo history. The model does, undoes and merges its
// steps; the stack only mirrors them, so that the toolkit's undo and redo actions (their texts,
// their enabled state, their keys) follow the model. Its commands call back into the model.

#include <QUndoStack>
#include <cstddef>
#include <functional>
#include <string>

namespace kvl {

class ModelUndoStack : public QUndoStack {
    Q_OBJECT

  public:
    // When the user asks the stack to undo or redo, `model` does its own undo() or redo() and
    // `afterStep` shows the outcome.
    template <typename Model>
    ModelUndoStack(Model& model, std::function<void()> afterStep, QObject* parent = nullptr)
        : ModelUndoStack(
              [&model, afterStep] {
                  model.undo();
                  afterStep();
              },
              [&model, afterStep] {
                  model.redo();
                  afterStep();
              },
              parent) {}

    // Brings the stack in line with the model after a change; `model` tells its history as
    // both editors do (undoIndex, stepCount, stepLabel). A step the model merged into its last
    // one changes nothing here, and neither does a call while one of the stack's own steps runs.
    template <typename Model>
    void follow(const Model& model) {
        follow(model.undoIndex(), model.stepCount(),
               [&model](std::size_t step) { return model.stepLabel(step); });
    }

  private:
    class Step;

    ModelUndoStack(std::function<void()> undo, std::function<void()> redo, QObject* parent);
    // `done` of `count` steps are done, `label(i)` names step i.
    void follow(std::size_t done, std::size_t count,
                const std::function<std::string(std::size_t)>& label);

    std::function<void()> undo_;
    std::function<void()> redo_;
    bool following_ = false;  // the stack is being set: its commands leave the model alone
    bool stepping_ = false;   // a command is undoing or redoing the model's step
};

}  // namespace kvl
