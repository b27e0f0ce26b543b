#pragma once

class QLineEdit;

namespace lumidrop {

// Puts a pair of arrows at the right edge of a number field: up adds one, down takes one away
// (not below 0), and the number is written back as plain digits. A field without a number
// starts from 0.
void AttachNumberArrows(QLineEdit* field);

}  // namespace lumidrop
