#include "editor/qt/code_view_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"

namespace kvl {

CCodeViewDlg::CCodeViewDlg(TextureLibrary& library, QWidget* parent)
    : QDialog(parent), view_(library) {
    const DialogScale scale = DialogScale::forWidget(this);
    setFont(dialogFont());
    setWindowTitle(QStringLiteral("Texture Libraries values (C-var format)"));
    setFixedSize(dialogSize(361, 145, scale));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QString::fromLatin1(controls::OkButton));
    ok_->setGeometry(dialogRect(7, 124, 347, 14, scale));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    code_ = new QPlainTextEdit(this);
    code_->setObjectName(QString::fromLatin1(controls::code_view::CodeBox));
    code_->setGeometry(dialogRect(7, 30, 347, 88, scale));
    code_->setReadOnly(true);
    code_->setLineWrapMode(QPlainTextEdit::NoWrap);
    code_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    code_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    includeHeader_ = new QCheckBox(QStringLiteral("Include Header"), this);
    includeHeader_->setObjectName(QString::fromLatin1(controls::code_view::IncludeHeaderBox));
    includeHeader_->setGeometry(dialogRect(281, 13, 73, 11, scale));
    // `clicked` comes only from the user, after the box has changed its state.
    connect(includeHeader_, &QCheckBox::clicked, this, [this](bool ticked) {
        view_.includeHeaderClicked(ticked);
        syncFromView();
    });

    size_ = new QLabel(QStringLiteral("Library size (bytes):"), this);
    size_->setObjectName(QString::fromLatin1(controls::code_view::SizeText));
    // As wide as the space before the box: the line also says why a library has no array.
    size_->setGeometry(dialogRect(9, 13, 270, 8, scale));

    view_.initialize();
    syncFromView();
}

void CCodeViewDlg::syncFromView() {
    includeHeader_->setChecked(view_.includeHeader());
    // The text breaks its lines with "\r\n"; the box wants bare line feeds.
    QString text = QString::fromUtf8(view_.codeText());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    code_->setPlainText(text);
    size_->setText(QString::fromUtf8(view_.sizeText()));
}

}  // namespace kvl
