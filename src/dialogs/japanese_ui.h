#pragma once

class QApplication;

namespace lumidrop {

// Makes the application Japanese throughout: Qt's own Japanese texts for the standard buttons,
// the Japanese Gothic font of the dialogs, the program's icon and names.
void SetUpJapaneseUi(QApplication& app);

}  // namespace lumidrop
