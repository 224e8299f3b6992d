// Placement and lettering shared by the forms the controls show.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

namespace panel {

// Centres a window on its owner, or on the screen when there is no visible owner.
void centreWindow(QWidget* window, const QWidget* owner);

// The font at its design size when the text fits the box word-wrapped, else the largest smaller
// size that fits (a long unit name or a translated warning must stay whole on screen).
QFont fittingFont(QFont font, const QString& text, QSize box);

}  // namespace panel
