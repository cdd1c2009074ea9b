#include "editor/qt/qt_editor_host.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QStyle>
#include <QTime>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "editor/qt/about_dlg.h"
#include "editor/qt/code_view_dlg.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/texture_editor_window.h"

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

// The widest text the file list shows in its size and date columns, in the dialog's font.
int widestSize(const QFontMetrics& metrics) {
    const QLocale locale = QLocale::system();
    int widest = 0;
    for (qint64 bytes : {qint64(1023), qint64(1023) * 1024 + 1000, qint64(1023) << 20}) {
        widest = std::max(widest, metrics.horizontalAdvance(locale.formattedDataSize(bytes)));
    }
    return widest;
}

int widestDate(const QFontMetrics& metrics) {
    const QLocale locale = QLocale::system();
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2000, month, 28), QTime(20, 58, 58));
        widest = std::max(widest,
                          metrics.horizontalAdvance(locale.toString(sample, QLocale::ShortFormat)));
    }
    return widest;
}

// The dialog sizes the columns of its file list for sample texts of its own, which are narrower
// than what it shows in the size and date columns. Widen those two so that their entries and
// headers are never cut; a column already wider (the user's last choice) stays.
void fitColumnsToFont(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) return;
    QHeaderView* header = list->header();
    const QFontMetrics metrics(list->font());
    // The item's text margins on both sides, and a little air before the next column.
    const int margin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 8;
    const struct {
        int column;
        int text;
    } columns[] = {{1, widestSize(metrics)}, {3, widestDate(metrics)}};
    for (const auto& [column, text] : columns) {
        if (column >= header->count()) continue;
        const int needed = std::max(text + margin, header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

// The questions a file dialog asks on its own (replace a file that exists? a name that cannot be
// used) are windows of their own, which inherit no font: while it exists, each takes the
// dialog's font as it is polished, before it is laid out.
class DialogBoxesFont : public QObject {
  public:
    explicit DialogBoxesFont(QWidget* dialog) : dialog_(dialog) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DialogBoxesFont() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish) return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr) return false;
        for (QWidget* owner = box->parentWidget(); owner != nullptr;
             owner = owner->parentWidget()) {
            if (owner == dialog_) {
                box->setFont(dialog_->font());
                // Its buttons too, which a style sheet above would leave in their own font.
                for (QAbstractButton* button : box->buttons()) button->setFont(dialog_->font());
                break;
            }
        }
        return false;
    }

  private:
    QWidget* dialog_;
};

// The hosts whose runWorkAndWait has not returned, innermost last.
std::vector<QtEditorHost*>& waitingHosts() {
    static std::vector<QtEditorHost*> hosts;
    return hosts;
}

// While a window waits, the user's input to it is dropped and a close of it refused, as a
// modal dialog of its own would have them; other windows, the progress dialog among them, go
// on as before.
class WaitingWindowBlock : public QObject {
  public:
    explicit WaitingWindowBlock(QWidget* window) : window_(window), installed_(window != nullptr) {
        if (installed_) QCoreApplication::instance()->installEventFilter(this);
    }
    ~WaitingWindowBlock() override {
        if (installed_) QCoreApplication::instance()->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Close:
                if (!inWindow(watched)) return false;
                event->ignore();  // refused: the window stays
                return true;
            case QEvent::ShortcutOverride:
                // Taken as the widget's own key, so that no shortcut of the window fires; the
                // key itself is dropped below.
                if (!inWindow(watched)) return false;
                event->accept();
                return true;
            case QEvent::Shortcut: {
                auto* action = qobject_cast<QAction*>(watched);
                return action != nullptr && inWindow(action->parent());
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                return inWindow(watched);
            default:
                return false;
        }
    }

  private:
    bool inWindow(QObject* object) const {
        auto* widget = qobject_cast<QWidget*>(object);
        return widget != nullptr && widget->window() == window_;
    }

    QPointer<QWidget> window_;
    bool installed_;
};

// The path as the file functions take it: the file system's own encoding of the name.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QStringList qtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].simplified();
        const QString patterns = patternsForQt(parts[i + 1]);
        if (name.isEmpty() || patterns.isEmpty()) break;  // the closing "||"
        // The dialog reads the patterns from the last parentheses and shows what is before them.
        entries.append(name + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries;
}

QtEditorHost::QtEditorHost(TextureLibrary& library) : library_(library) {}

void QtEditorHost::setWindow(QWidget* window, std::function<void()> beforeModal) {
    window_ = window;
    beforeModal_ = std::move(beforeModal);
}

void QtEditorHost::prepareModal() {
    if (beforeModal_) beforeModal_();
}

