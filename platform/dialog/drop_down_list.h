// A drop-down list (no typing) whose list drops below its field and, with the field,
// keeps within the height its template gives.
#pragma once

#include <QComboBox>

namespace dialog {

class DropDownList : public QComboBox {
  public:
    explicit DropDownList(QWidget* parent = nullptr);

    // Field and dropped list together, in pixels.
    void SetDroppedHeight(int pixels) { m_droppedHeight = pixels; }
    int DroppedHeight() const { return m_droppedHeight; }

    void showPopup() override;

  protected:
    // Keys act as on a list of entries: Left and Right choose the previous and next entry
    // as Up and Down do, Alt with Up or Down drops the list, Space does nothing.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_droppedHeight = 0;
};

}  // namespace dialog
