#pragma once
// The code view: the library as a C array, with or without its header bytes.

#include <QDialog>

#include "editor/code_view.h"
#include "engine/texture_library.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kvl {

class CCodeViewDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CCodeViewDlg(TextureLibrary& library, QWidget* parent = nullptr);

    const CodeView& view() const { return view_; }

  private:
    void syncFromView();

    CodeView view_;
    QPushButton* ok_ = nullptr;
    QPlainTextEdit* code_ = nullptr;
    QCheckBox* includeHeader_ = nullptr;
    QLabel* size_ = nullptr;
};

}  // namespace kvl
