#pragma once
// A scripted EditorHost for the editor's tests: answers come from queues filled by the test,
// and every request the editor makes is recorded. A request with no scripted answer fails the
// test and is answered as a cancel (or No). Long work runs at once, on the calling thread,
// unless the test scripts another answer.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "engine/texture.h"

namespace kvl {

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    bool ownedByWindow;
};

struct RecordedQuestion {
    std::string text;
    std::string caption;
};

struct RecordedEditorWindow {
    LibraryEditor* library;
    Texture texture;
    TextureKey origin;
    bool recovered = false;
    std::string fileName;  // a recovered editor's
};

struct RecordedWork {
    std::string title;
    int textures;
    double expectedSeconds;
};

// How the fake answers one long work.
enum class WorkAnswer {
    Complete,       // runs to its end and completes (also when nothing is scripted)
    Cancel,         // runs to its end, as when the Cancel came too late to stop it, and is reported
                    // cancelled: nothing the work did may reach the library
    CancelAtStart,  // cancelled before it starts: the work sees a cancelled control
    Hold,           // waits until the test calls finishHeldWork
};

class FakeHost : public EditorHost {
  public:
    // nullopt: the dialog is cancelled.
    void scriptOpen(std::optional<std::vector<std::string>> answer) {
        openAnswers.push_back(std::move(answer));
    }
    void scriptSave(std::optional<std::string> answer) { saveAnswers.push_back(std::move(answer)); }
    void scriptYesNo(bool yes) { yesNoAnswers.push_back(yes); }
    void scriptSaveChoice(SaveChoice choice) { saveChoices.push_back(choice); }
    // The answer to the next Yes / No / Cancel question; without one, the next scriptYesNo
    // answers it.
    void scriptAnswer(Answer answer) { answers.push_back(answer); }
    void scriptWork(WorkAnswer answer) { workAnswers.push_back(answer); }

    bool chooseFilesToOpen(const FileDialogSpec& dialog, std::vector<std::string>& paths) override {
        openDialogs.push_back(dialog);
        if (openAnswers.empty()) {
            ADD_FAILURE() << "unscripted open dialog: " << dialog.title;
            return false;
        }
        std::optional<std::vector<std::string>> answer = openAnswers.front();
        openAnswers.pop_front();
        if (!answer) return false;
        paths = *answer;
        return true;
    }