void QtEditorHost::prepareBox(QMessageBox& box) const {
    const QFont font = dialogsFont();
    box.setFont(font);
    // The buttons too: under the main window's style sheet they would keep the font they were
    // made with, and stand out full size beside a text the window's scale has made smaller.
    for (QAbstractButton* button : box.buttons()) button->setFont(font);
    // A box as narrow as a short text would have its title cut by the frame's buttons: room
    // for the whole title, in the larger of the two fonts a title bar may use.
    const QString title = box.windowTitle();
    const int titleWidth = std::max(QFontMetrics(font).horizontalAdvance(title),
                                    QFontMetrics(QApplication::font()).horizontalAdvance(title));
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The box sizes itself to its layout, whatever its minimum width says.
        grid->addItem(new QSpacerItem(titleWidth + TitleButtonsAllowance, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QFont QtEditorHost::dialogsFont() const {
    return window_ != nullptr ? window_->font() : dialogFont();
}

bool QtEditorHost::runFileDialog(const FileDialogSpec& request, bool save, QStringList& chosen) {
    prepareModal();
    // Owned by the window that asks, so that the focus goes back to it when the dialog closes.
    QFileDialog dialog(window_, QString::fromUtf8(request.title));
    // Qt's own dialog, which can take the window's font and show the filter names as given.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFont(dialogsFont());
    dialog.setNameFilters(qtNameFilters(request.filter));
    // A save dialog asks before replacing an existing file unless told not to.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save                    ? QFileDialog::AnyFile
                       : request.allowMultiple ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
    fitColumnsToFont(dialog);
    const DialogBoxesFont boxesFont(&dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    chosen = dialog.selectedFiles();
    return !chosen.isEmpty();
}

bool QtEditorHost::chooseFilesToOpen(const FileDialogSpec& dialog,
                                     std::vector<std::string>& paths) {
    QStringList chosen;
    if (!runFileDialog(dialog, false, chosen)) return false;
    paths.clear();
    for (const QString& path : chosen) paths.push_back(localPath(path));
    return true;
}

bool QtEditorHost::chooseFileToSave(const FileDialogSpec& dialog, std::string& path) {
    QStringList chosen;
    if (!runFileDialog(dialog, true, chosen)) return false;
    path = localPath(chosen.front());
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
    prepareBox(box);
    box.exec();
}

bool QtEditorHost::askYesNo(const std::string& text, const std::string& caption) {
    prepareModal();
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No, window_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);  // Enter answers Yes
    prepareBox(box);
    return box.exec() == QMessageBox::Yes;
}

Answer QtEditorHost::askYesNoCancel(const std::string& text, const std::string& caption) {
    prepareModal();
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window_);
    box.setFont(dialogsFont());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;  // also a box closed by its frame
    }
}

SaveChoice QtEditorHost::askSaveChanges(const std::string& text, const std::string& caption) {
    prepareModal();
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    prepareBox(box);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;  // also a box closed by its frame
    }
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

void QtEditorHost::openTextureEditor(LibraryEditor& library, const Texture& texture,
                                     TextureKey origin) {
    auto* window = new TextureEditorWindow(library, texture, origin, nullptr, window_);
    window->show();
    window->raise();
    window->activateWindow();
}

void QtEditorHost::openRecoveredTextureEditor(LibraryEditor& library, const Texture& texture,
                                              TextureKey origin, const std::string& fileName) {
    auto* window = new TextureEditorWindow(library, texture, origin, nullptr, window_);
    window->editor().recover(fileName);
    window->afterChange();
    window->show();
}

bool QtEditorHost::askRestore(const std::string& text, const std::string& caption) {
    prepareModal();
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::NoButton, window_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    prepareBox(box);
    box.exec();
    // A box closed by its frame keeps the work: the restored changes are asked about again at
    // the next close.
    return box.clickedButton() != nullptr ? box.clickedButton() == restore : true;
}

void QtEditorHost::runWork(LongWork work, std::function<void(bool)> finished) {
    runner_.start(std::move(work), std::move(finished), window_);
}

void QtEditorHost::abandonWork() { runner_.abandon(); }

void QtEditorHost::cancelWork() { runner_.cancel(); }

bool QtEditorHost::runWorkAndWait(LongWork work) {
    // One waits at a time: a second, from an event handled meanwhile, is refused rather than
    // let it take the first one's place.
    if (waitingRunner_.running()) return false;
    bool ended = false;
    bool completed = false;
    waitingRunner_.start(
        std::move(work),
        [&ended, &completed](bool done) {
            ended = true;
            completed = done;
        },
        window_);
    const WaitingWindowBlock block(window_);
    waitingHosts().push_back(this);
    // The window goes on painting. Until the progress dialog shows, the user's input is kept
    // for later; then the other windows take theirs.
    QEventLoop loop;
    while (!ended) {
        const bool dialogShown = waitingRunner_.progressDialog() != nullptr;
        loop.processEvents(
            QEventLoop::WaitForMoreEvents |
            (dialogShown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    }
    std::erase(waitingHosts(), this);
    return completed;
}

bool QtEditorHost::anyWaits() { return !waitingHosts().empty(); }

void QtEditorHost::cancelWaits() {
    for (QtEditorHost* host : waitingHosts()) host->waitingRunner_.cancel();
}

}  // namespace kvl
