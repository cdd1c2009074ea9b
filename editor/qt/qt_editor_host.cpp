#include "editor/qt/qt_editor_host.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "editor/qt/about_dlg.h"
#include "editor/qt/code_view_dlg.h"

namespace kvl {

namespace {

QString patternsForQt(const QString& patterns) {
    QStringList result;
    const auto add = [&result](const QString& pattern) {
        if (!pattern.isEmpty() && !result.contains(pattern)) result.append(pattern);
    };
    for (const QString& raw : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = raw.trimmed();
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
            add(QStringLiteral("*"));
            continue;
        }
        add(pattern);
        add(pattern.toUpper());
        add(pattern.toLower());
    }
    return result.join(QLatin1Char(' '));
}

// The path as the file functions take it: the file system's own encoding of the name.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QString qtFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = patternsForQt(parts[i + 1]);
        if (description.isEmpty() || patterns.isEmpty()) break;  // the closing "||"
        // Qt reads the patterns from the parentheses, so they replace the ones shown.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0 && description.endsWith(QLatin1Char(')'))) {
            description = description.left(open).trimmed();
        }
        entries.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

QtEditorHost::QtEditorHost(TextureLibrary& library) : library_(library) {}

void QtEditorHost::setWindow(QWidget* window, std::function<void()> beforeModal) {
    window_ = window;
    beforeModal_ = std::move(beforeModal);
}

void QtEditorHost::prepareModal() {
    if (beforeModal_) beforeModal_();
}

bool QtEditorHost::chooseFilesToOpen(const FileDialogSpec& dialog,
                                     std::vector<std::string>& paths) {
    prepareModal();
    const QString title = QString::fromUtf8(dialog.title);
    const QString filter = qtFileFilter(dialog.filter);
    QStringList chosen;
    if (dialog.allowMultiple) {
        chosen = QFileDialog::getOpenFileNames(nullptr, title, QString(), filter);
    } else {
        const QString one = QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
        if (!one.isEmpty()) chosen.append(one);
    }
    if (chosen.isEmpty()) return false;
    paths.clear();
    for (const QString& path : chosen) paths.push_back(localPath(path));
    return true;
}

bool QtEditorHost::chooseFileToSave(const FileDialogSpec& dialog, std::string& path) {
    prepareModal();
    // QFileDialog asks before replacing an existing file unless told not to.
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QString::fromUtf8(dialog.title),
                                                        QString(), qtFileFilter(dialog.filter));
    if (chosen.isEmpty()) return false;
    path = localPath(chosen);
    return true;
}

void QtEditorHost::showMessage(const std::string& text, const std::string& caption,
                               MessageIcon icon, bool ownedByWindow) {
    prepareModal();
    QMessageBox::Icon boxIcon = QMessageBox::Critical;
    if (icon == MessageIcon::Warning) boxIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Question) boxIcon = QMessageBox::Question;
    QMessageBox box(boxIcon, QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::Ok,
                    ownedByWindow ? window_ : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtEditorHost::askYesNo(const std::string& text, const std::string& caption) {
    prepareModal();
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No, nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);  // the first button, as a Yes/No box has it
    return box.exec() == QMessageBox::Yes;
}

void QtEditorHost::showCodeView() {
    prepareModal();
    CCodeViewDlg dialog(library_);
    dialog.exec();
}

void QtEditorHost::showAbout() {
    prepareModal();
    CAboutDlg dialog;
    dialog.exec();
}

void QtEditorHost::runWork(LongWork work, std::function<void(bool)> finished) {
    runner_.start(std::move(work), std::move(finished), window_);
}

void QtEditorHost::abandonWork() { runner_.abandon(); }

}  // namespace kvl