    bool chooseFileToSave(const FileDialogSpec& dialog, std::string& path) override {
        saveDialogs.push_back(dialog);
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unscripted save dialog: " << dialog.title;
            return false;
        }
        std::optional<std::string> answer = saveAnswers.front();
        saveAnswers.pop_front();
        if (!answer) return false;
        path = *answer;
        return true;
    }

    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                     bool ownedByWindow) override {
        messages.push_back({text, caption, icon, ownedByWindow});
        if (onMessage) onMessage();
    }

    bool askYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption});
        if (yesNoAnswers.empty()) {
            ADD_FAILURE() << "unscripted question: " << text;
            return false;
        }
        const bool yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return yes;
    }

    Answer askYesNoCancel(const std::string& text, const std::string& caption) override {
        if (answers.empty()) return askYesNo(text, caption) ? Answer::Yes : Answer::No;
        questions.push_back({text, caption});
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    SaveChoice askSaveChanges(const std::string& text, const std::string& caption) override {
        saveQuestions.push_back({text, caption});
        if (saveChoices.empty()) {
            ADD_FAILURE() << "unscripted save question: " << text;
            return SaveChoice::Cancel;
        }
        const SaveChoice choice = saveChoices.front();
        saveChoices.pop_front();
        return choice;
    }

    void showCodeView() override { ++codeViews; }
    void showAbout() override { ++abouts; }
    void openTextureEditor(LibraryEditor& library, const Texture& texture,
                           TextureKey origin) override {
        editorWindows.push_back({&library, texture, origin, false, {}});
    }
    void openRecoveredTextureEditor(LibraryEditor& library, const Texture& texture,
                                    TextureKey origin, const std::string& fileName) override {
        editorWindows.push_back({&library, texture, origin, true, fileName});
    }
    bool askRestore(const std::string& text, const std::string& caption) override {
        restoreQuestions.push_back({text, caption});
        if (restoreAnswers.empty()) {
            ADD_FAILURE() << "unscripted restore question: " << text;
            return false;
        }
        const bool restore = restoreAnswers.front();
        restoreAnswers.pop_front();
        return restore;
    }

    void runWork(LongWork work, std::function<void(bool)> finished) override {
        if (heldFinished) ADD_FAILURE() << "work started while other work is held: " << work.title;
        const WorkAnswer answer = recordWork(work);
        if (answer == WorkAnswer::Hold) {
            heldWork = std::move(work);
            heldFinished = std::move(finished);
            return;
        }
        answerWork(work, finished, answer);
    }

    void abandonWork() override {
        ++abandonedWorks;
        heldWork = LongWork{};
        heldFinished = nullptr;
    }

    // A held work is answered as one cancelled before it started; work that runs at once has
    // already ended.
    void cancelWork() override {
        ++cancelledWorks;
        if (heldFinished) finishHeldWork(WorkAnswer::CancelAtStart);
    }

    // Runs at once with the next scripted answer (Hold cannot be waited for).
    bool runWorkAndWait(LongWork work) override {
        WorkAnswer answer = recordWork(work);
        if (answer == WorkAnswer::Hold) {
            ADD_FAILURE() << "work waited for cannot be held: " << work.title;
            answer = WorkAnswer::CancelAtStart;
        }
        bool completed = false;
        answerWork(
            work, [&completed](bool c) { completed = c; }, answer);
        return completed;
    }

    // Answers the held work (Complete, Cancel or CancelAtStart).
    void finishHeldWork(WorkAnswer answer) {
        if (!heldFinished) {
            ADD_FAILURE() << "no work is held";
            return;
        }
        LongWork work = std::move(heldWork);
        std::function<void(bool)> finished = std::move(heldFinished);
        heldWork = LongWork{};
        heldFinished = nullptr;
        answerWork(work, finished, answer);
    }

    bool holdsWork() const { return static_cast<bool>(heldFinished); }

    std::deque<std::optional<std::vector<std::string>>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<bool> yesNoAnswers;
    std::deque<Answer> answers;
    std::deque<bool> restoreAnswers;  // true: Restore
    std::deque<SaveChoice> saveChoices;
    std::deque<WorkAnswer> workAnswers;

    std::vector<FileDialogSpec> openDialogs;
    std::vector<FileDialogSpec> saveDialogs;
    std::vector<RecordedMessage> messages;
    std::vector<RecordedQuestion> questions;
    std::vector<RecordedQuestion> saveQuestions;
    std::vector<RecordedQuestion> restoreQuestions;
    std::vector<RecordedEditorWindow> editorWindows;
    std::vector<RecordedWork> works;
    // Runs as each message is shown, to look at the editor behind it.
    std::function<void()> onMessage;
    int codeViews = 0;
    int abouts = 0;
    int abandonedWorks = 0;
    int cancelledWorks = 0;

  private:
    // Records the work and takes its scripted answer (Complete when none is scripted).
    WorkAnswer recordWork(const LongWork& work) {
        works.push_back({work.title, work.textures, work.expectedSeconds});
        if (workAnswers.empty()) return WorkAnswer::Complete;
        const WorkAnswer answer = workAnswers.front();
        workAnswers.pop_front();
        return answer;
    }

    static void answerWork(const LongWork& work, const std::function<void(bool)>& finished,
                           WorkAnswer answer) {
        WorkControl control;
        if (answer == WorkAnswer::CancelAtStart) control.cancel();
        const bool completed = work.run(control);
        if (answer == WorkAnswer::Complete && !completed) {
            ADD_FAILURE() << "work that was not cancelled stopped early: " << work.title;
        }
        if (answer == WorkAnswer::Complete && work.textures > 0 &&
            control.done() != work.textures) {
            ADD_FAILURE() << work.title << ": " << control.done() << " of " << work.textures
                          << " textures counted";
        }
        finished(answer == WorkAnswer::Complete && completed);
    }

    LongWork heldWork;
    std::function<void(bool)> heldFinished;
};

}  // namespace kvl
