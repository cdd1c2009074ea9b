#include "editor/qt/example_gallery.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/library_editor.h"
#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/preview_view.h"
#include "engine/pipeline.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

constexpr int PictureSide = 128;

}  // namespace

const std::vector<BuiltInExample>& builtInExamples() {
    static const std::vector<BuiltInExample> examples = [] {
        std::vector<BuiltInExample> made;
        const QDir folder(QStringLiteral(":/examples"));
        for (const QString& entry :
             folder.entryList({QStringLiteral("*.kvt")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(entry));
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = file.readAll();
            BuiltInExample example;
            example.name = entry.left(entry.size() - 4);
            TextureFile codec("", example.description);
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
            if (codec.decode({data, std::size_t(bytes.size())}) != StatusOk) continue;
            made.push_back(std::move(example));
        }
        return made;
    }();
    return examples;
}

ExampleGallery::ExampleGallery(QWidget* parent)
    : QDialog(parent), stop_(std::make_shared<std::atomic<bool>>(false)) {
    setWindowTitle(tr("New from Example"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Choose a texture to start from:"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QString::fromLatin1(controls::texture_editor::ExampleList));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(PictureSide, PictureSide));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setSpacing(6);
    // Room for two rows of five, the examples at a glance, where the screen has it; on a
    // smaller screen (or at a larger scale) fewer columns and rows, the list scrolling the
    // rest, so that the whole dialog with its buttons stays on screen.
    const QSize cell(PictureSide + 26, PictureSide + 40);
    const QRect room = availableArea(parent);
    int columns = 5;
    int rows = 2;
    if (!room.isEmpty()) {
        // The dialog's margins, the label, the buttons and the frame take the rest.
        columns = std::clamp((room.width() - FrameAllowanceX - 24 - 40) / cell.width(), 2, 5);
        rows = std::clamp((room.height() - FrameAllowanceY - 24 - 80) / cell.height(), 1, 2);
    }
    list_->setMinimumSize(columns * cell.width() + 24, rows * cell.height() + 8);
    QPixmap blank(PictureSide, PictureSide);
    blank.fill(palette().color(QPalette::Mid));
    const std::vector<BuiltInExample>& examples = builtInExamples();
    for (const BuiltInExample& example : examples) {
        auto* item = new QListWidgetItem(QIcon(blank), example.name, list_);
        item->setToolTip(
            tr("%1: %2 \u00d7 %3, %n layer(s)", nullptr, example.description.layerCount())
                .arg(example.name)
                .arg(example.description.image.width)
                .arg(example.description.image.height));
    }
    if (!examples.empty()) list_->setCurrentRow(0);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);

    // Each picture is generated on a thread of its own and handed back as a queued call.
    QPointer<ExampleGallery> self(this);
    painter_ = QThread::create([self, stop = stop_, count = int(examples.size())] {
        for (int i = 0; i < count && !*stop; ++i) {
            Texture texture = builtInExamples()[std::size_t(i)].description;
            generate(texture);
            const QImage picture =
                pictureImage(panePicture(texture.image))
                    .scaled(PictureSide, PictureSide, Qt::KeepAspectRatio, Qt::FastTransformation);
            if (*stop) break;
            QMetaObject::invokeMethod(
                self,
                [self, i, picture] {
                    if (self) self->pictureMade(i, picture);
                },
                Qt::QueuedConnection);
        }
    });
    painter_->start();
}

ExampleGallery::~ExampleGallery() {
    *stop_ = true;
    painter_->wait();
    delete painter_;
}

int ExampleGallery::chosen() const { return list_->currentRow(); }

void ExampleGallery::pictureMade(int example, const QImage& picture) {
    if (QListWidgetItem* item = list_->item(example))
        item->setIcon(QIcon(QPixmap::fromImage(picture)));
}

}  // namespace kvl
