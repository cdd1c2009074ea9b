#pragma once
// A scripted EditorHost for the editor's tests: answers come from queues filled by the test,
// and every request the editor makes is recorded. A request with no scripted answer fails the
// test and is answered as a cancel (or No).

#include <gtest/gtest.h>

#include <deque>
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
        editorWindows.push_back({&library, texture, origin});
    }

    std::deque<std::optional<std::vector<std::string>>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<bool> yesNoAnswers;
    std::deque<SaveChoice> saveChoices;

    std::vector<FileDialogSpec> openDialogs;
    std::vector<FileDialogSpec> saveDialogs;
    std::vector<RecordedMessage> messages;
    std::vector<RecordedQuestion> questions;
    std::vector<RecordedQuestion> saveQuestions;
    std::vector<RecordedEditorWindow> editorWindows;
    int codeViews = 0;
    int abouts = 0;
};

}  // namespace kvl
