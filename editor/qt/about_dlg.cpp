#include "editor/qt/about_dlg.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "editor/about_box.h"
#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/images.h"

namespace kvl {

namespace {

QLabel* addText(QWidget* parent, const char* name, const QString& text, QRect rect,
                Qt::Alignment alignment, int frame) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    label->setAlignment(alignment);
    label->setFrameStyle(frame);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    namespace names = controls::about;
    const DialogScale scale = DialogScale::forWidget(this);
    setFont(dialogFont());
    setWindowTitle(QStringLiteral("About Texture Library Generator"));
    setFixedSize(dialogSize(263, 121, scale));

    // The picture at its own size, centred in its box and cut off at the edges.
    QLabel* picture = addText(this, names::Picture, QString(), dialogRect(7, 7, 100, 82, scale),
                              Qt::AlignCenter, QFrame::NoFrame);
    picture->setPixmap(QPixmap::fromImage(aboutPicture()));
    picture->setScaledContents(false);

    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    addText(this, names::Title, QStringLiteral("Texture Library Generator tool (KVL)"),
            dialogRect(114, 10, 142, 13, scale), centred, QFrame::Box | QFrame::Plain);
    addText(this, names::FirstCredit, QStringLiteral("kvl texture library tool"),
            dialogRect(114, 25, 142, 13, scale), centred, QFrame::Panel | QFrame::Sunken);
    addText(this, names::SecondCredit, QStringLiteral("written for size-limited graphics programs"),
            dialogRect(114, 42, 142, 12, scale), centred, QFrame::NoFrame);
    addText(this, names::Version, QString::fromUtf8(programVersionText()),
            dialogRect(114, 62, 142, 9, scale), left, QFrame::NoFrame);
    kvtVersion_ = addText(this, names::KvtVersion, QStringLiteral("<KVT version>"),
                          dialogRect(114, 73, 142, 9, scale), left, QFrame::NoFrame);
    kvlVersion_ = addText(this, names::KvlVersion, QStringLiteral("<KVL version>"),
                          dialogRect(114, 85, 142, 9, scale), left, QFrame::NoFrame);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::fromLatin1(controls::OkButton));
    ok->setGeometry(dialogRect(7, 100, 249, 14, scale));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    kvtVersion_->setText(QString::fromUtf8(kvtVersionText()));
    kvlVersion_->setText(QString::fromUtf8(kvlVersionText()));
}

}  // namespace kvl
