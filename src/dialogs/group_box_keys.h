#pragma once

class QWidget;

namespace lumidrop {

// Lets Enter pass through the window's group boxes to its default button. Under the GNOME
// platform theme (which Qt picks for every GNOME, Xfce, MATE, Cinnamon and LXDE session) a
// group box takes Enter as a press of its check box, even when it has none, so Enter in a
// field inside it would otherwise do nothing.
void LetEnterPassGroupBoxes(QWidget* window);

}  // namespace lumidrop
