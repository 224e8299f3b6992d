// A group of keys printed on the panel: a rounded outline with an optional legend set into its
// top edge. It draws lines only, so keys placed over it (or inside it) keep their own look.
#pragma once

#include <QString>
#include <QWidget>

namespace panel {

class PanelFrame : public QWidget {
 public:
  explicit PanelFrame(QWidget* parent = nullptr);

  QString title() const { return title_; }
  void setTitle(const QString& title);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

}  // namespace panel
